/*
 * Holds the service's key-value settings, seeded from the built-in table and then overwritten by
 * the descriptor page, plus the main and sub chat server lists that the page declares. The
 * constructor fills every key from kDefaults. Fetch downloads the page and feeds each line to
 * ParseDescriptorLine, which replaces a key already present or fills a server slot. Get and Set
 * look keys up in lower case. IsServiceAddress compares a URL's host with the page's host and with
 * the hosts of all stored values, so its answer follows whatever Fetch last applied.
 */
#include "program/Tonlet/service/ServiceDescriptor.h"

#include <vector>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/Url.h"
#include "program/Tonlet/service/HttpFetch.h"
#include "program/Tonlet/service/ServiceAddress.h"
#include "program/Tonlet/settings/CUserSettings.h"

namespace {

// Which built-in base, if any, goes in front of a default's value.
enum class Base { None, Http, Https };

struct Default {
    const char* key;
    Base base;
    const char* value;  // a path below the base, or the value itself
};

// The built-in values. Addresses are the stand-in service's paths below its default bases.
constexpr Default kDefaults[] = {
    // Updates and downloads.
    {"version", Base::None, ""},
    {"upgradeurl", Base::Http, "/download/program/velomira"},
    {"exefilesize", Base::None, "1712000"},
    {"wav.update", Base::None, ""},
    {"wav.upgradeurl", Base::Http, "/download/filter/wavdest.zip"},
    {"wav.filesize", Base::None, "40000"},
    {"skin.update", Base::None, ""},
    {"adskin.update", Base::None, ""},
    {"tabskin.update", Base::None, ""},
    {"dll.update", Base::None, ""},
    {"skininfourl", Base::Http, "/tonlet/skininfo.txt"},
    {"adskininfourl", Base::Http, "/tonlet/adskininfo.txt"},
    {"tabinfourl", Base::Http, "/tonlet/tabinfo.txt"},
    {"tabmenuurl", Base::Http, "/tonlet/tabmenu.txt"},
    {"dllinfourl", Base::Http, "/tonlet/dllinfo.txt"},
    {"verreporturl", Base::Http, "/tonlet/verreport"},
    {"defaultskinid", Base::None, "skin1"},
    {"quickdock", Base::None, ""},
    // Login and member pages.
    {"loginurl", Base::Https, "/tonlet/login"},
    {"logouturl", Base::Https, "/tonlet/logout"},
    {"registerurl", Base::Http, "/member/register.html"},
    {"findaccurl", Base::Http, "/member/findaccount.html"},
    {"infourl", Base::Http, "/member/info.html"},
    {"otploginurl", Base::None, ""},
    {"otplogouturl", Base::None, ""},
    {"logintype", Base::None, ""},
    {"agreementurl", Base::Http, "/member/agreement.html"},
    {"regrealnameurl", Base::Https, "/member/realname.html"},
    // Programmes, channels and the player.
    {"channel.1", Base::Http, "/live/larkfm"},
    {"channel.2", Base::Http, "/live/pulsefm"},
    {"channelurl.1", Base::Http, "/channel/larkfm.html"},
    {"channelurl.2", Base::Http, "/channel/pulsefm.html"},
    {"mmskeyurl", Base::Http, "/tonlet/mmskey"},
    {"useabacast", Base::None, "1"},
    {"autoplaydelay", Base::None, "1000"},
    {"viewradiourl", Base::Http, "/view/radio.html"},
    {"viewtvurl", Base::Http, "/view/tv.html"},
    {"closingviewradiourl", Base::Http, "/log/viewradio/closing"},
    {"titleurl", Base::Http, "/page/title.html"},
    {"programurl", Base::Http, "/tonlet/program.txt"},
    {"pgmtableurl", Base::Http, "/tonlet/pgmtable.txt"},
    {"servertimeurl", Base::Http, "/tonlet/servertime"},
    {"aboutprogramurl", Base::Http, "/page/schedule.html"},
    {"mainhomeurl", Base::Http, "/page/home.html"},
    {"logchannelurl", Base::Http, "/log/channel"},
    {"logloginurl", Base::Http, "/log/listen/on"},
    {"loglogouturl", Base::Http, "/log/listen/off"},
    {"logviewradiourl", Base::Http, "/log/viewradio/on"},
    {"logcloseviewradiourl", Base::Http, "/log/viewradio/off"},
    {"usebbbroad", Base::None, "0"},
    {"logbbbroadurl", Base::None, ""},
    // Main window, search, notices and advertisements.
    {"velomiratoday", Base::Http, "/page/today.html"},
    {"search.keyword", Base::None, "음악검색하기"},
    {"search.keyurl", Base::Http, "/search/keyword.html"},
    {"search.keyschedule", Base::Http, "/tonlet/searchschedule.txt"},
    {"search.url", Base::Http, "/search/result.html?keyword="},
    {"linkboxurl", Base::Http, "/page/linkbox.html"},
    {"tabmenuscheduleurl", Base::Http, "/tonlet/tabmenuschedule.txt"},
    {"tabmenupageurl", Base::Http, "/page/tabmenu.html"},
    {"balloonurl", Base::Http, "/tonlet/balloon.txt"},
    {"noticeurl", Base::Http, "/tonlet/notice.txt"},
    {"marqueedefault", Base::None, "OBK 코뿔소와 함께 즐기세요"},
    {"djmsg.url", Base::Http, "/tonlet/djmsg.txt"},
    {"djmsg.default", Base::None, "OBK 코뿔소와 함께해 주셔서 감사합니다."},
    {"djmsg.scrollcnt", Base::None, "10"},
    {"blockwritemilli", Base::None, "10000"},
    {"adurl", Base::Http, "/tonlet/ad.txt"},
    {"testpopadurl", Base::Http, "/page/testad.html"},
    {"loginadurl", Base::Http, "/tonlet/loginad.txt"},
    {"logoutadurl", Base::None, ""},
    {"textad1", Base::Http, "/page/textad.html"},
    {"textad2", Base::Http, "/page/newsflash.html"},
    {"boardwriteurl", Base::Http, "/board/write"},
    {"boardlisturl", Base::Http, "/board/list.html"},
    {"voicehelpurl", Base::Http, "/voice/help.html"},
    {"voiceformurl", Base::Http, "/voice/form.html"},
    // Messages, "my" pages, gifts, chat and friends.
    {"mymsg.newlisturl", Base::Http, "/memo/new.html"},
    {"mymsg.recvlisturl", Base::Http, "/memo/received.html"},
    {"mymsg.sentlisturl", Base::Http, "/memo/sent.html"},
    {"mymsg.writeurl", Base::Http, "/memo/write"},
    {"mymsg.newcounturl", Base::Http, "/tonlet/memocount"},
    {"mymsg.blackwordlisturl", Base::Http, "/tonlet/blackwords.txt"},
    {"myvelo.myprogramurl", Base::Http, "/my/programs.html"},
    {"myvelo.noticeurl", Base::Http, "/my/notice.html"},
    {"myvelo.mypgmlisturl", Base::Http, "/tonlet/mypgmlist.txt"},
    {"myvelo.mypgmmanagerurl", Base::Http, "/my/friends.html"},
    {"kiwi.counturl", Base::Http, "/tonlet/giftcount"},
    {"kiwi.usedurl", Base::Http, "/gift/used.html"},
    {"kiwi.chargedurl", Base::Http, "/gift/charged.html"},
    {"kiwi.gifturl", Base::Http, "/gift/received.html"},
    {"kiwi.giveurl", Base::None, ""},
    {"kiwi.mallurl", Base::Http, "/gift/mall.html"},
    {"kiwi.bonusurl", Base::Http, "/tonlet/giftbonus"},
    {"mtalk.channelurl", Base::Http, "/tonlet/chatchannels.txt"},
    {"mtalk.noticeurl", Base::Http, "/chat/notice.html"},
    {"mtalk.adminlisturl", Base::Http, "/tonlet/chatadmins.txt"},
    {"mtalk.introurl", Base::Http, "/chat/intro.html"},
    {"mtalk.mancounturl", Base::None, "http://127.0.0.1:12380/tonlet/mancount.txt"},
    {"logmeadowtalkurl", Base::None, ""},
    {"friend.selurl", Base::Http, "/friend/select.html"},
    {"friend.accepturl", Base::Http, "/friend/accept.html"},
    {"friend.addfriendurl", Base::Http, "/friend/add.html"},
    {"onmt.frientlisturl", Base::Http, "/tonlet/chatfriends.txt"},
    {"onmt.mtinviteurl", Base::Http, "/chat/invite.html"},
};

// Builds a default value. A path is appended to its base, so "/tonlet/pgmtable.txt" becomes
// kServiceHttpBase followed by that path. A plain value is converted from this source's UTF-8 into
// CP949 by a lossy conversion.
std::string DefaultValue(const Default& entry)
{
    switch (entry.base) {
    case Base::Http: return std::string(kServiceHttpBase) + entry.value;
    case Base::Https: return std::string(kServiceHttpsBase) + entry.value;
    case Base::None: break;
    }
    return util::Cp949::FromUtf8Lossy(entry.value);
}

bool ParsePort(std::string_view text, int& port)
{
    // Up to five digits and nothing else, then 1 to 65535. "8080" gives 8080, "70000" passes the
    // digit test but fails the range, and "-1" or " 80" fail at once.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    port = util::ParseLeadingInt(text);
    return port >= 1 && port <= 65535;
}

}  // namespace

