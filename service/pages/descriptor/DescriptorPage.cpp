/*
 * Builds the service descriptor once, in the constructor, from a fixed table of key, source and
 * value entries, and registers it as a fixed answer. Each value is either written as is or turned
 * into a full address on the http, https or head-count server through ServiceAddresses. The page
 * starts with the version, then follows the table in its order, and ends with the two chat-server
 * keys. The one key useabacast takes its value from the peer-stream switch instead of the table.
 */
#include "service/pages/descriptor/DescriptorPage.h"

#include <string_view>

#include "service/pages/descriptor/ServerTimePage.h"
#include "service/pages/descriptor/TabMenuPage.h"
#include "service/pages/descriptor/UpdateCatalog.h"
#include "service/pages/descriptor/VersionReportPages.h"
#include "service/server/RouteTable.h"

namespace obk {

namespace {

// Decides how Value turns an entry's value into its final text. Each table entry picks one, so a
// page moves to another server by changing only its Source.
enum class Source {
    Text,       // the value as written
    Http,       // a path on the http server
    // In the table only loginurl, logouturl and regrealnameurl use it.
    Https,      // a path on the https server: where passwords and real names are sent
    // In the table only mtalk.mancounturl uses it.
    HeadCount,  // a path on the head-count port
};

// One descriptor line: key is the name after "tonlet." and value is literal text or a path,
// depending on source.
struct Entry {
    const char* key;
    Source source;
    // A Text value is sent verbatim and may be empty, as for logintype and quickdock. Any other
    // value is a path, and search.url's path ends in an open query that the client completes.
    const char* value;
};

// Newer than every stamp a client starts with, so a fresh client fetches the lists and the packs once.
constexpr const char* kPackStamp = "20261201000001";

// In the order of the client's descriptor tables. Pages that do not exist yet answer 404 until the parts
// that serve them arrive; the client keeps its defaults for what it cannot read.
constexpr Entry kEntries[] = {
    // Updates and downloads.
    {"upgradeurl", Source::Http, "/download/program/velomira"},
    {"exefilesize", Source::Text, "1712000"},
    {"wav.update", Source::Text, kPackStamp},
    {"wav.upgradeurl", Source::Http, "/download/filter/wavdest.zip"},
    {"wav.filesize", Source::Text, "40000"},
    {"skin.update", Source::Text, kPackStamp},
    {"adskin.update", Source::Text, kPackStamp},
    {"tabskin.update", Source::Text, kPackStamp},
    {"dll.update", Source::Text, kPackStamp},
    {"skininfourl", Source::Http, UpdateCatalog::kSkinInfoPath},
    {"adskininfourl", Source::Http, "/tonlet/adskininfo.txt"},
    {"tabinfourl", Source::Http, UpdateCatalog::kTabInfoPath},
    {"tabmenuurl", Source::Http, TabMenuPage::kPath},
    {"dllinfourl", Source::Http, UpdateCatalog::kLibraryInfoPath},
    {"verreporturl", Source::Http, VersionReportPages::kReportPath},
    {"defaultskinid", Source::Text, "skin1"},
    {"quickdock", Source::Text, ""},
    // Login and member pages.
    {"loginurl", Source::Https, "/tonlet/login"},
    {"logouturl", Source::Https, "/tonlet/logout"},
    {"registerurl", Source::Http, "/member/register.html"},
    {"findaccurl", Source::Http, "/member/findaccount.html"},
    {"infourl", Source::Http, "/member/info.html"},
    {"otploginurl", Source::Http, "/tonlet/otplogin"},
    {"otplogouturl", Source::Http, "/tonlet/otplogout"},
    {"logintype", Source::Text, ""},
    {"agreementurl", Source::Http, "/member/agreement.html"},
    {"regrealnameurl", Source::Https, "/member/realname.html"},
    // Programme, channel and player pages.
    {"channel.1", Source::Http, "/live/larkfm"},
    {"channel.2", Source::Http, "/live/pulsefm"},
    {"channelurl.1", Source::Http, "/channel/larkfm.html"},
    {"channelurl.2", Source::Http, "/channel/pulsefm.html"},
    {"mmskeyurl", Source::Http, "/tonlet/mmskey"},
    {"useabacast", Source::Text, "0"},
    {"autoplaydelay", Source::Text, "1000"},
    {"viewradiourl", Source::Http, "/view/radio.html"},
    {"viewtvurl", Source::Http, "/view/tv.html"},
    {"ClosingViewRadioUrl", Source::Http, "/log/viewradio/closing"},
    {"titleurl", Source::Http, "/page/title.html"},
    {"programurl", Source::Http, "/tonlet/program.txt"},
    {"pgmtableurl", Source::Http, "/tonlet/pgmtable.txt"},
    {"servertimeurl", Source::Http, ServerTimePage::kPath},
    {"aboutprogramurl", Source::Http, "/page/schedule.html"},
    {"mainhomeurl", Source::Http, "/page/home.html"},
    {"logchannelurl", Source::Http, "/log/channel"},
    {"logloginurl", Source::Http, "/log/listen/on"},
    {"loglogouturl", Source::Http, "/log/listen/off"},
    {"logviewradiourl", Source::Http, "/log/viewradio/on"},
    {"logcloseviewradiourl", Source::Http, "/log/viewradio/off"},
    {"usebbbroad", Source::Text, "0"},
    {"logbbbroadurl", Source::Http, "/log/bbbroad"},
    // Main window, search, notices and advertisements.
    {"velomiratoday", Source::Http, "/page/today.html"},
    {"search.keyword", Source::Text, "음악검색하기"},
    {"search.keyurl", Source::Http, "/search/keyword.html"},
    {"search.keyschedule", Source::Http, "/tonlet/searchschedule.txt"},
    // The client appends the query.
    {"search.url", Source::Http, "/search/result.html?keyword="},
    {"linkboxurl", Source::Http, "/page/linkbox.html"},
    {"tabmenuscheduleurl", Source::Http, "/tonlet/tabmenuschedule.txt"},
    {"tabmenupageurl", Source::Http, "/page/tabmenu.html"},
    {"balloonurl", Source::Http, "/tonlet/balloon.txt"},
    {"noticeurl", Source::Http, "/tonlet/notice.txt"},
    {"marqueedefault", Source::Text, "OBK 코뿔소와 함께 즐기세요"},
    {"djmsg.url", Source::Http, "/tonlet/djmsg.txt"},
    {"djmsg.default", Source::Text, "OBK 코뿔소와 함께해 주셔서 감사합니다."},
    {"djmsg.scrollcnt", Source::Text, "10"},
    {"blockwritemilli", Source::Text, "10000"},
    {"adurl", Source::Http, "/tonlet/ad.txt"},
    {"testpopadurl", Source::Http, "/page/testad.html"},
    {"loginadurl", Source::Http, "/tonlet/loginad.txt"},
    {"logoutadurl", Source::Http, "/tonlet/logoutad.txt"},
    {"textad1", Source::Http, "/page/textad.html"},
    {"textad2", Source::Http, "/page/newsflash.html"},
    {"boardwriteurl", Source::Http, "/board/write"},
    {"boardlisturl", Source::Http, "/board/list.html"},
    {"voicehelpurl", Source::Http, "/voice/help.html"},
    {"voiceformurl", Source::Http, "/voice/form.html"},
    // Messages, "my" pages, gifts, chat and friends.
    {"mymsg.newlisturl", Source::Http, "/memo/new.html"},
    {"mymsg.recvlisturl", Source::Http, "/memo/received.html"},
    {"mymsg.sentlisturl", Source::Http, "/memo/sent.html"},
    {"mymsg.writeurl", Source::Http, "/memo/write"},
    {"mymsg.newcounturl", Source::Http, "/tonlet/memocount"},
    {"mymsg.blackwordlisturl", Source::Http, "/tonlet/blackwords.txt"},
    {"myvelo.myprogramurl", Source::Http, "/my/programs.html"},
    {"myvelo.noticeurl", Source::Http, "/my/notice.html"},
    {"myvelo.mypgmlisturl", Source::Http, "/tonlet/mypgmlist.txt"},
    {"myvelo.mypgmmanagerurl", Source::Http, "/my/friends.html"},
    {"kiwi.counturl", Source::Http, "/tonlet/giftcount"},
    {"kiwi.usedurl", Source::Http, "/gift/used.html"},
    {"kiwi.chargedurl", Source::Http, "/gift/charged.html"},
    {"kiwi.gifturl", Source::Http, "/gift/received.html"},
    {"kiwi.giveurl", Source::Http, "/gift/give.html"},
    {"kiwi.mallurl", Source::Http, "/gift/mall.html"},
    {"kiwi.bonusurl", Source::Http, "/tonlet/giftbonus"},
    {"mtalk.channelurl", Source::Http, "/tonlet/chatchannels.txt"},
    {"mtalk.noticeurl", Source::Http, "/chat/notice.html"},
    {"mtalk.adminlisturl", Source::Http, "/tonlet/chatadmins.txt"},
    {"mtalk.introurl", Source::Http, "/chat/intro.html"},
    {"mtalk.mancounturl", Source::HeadCount, "/tonlet/mancount.txt"},
    {"logmeadowtalkurl", Source::Http, "/log/chat"},
    {"friend.selurl", Source::Http, "/friend/select.html"},
    {"friend.accepturl", Source::Http, "/friend/accept.html"},
    {"friend.addfriendurl", Source::Http, "/friend/add.html"},
    {"onmt.frientlisturl", Source::Http, "/tonlet/chatfriends.txt"},
    {"onmt.mtinviteurl", Source::Http, "/chat/invite.html"},
};

// Gives the text sent after an entry's key. A path such as /live/larkfm becomes a full address
// through the matching ServiceAddresses call, and a Text value comes back unchanged.
std::string Value(const Entry& entry, const ServiceAddresses& addresses)
{
    switch (entry.source) {
    case Source::Http:
        return addresses.Http(entry.value);
    case Source::Https:
        return addresses.Https(entry.value);
    case Source::HeadCount:
        return addresses.HeadCount(entry.value);
    case Source::Text:
        // Text leaves the switch and reaches the return below, which gives the value as written.
        break;
    }
    return entry.value;
}

}  // namespace

DescriptorPage::DescriptorPage(const ServiceAddresses& addresses, const std::string& offerVersion, bool peerStreams)
{
    // Added before the table so that it leads the page; offerVersion is sent unchanged.
    m_descriptor.Value("version", offerVersion);
    for (const Entry& entry : kEntries) {
        // useabacast is the only key whose table value is ignored. Its "0" in the table becomes
        // "1" or "0" from peerStreams, so this switch alone decides whether the client uses peer
        // streams.
        const bool peerChoice = std::string_view(entry.key) == "useabacast";
        m_descriptor.Value(entry.key, peerChoice ? (peerStreams ? "1" : "0") : Value(entry, addresses));
    }
    // The client reads one main and one spare list of chat servers; both name the one stand-in.
    m_descriptor.Value("velomira.1", addresses.ChatServer());
    // Both keys come from the same ChatServer call, so either list leads the client to the same
    // address.
    m_descriptor.Value("subvelomira.1", addresses.ChatServer());
}

void DescriptorPage::AddRoutes(RouteTable& routes) const
{
    // Registers the descriptor built in the constructor under kPath; requests do not rebuild it.
    routes.GetFixed(kPath, m_descriptor);
}

}  // namespace obk
