#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Platform.h"

// What a click on a notification balloon does, by the balloon's link. Prefixes are compared as written; the
// channel links are whole links compared ignoring case.
//
// - empty: the balloon closes;
// - "http://…": the page opens in the desktop's browser, and the balloon closes 100 ms later;
// - "app://newmsg/…": the memo service is reported, then 0x80A1 (the received memos);
// - "app://invitemt/?<who>&<room>": 0x80D3 with the text after the "?" (the invitation accepted);
// - "app://addfriend/?<who>&<room>": 0x80B5 with the text after the "?" (the friend accepted);
// - "app://newkiwi/…": 0x80C1 (the received gifts);
// - "app://channel/PulseFM", "…/LarkFM": the channel's button;
// - "app://channel/PulseFMtv", "…/LarkFMtv": every window shown, then the channel's viewer button;
// - "app://tab/mutable/…", "…/meadow/…", "…/weblink/…": every window shown, then 0x8104, 0x8105 or 0x8106 with
//   the text after the first "?" ("tabid=<menu>&<rest>"), as the tab menu's own links carry it;
// - anything else: nothing, and the balloon stays.
//
// Every message goes to the main window, and the balloon closes after it. A text travels as a ticket of the
// link texts in wParam; a link too short to hold one gives an empty text.
class BalloonLinks {
public:
    static constexpr std::uint32_t kMsgMemoArrived = 0x80A1;
    static constexpr std::uint32_t kMsgFriendAccepted = 0x80B5;
    static constexpr std::uint32_t kMsgGiftArrived = 0x80C1;
    static constexpr std::uint32_t kMsgInvitationAccepted = 0x80D3;
    // The main window's channel buttons, pressed as a page presses them.
    static constexpr int kLarkFmButton = 5008;
    static constexpr int kPulseFmButton = 5009;
    static constexpr int kLarkFmTvButton = 5033;
    static constexpr int kPulseFmTvButton = 5034;
    static constexpr platform::LParam kFromPage = 222;
    // The service a memo balloon reports.
    static constexpr const char* kMemoServiceId = "SI10000000004";

    struct Action {
        // False: nothing happens and the balloon stays.
        bool closes = true;
        // Opened in the desktop's browser; the balloon closes a moment later.
        std::string page;
        bool reportMemoService = false;
        // Every window of the program is shown before the message goes.
        bool showAllWindows = false;
        // 0: none.
        std::uint32_t message = 0;
        platform::WParam wParam = 0;
        platform::LParam lParam = 0;
        // Goes as a ticket in wParam instead.
        std::optional<std::string> text;

        bool operator==(const Action&) const = default;
    };

    static Action Act(const std::string& link);
};