// The page host starts as the host of the built-in descriptor address, or "" when it has none, so
// IsServiceAddress works before any Fetch.
ServiceDescriptor::ServiceDescriptor() : m_descriptorHost(HostOfWebUrl(kBuiltInDescriptorAddress).value_or(""))
{
    // Every default key is stored here, which fixes the set of known keys. Set and
    // ParseDescriptorLine only replace their values.
    for (const auto& entry : kDefaults) {
        m_values[entry.key] = DefaultValue(entry);
    }
}

const std::string& ServiceDescriptor::Get(const std::string& key) const
{
    static const std::string kNone;
    // Keys are stored in lower case, so "PgmTableUrl" finds "pgmtableurl". An unknown key gets a
    // reference to one shared empty string.
    const auto found = m_values.find(util::ToLowerAscii(key));
    return found == m_values.end() ? kNone : found->second;
}

bool ServiceDescriptor::Set(const std::string& key, const std::string& value)
{
    const auto found = m_values.find(util::ToLowerAscii(key));
    if (found == m_values.end()) {
        return false;
    }
    found->second = value;
    return true;
}

void ServiceDescriptor::Fetch(platform::HttpSession* session, const std::string& address)
{
    if (session == nullptr) {
        return;
    }
    // The page host follows the address asked for, and it changes before the fetch, so it stays
    // changed even when the answer is then refused. An address without a host keeps the previous
    // host.
    m_descriptorHost = HostOfWebUrl(address).value_or(m_descriptorHost);
    // Lines are applied only once the whole answer is known to be the descriptor: an error page may hold
    // "tonlet." lines too, and would replace the addresses the program talks to.
    std::vector<std::string> lines;
    std::string scratch;
    HttpFetchInfo info;
    const int result = HttpFetch(session, address.c_str(), scratch, nullptr, true,
                                 [&lines](const std::string& line) { lines.push_back(line); }, &info);
    // A transport failure or a non-success status drops every collected line, and all values stay
    // as they were.
    if (result != 0 || !IsSuccessStatus(info.status)) {
        return;
    }
    for (const std::string& line : lines) {
        ParseDescriptorLine(line);
    }
}

