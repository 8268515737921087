#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/Tonlet/popups/BalloonText.h"
#include "program/Tonlet/service/BroadcastPlan.h"

// The balloons the program makes itself from the chat service's notices, which reach the main window as these
// messages with the notice's strings.
class OwnBalloons {
public:
    static constexpr std::uint32_t kMsgGiftArrived = 0x80E7;  // strings[1]: the number of gifts
    static constexpr std::uint32_t kMsgMemoArrived = 0x80E8;  // strings[1]: the number of new memos
    static constexpr std::uint32_t kMsgRoomInvite = 0x80E9;   // strings[0]: the room key, strings[1]: who invites
    static constexpr std::uint32_t kMsgFriendAdded = 0x80EA;  // strings[0]: the room key, strings[1]: who added

    struct Balloon {
        BalloonText::Lines lines;
        std::string link;

        bool operator==(const Balloon&) const = default;
    };

    static bool IsNotice(std::uint32_t msg) { return msg >= kMsgGiftArrived && msg <= kMsgFriendAdded; }
    // Nothing for another message. A missing string counts as empty. The server's strings are put into lines already
    // broken, so nothing they hold breaks a line or is read as anything but text.
    static std::optional<Balloon> For(std::uint32_t msg, const std::vector<std::string>& strings,
                                      const std::vector<BroadcastPlan::Channel>& plan);
    // The title of the programme whose chat room has the key: PulseFM's programmes first, then LarkFM's; empty
    // when neither has one.
    static std::string ProgrammeTitle(const std::vector<BroadcastPlan::Channel>& plan, std::string_view roomKey);
};
