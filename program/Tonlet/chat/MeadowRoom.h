#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "program/Tonlet/service/ServiceLists.h"

class MtAdminCommand;
class MtChatLine;
class MtMemberNotify;
class MtRoomLoginAck;
class RoomConnection;
class RoomPages;

// The chat window's stay in a room: entering it, the server's answer with the checks that may end the stay at
// once, the room's lines, member notices and administrator commands, and the closing of the room when its
// programme goes on air. The chat window owns it and hands it what the room link and the listener bring.
class MeadowRoom {
public:
    static constexpr std::uint32_t kTimerBroadcast = 64;
    static constexpr std::uint32_t kTimerClosing = 65;
    static constexpr std::uint32_t kBroadcastCheckMs = 30000;

    MeadowRoom(RoomPages& pages, RoomConnection& connection);

    // "<who>&<room key>": from the intro window "=NULL=&<key>", from an accepted invitation "<inviter>&<key>".
    void OnEnterRequest(const std::string& request);
    void OnLoginAnswer(const MtRoomLoginAck& answer);
    void OnChatLine(const MtChatLine& line);
    void OnMemberNotify(const MtMemberNotify& notice);
    void OnAdminCommand(const MtAdminCommand& command);
    void OnTimer(std::uint32_t id);
    // The page asks to mute one member: "<id>&<nickname>".
    void OnMuteRequest(const std::string& request);
    // The page asks to freeze or release the room's chat.
    void OnFreezeRequest();
    // The page that invites friends to the room; none (and the listener is told) when not in a room.
    std::optional<std::string> InviteAddress();

    // A row of the chat's intro window: one of the listener's programmes with its head-count.
    struct IntroRow {
        std::string key;
        std::string title;  // "    <name>"
        std::string count;  // "[ 0012명]"
    };
    static constexpr std::size_t kIntroRows = 8;
    // The listener's first eight programmes, each with its head-count ("[ 0000명]" without one).
    static std::vector<IntroRow> IntroRows();

    // The room as the room list gives it; none when the list does not know the key.
    static std::optional<ServiceLists::ChatChannel> FindRoom(const std::string& key);
    // Whether the listener administers the room: the first entry of the administrator list for the room names it.
    static bool IsAdministrator(const std::string& roomKey, const std::string& userId);

    const std::string& RoomKey() const { return m_roomKey; }
    bool IsAdministrator() const { return m_admin; }
    const std::vector<std::string>& FriendIds() const { return m_friendIds; }
    int BroadcastStartMinute() const { return m_startMinute; }

private:
    bool EndIfOnAir();
    void LoadFriendIds();
    void Welcome(const ServiceLists::ChatChannel& room, const MtRoomLoginAck& answer);
    int RoleOf(const std::string& senderId) const;
    void SendAdminCommand(int op, const std::string& targetId);

    RoomPages& m_pages;
    RoomConnection& m_connection;
    std::string m_roomKey;
    bool m_admin = false;
    std::vector<std::string> m_friendIds;
    int m_startMinute = 0;
};