int ServiceDescriptor::ParseDescriptorLine(const std::string& line)
{
    if (line.empty() || line.starts_with("//")) {
        return 0;
    }
    const std::string lower = util::ToLowerAscii(line);
    // "tonlet." may stand anywhere in the line. The key runs from just after it to the first '='
    // that follows.
    const size_t prefix = lower.find("tonlet.");
    if (prefix == std::string::npos) {
        return 0;
    }
    const size_t equals = lower.find('=', prefix);
    if (equals == std::string::npos) {
        return 0;
    }
    // 7 is the length of "tonlet.". For "Tonlet.NoticeUrl = x" the key is "noticeurl ", and the
    // loop then removes the trailing blank.
    std::string key = lower.substr(prefix + 7, equals - prefix - 7);
    while (!key.empty() && util::IsBlank(key.back())) {
        key.pop_back();
    }
    // A run of blanks is a value, and clears the key; only a line with no run at all leaves it as it was.
    const std::string run = util::FirstRun(line, equals + 1, "\t\n");
    if (key.empty() || run.empty()) {
        return 0;
    }
    // The value keeps its case because run was cut from the original line, not from the
    // lower-cased copy. Lowering ASCII keeps the length, so the position of '=' holds in both
    // strings.
    const std::string value = util::TrimBlanks(run);
    // The default skin id is handled before the general lookup because it also updates the user
    // settings. It also becomes the selected skin when none is selected yet.
    if (key == "defaultskinid") {
        m_values[key] = value;
        g_settings.SetDefaultSkinId(value);
        if (g_settings.m_selectedSkinId.empty()) {
            g_settings.m_selectedSkinId = value;
        }
        return 1;
    }
    if (const auto found = m_values.find(key); found != m_values.end()) {
        found->second = value;
        return 1;
    }
    // Server keys are not among the defaults, so they never match the lookup above.
    // "subvelomira.2" fills the sub list and "velomira.2" fills the main list.
    if (key.starts_with("subvelomira")) {
        return ParseServerEntry(key, value, m_subServers) ? 1 : 0;
    }
    if (key.starts_with("velomira")) {
        return ParseServerEntry(key, value, m_mainServers) ? 1 : 0;
    }
    return 0;
}

