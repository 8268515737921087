/*
 * Runs one stay in a chat room for the chat window, between the room link's messages and the room
 * pages. OnEnterRequest looks the room key up in the room lists and asks the connection to enter.
 * OnLoginAnswer then checks the server's answer and the broadcast plan. It either ends the stay,
 * or it loads the word list and friend ids, shows the welcome and sets the administrator tools.
 * Lines and member notices are shown only while the connection holds a seat. Two page timers carry
 * the closing: the broadcast timer checks every kBroadcastCheckMs until a closing delay is due,
 * and then the closing timer ends the stay once.
 */
#include "program/Tonlet/chat/MeadowRoom.h"

#include <cstdio>
#include <ctime>

#include "Lib/chat/ChatWire.h"
#include "Lib/chat/MtAdminCommand.h"
#include "Lib/chat/MtChatLine.h"
#include "Lib/chat/MtMemberNotify.h"
#include "Lib/chat/MtRoomLoginAck.h"
#include "Lib/util/TextCase.h"
#include "Lib/util/Util.h"
#include "program/Tonlet/chat/BroadcastSchedule.h"
#include "program/Tonlet/chat/RoomConnection.h"
#include "program/Tonlet/chat/RoomPages.h"
#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

namespace {

constexpr const char* kRadioChannels[] = {"PulseFM", "LarkFM"};

std::string Format(const std::string& form, const std::string& a)
{
    // The buffer holds the form, the argument and a terminating zero; snprintf cuts anything
    // longer to fit.
    std::vector<char> text(form.size() + a.size() + 1);
    std::snprintf(text.data(), text.size(), form.c_str(), a.c_str());
    return text.data();
}

std::string Format(const std::string& form, const std::string& a, const std::string& b)
{
    std::vector<char> text(form.size() + a.size() + b.size() + 1);
    std::snprintf(text.data(), text.size(), form.c_str(), a.c_str(), b.c_str());
    return text.data();
}

std::string HeadCountText(int count)
{
    const std::string& form = texts::kChatHeadCount.Get();
    // Sixteen extra characters leave room for the digits and sign of any int.
    std::vector<char> text(form.size() + 16);
    std::snprintf(text.data(), text.size(), form.c_str(), count);
    return text.data();
}

// Names from the room list and the server go into lines the pages show as markup; they show as the text they are.
std::string EscapeMarkup(const std::string& text)
{
    // For example 'a<b & "c"' becomes 'a&lt;b &amp; &quot;c&quot;'.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::tm LocalNow()
{
    // The server clock's time, turned into local calendar fields with localtime_r.
    const std::time_t now = g_serverClock.Now();
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

MeadowRoom::MeadowRoom(RoomPages& pages, RoomConnection& connection) : m_pages(pages), m_connection(connection)
{
}

std::optional<ServiceLists::ChatChannel> MeadowRoom::FindRoom(const std::string& key)
{
    // Searches each channel's room list in order and returns the first room whose first field
    // matches the key, ignoring case.
    for (const char* channel : kRadioChannels) {
        for (const ServiceLists::ChatChannel& room : g_serviceLists.ChatChannels(channel)) {
            if (util::EqualsNoCase(room.fields[0], key)) {
                return room;
            }
        }
    }
    return std::nullopt;
}

bool MeadowRoom::IsAdministrator(const std::string& roomKey, const std::string& userId)
{
    for (const std::vector<std::string>& entry : g_serviceLists.ChatAdmins()) {
        // Only the first entry for the room decides. Its third field gives the count of ids, which
        // follow from the fourth field on.
        if (entry.empty() || !util::EqualsNoCase(entry[0], roomKey)) {
            continue;
        }
        // {"K", "x", "2", "a", "b", "c"} gives a count of 2, so only "a" and "b" are checked; a
        // count beyond the entry's size stops at its end.
        const int count = entry.size() > 2 ? util::ParseLeadingInt(entry[2]) : 0;
        for (int i = 0; i < count && 3 + static_cast<std::size_t>(i) < entry.size(); ++i) {
            if (util::EqualsNoCase(entry[3 + static_cast<std::size_t>(i)], userId)) {
                return true;
            }
        }
        // A later entry for the same room is never read.
        return false;
    }
    return false;
}

void MeadowRoom::OnEnterRequest(const std::string& request)
{
    const std::size_t amp = request.find('&');
    // Everything after the first "&" is the key; without "&" the key is empty.
    m_roomKey = amp == std::string::npos ? std::string() : request.substr(amp + 1);
    // A seat of 0 is a seat too.
    if (m_connection.Seat() >= 0 && !m_pages.AskChat(texts::kChatMoveRoom.Get())) {
        return;
    }
    // An unknown key shows a message, refreshes the room lists for a later try and leaves the room
    // pages.
    const std::optional<ServiceLists::ChatChannel> room = FindRoom(m_roomKey);
    if (!room) {
        m_pages.ShowChatMessage(texts::kChatRoomUnknown.Get());
        g_serviceLists.FetchChatChannels(g_session);
        m_pages.Leave();
        return;
    }
    // The room's fourth field is the server address and the fifth is its port.
    m_connection.EnterRoom(m_roomKey, room->fields[3], util::ParseLeadingInt(room->fields[4]));
}

void MeadowRoom::OnLoginAnswer(const MtRoomLoginAck& answer)
{
    // Timers of an earlier room are stopped before the answer is judged, so they cannot end this
    // stay.
    m_pages.StopTimer(kTimerBroadcast);
    m_pages.StopTimer(kTimerClosing);
    if (answer.result == MtRoomLoginAck::enRoomFull) {
        m_pages.EndWithResult(texts::kChatRoomFull.Get());
        return;
    }
    if (answer.result != MtRoomLoginAck::enEntered) {
        m_pages.EndWithResult(texts::kChatRoomFailed.Get());
        return;
    }
    // The on-air check comes before anything is loaded, so a room on air ends with no word list or
    // welcome.
    if (EndIfOnAir()) {
        return;
    }
    const std::optional<ServiceLists::ChatChannel> room = FindRoom(m_roomKey);
    // A room missing from the list still gets an empty word list, a head-count and the
    // administrator check, but no welcome.
    m_pages.LoadWordList(room ? room->fields[2] : std::string());
    LoadFriendIds();
    m_pages.ShowHeadCount(HeadCountText(answer.headCount));
    if (room) {
        Welcome(*room, answer);
    }
    // Each room decides anew, so the pages of a room the listener does not run lose the administrator's tools.
    m_admin = IsAdministrator(m_roomKey, g_userId);
    m_pages.SetAdmin(m_admin ? 1 : 0);
}

// A room cannot be entered while its programme is on air; otherwise its members leave when the programme starts.
bool MeadowRoom::EndIfOnAir()
{
    const std::string stamp = g_serverClock.NowStamp();
    // The stamp's first eight characters are taken as the day and the next four as the time of
    // day.
    const BroadcastSchedule schedule = BroadcastSchedule::Of(g_broadcastPlan, m_roomKey, stamp.substr(0, 8));
    if (schedule.IsOnAir(stamp.substr(0, 8), stamp.substr(8, 4))) {
        m_pages.EndWithResult(texts::kChatOnAir.Get());
        return true;
    }
    // When the day has a start minute, the broadcast timer watches for the closing; without one,
    // no timer runs.
    if (const std::optional<int> start = schedule.StartMinute()) {
        m_startMinute = *start;
        m_pages.StartTimer(kTimerBroadcast, kBroadcastCheckMs);
    }
    return false;
}

void MeadowRoom::LoadFriendIds()
{
    const std::string& address = g_descriptor.Get("onmt.frientlisturl");
    // Without a friend list address, the ids already held stay as they are.
    if (address.empty()) {
        return;
    }
    std::vector<std::string> ids;
    const bool read = FetchAnswerLines(g_session,
                                       address + "?userid=" + FormEncode(g_userId) + "&programID=" +
                                           FormEncode(m_roomKey),
                                       nullptr, false, [&ids](const std::string& line) {
                                           // Empty lines and lines starting with "//" are skipped.
                                           if (!line.empty() && !line.starts_with("//")) {
                                               ids.push_back(line);
                                           }
                                       });
    // A failed fetch keeps the ids of the last successful one.
    if (read) {
        m_friendIds = std::move(ids);
    }
}

void MeadowRoom::Welcome(const ServiceLists::ChatChannel& room, const MtRoomLoginAck& answer)
{
    // The escaped name goes into the markup text, while the raw name goes as the last argument.
    const std::string name = EscapeMarkup(room.fields[1]);
    m_pages.SendMsgAdmin(Format(texts::kChatEntered.Get(), name), "green", 1, room.fields[1]);
    // A room whose chat is not allowed on entry gets a second notice.
    if (answer.chatAllowed == 0) {
        m_pages.SendMsgAdmin(texts::kChatFrozenOnEntry.Get(), "green", 1, "");
    }
    m_pages.NoticeMsg(Format(texts::kChatWelcome.Get(), name), "olive", 0);
}

int MeadowRoom::RoleOf(const std::string& senderId) const
{
    // The role is -1 for the listener's own lines, 1 for a friend's and 0 for anyone else; ids
    // compare without regard to case.
    if (util::EqualsNoCase(senderId, g_userId)) {
        return -1;
    }
    for (const std::string& id : m_friendIds) {
        if (util::EqualsNoCase(id, senderId)) {
            return 1;
        }
    }
    return 0;
}

void MeadowRoom::OnChatLine(const MtChatLine& line)
{
    // Lines that arrive while the connection holds no seat are dropped.
    if (m_connection.Seat() < 0) {
        return;
    }
    RoomPages::Line shown;
    shown.senderId = line.sender.id;
    shown.displayName = line.line.displayName;
    shown.nickEmoticon = line.line.nickEmoticon;
    shown.nickname = line.line.nickname;
    shown.role = RoleOf(line.sender.id);
    shown.extra = line.line.spareInt1;
    shown.markup = line.line.lineMarkup;
    shown.colour = line.line.colourName;
    // An adminFlag of 1 marks the line as an administrator's.
    m_pages.SendMsg(shown, line.line.adminFlag == 1);
}

void MeadowRoom::OnMemberNotify(const MtMemberNotify& notice)
{
    if (m_connection.Seat() < 0) {
        return;
    }
    // The head-count updates for every kind of notice; only entered and left add a suffix to the
    // text.
    m_pages.ShowHeadCount(HeadCountText(notice.headCount));
    std::string text =
        Format(texts::kChatMember.Get(), EscapeMarkup(notice.member.text3), EscapeMarkup(notice.member.id));
    if (notice.kind == MtMemberNotify::enEntered) {
        text += texts::kChatMemberEntered.Get();
    } else if (notice.kind == MtMemberNotify::enLeft) {
        text += texts::kChatMemberLeft.Get();
    }
    m_pages.SendMsgAdmin(text, "lime", 1, "");
}

void MeadowRoom::OnAdminCommand(const MtAdminCommand& command)
{
    std::string text;
    // Freeze and release read the same to everyone. Any other op is a mute, worded by whether it
    // targets the listener.
    if (command.op == MtAdminCommand::enFreeze) {
        text = texts::kChatFrozen.Get();
    } else if (command.op == MtAdminCommand::enRelease) {
        text = texts::kChatReleased.Get();
    } else if (!util::EqualsNoCase(command.target.id, g_userId)) {
        text = Format(texts::kChatMutedOther.Get(), EscapeMarkup(command.target.text3),
                      EscapeMarkup(command.target.id));
    } else {
        text = texts::kChatMutedSelf.Get();
    }
    m_pages.SendMsgAdmin(text, "green", 1, "");
}

void MeadowRoom::OnMuteRequest(const std::string& request)
{
    // The id runs to the first "&", or is the whole request when there is none.
    std::string id = request.substr(0, request.find('&'));
    if (!m_pages.AskMuteId(id)) {
        return;
    }
    // Muting oneself is refused after the box, with a message instead of a command.
    if (util::EqualsNoCase(id, g_userId)) {
        m_pages.ShowChatMessage(texts::kChatMuteSelf.Get());
        return;
    }
    SendAdminCommand(MtAdminCommand::enMute, id);
}

void MeadowRoom::OnFreezeRequest()
{
    const bool freeze = m_pages.AskChat(texts::kChatFreezeQuestion.Get());
    // A "no" to the freeze question sends a release rather than nothing.
    SendAdminCommand(freeze ? MtAdminCommand::enFreeze : MtAdminCommand::enRelease, {});
}

std::optional<std::string> MeadowRoom::InviteAddress()
{
    // Without a seat there is no room to invite anyone to.
    if (m_connection.Seat() < 0) {
        m_pages.ShowChatMessage(texts::kChatEnterFirst.Get());
        return std::nullopt;
    }
    return g_descriptor.Get("onmt.mtinviteurl") + "?prgID=" + FormEncode(m_roomKey);
}

std::vector<MeadowRoom::IntroRow> MeadowRoom::IntroRows()
{
    std::vector<IntroRow> rows;
    for (const ServiceLists::MyProgram& programme : g_serviceLists.MyPrograms()) {
        // Stops after kIntroRows rows, so later programmes are not listed.
        if (rows.size() == kIntroRows) {
            break;
        }
        std::string count;
        for (const ServiceLists::HeadCount& headCount : g_serviceLists.HeadCounts()) {
            if (headCount.key == programme.key) {
                count = headCount.count;
                break;
            }
        }
        // The count stands in four digits, padded with zeros.
        if (count.size() < 4) {
            count.insert(0, 4 - count.size(), '0');
        }
        // A count of "12" is padded to "0012", a programme with no head-count gets "0000", and
        // five digits stay as they are.
        rows.push_back({programme.key, "    " + programme.name, "[ " + count + texts::kChatPersons.Get() + "]"});
    }
    return rows;
}

void MeadowRoom::SendAdminCommand(int op, const std::string& targetId)
{
    MtAdminCommand command;
    command.op = op;
    // An id longer than the wire allows is sent empty rather than cut.
    command.target.id = targetId.size() <= ChatWire::enMaxIdBytes ? targetId : std::string();
    m_connection.SendToRoom(command);
}

void MeadowRoom::OnTimer(std::uint32_t id)
{
    if (id == kTimerClosing) {
        // The closing timer is stopped before the stay ends, so it fires only once.
        m_pages.StopTimer(kTimerClosing);
        m_pages.EndWithResult(texts::kChatClosed.Get());
        return;
    }
    if (id != kTimerBroadcast) {
        return;
    }
    const std::tm now = LocalNow();
    // The minute of the day: at 14:05:30 this passes 845 and 30 seconds.
    const auto delay = BroadcastSchedule::ClosingDelayMs(m_startMinute, now.tm_hour * 60 + now.tm_min, now.tm_sec);
    // Once a delay comes back, the warning shows and the periodic check gives way to a single
    // closing timer set to that delay.
    if (delay) {
        m_pages.SendMsgAdmin(texts::kChatClosingSoon.Get(), "green", 1, "");
        m_pages.StopTimer(kTimerBroadcast);
        m_pages.StartTimer(kTimerClosing, *delay);
    }
}