// A host longer than the list keeps, or a port that is no port, rejects the entry: a shortened host name would
// lead to another machine.
bool ServiceDescriptor::ParseServerEntry(const std::string& lowerKey, const std::string& value, ServerList& list)
{
    // The index follows the first dot, so "velomira.3" gives "3" and fills entries[2]. An entry is
    // rejected when its key has no dot, a non-digit index, more than two digits, or a number
    // outside 1 to kMaxServers.
    const size_t dot = lowerKey.find('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string indexText = lowerKey.substr(dot + 1, lowerKey.find_first_of("=,\n<", dot + 1) - dot - 1);
    if (indexText.empty() || indexText.size() > 2 || indexText.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int index = util::ParseLeadingInt(indexText);
    if (index < 1 || index > kMaxServers) {
        return false;
    }
    // Without a colon the whole value is the host and the port stays kDefaultServerPort. With a
    // colon, the text after it must be a valid port, so "host:" is rejected.
    const size_t colon = value.find(':');
    const std::string host = value.substr(0, colon);
    int port = kDefaultServerPort;
    if (host.empty() || host.size() > kMaxHostBytes ||
        (colon != std::string::npos && !ParsePort(std::string_view(value).substr(colon + 1), port))) {
        return false;
    }
    ServerEntry& entry = list.entries[static_cast<size_t>(index - 1)];
    // The first line for an index wins. A later line for the same slot is refused and does not
    // raise count again, so count is the number of filled slots.
    if (!entry.host.empty()) {
        return false;
    }
    entry = ServerEntry{host, port};
    ++list.count;
    return true;
}

bool ServiceDescriptor::IsServiceAddress(const std::string& url) const
{
    const auto host = HostOfWebUrl(url);
    if (!host) {
        return false;
    }
    // The page's own host counts even when no stored value names it.
    if (*host == m_descriptorHost) {
        return true;
    }
    for (const auto& [key, value] : m_values) {
        // Every stored value is tried, whether it is an address or not. A value with no host gives
        // an empty optional, which never equals the host that was found.
        if (HostOfWebUrl(value) == host) {
            return true;
        }
    }
    return false;
}
