/*
 * Maps a balloon's link to an Action value that another part carries out; nothing here posts or
 * opens anything. Act tests the link in a fixed order: empty, http pages, the memo, invitation,
 * friend and gift prefixes, the channel table compared ignoring case, the tab table, and finally
 * an action that keeps the balloon. Post and PostText only fill the message and the text of a
 * default Action, whose closes field is already true.
 */
#include "program/Tonlet/popups/BalloonLinks.h"

#include <string_view>
#include <utility>

#include "Lib/util/TextCase.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/web/WebMessages.h"

namespace {

using Action = BalloonLinks::Action;

// These prefixes are case-sensitive; TextAfterQuestion skips exactly one character after them.
constexpr std::string_view kInvitePrefix = "app://invitemt/";
constexpr std::string_view kFriendPrefix = "app://addfriend/";

struct ChannelLink {
    const char* link;
    int button;
    bool viewer;
};

// These are whole links; viewer marks the ones whose action shows every window first.
constexpr ChannelLink kChannelLinks[] = {
    {"app://channel/PulseFM", BalloonLinks::kPulseFmButton, false},
    {"app://channel/PulseFMtv", BalloonLinks::kPulseFmTvButton, true},
    {"app://channel/LarkFM", BalloonLinks::kLarkFmButton, false},
    {"app://channel/LarkFMtv", BalloonLinks::kLarkFmTvButton, true},
};

struct TabLink {
    const char* prefix;
    std::uint32_t message;
};

// A "mutable" link opens the programme's own page, as the tab menu's link of that name does.
constexpr TabLink kTabLinks[] = {
    {"app://tab/mutable/", webmsg::kTabMutable},
    {"app://tab/meadow/", webmsg::kTabMeadow},
    {"app://tab/weblink/", webmsg::kTabWeblink},
};

// What follows the prefix and the "?" after it; empty when the link ends before.
std::string TextAfterQuestion(const std::string& link, std::string_view prefix)
{
    const std::size_t start = prefix.size() + 1;
    return link.size() > start ? link.substr(start) : std::string();
}

Action Post(std::uint32_t message)
{
    Action action;
    action.message = message;
    return action;
}

Action PostText(std::uint32_t message, std::string text)
{
    Action action = Post(message);
    action.text = std::move(text);
    return action;
}

}  // namespace

BalloonLinks::Action BalloonLinks::Act(const std::string& link)
{
    // A default Action has closes set to true and nothing else, so the balloon simply closes.
    if (link.empty()) {
        return {};
    }
    if (link.starts_with("http://")) {
        // Only page is set: a page carries no message.
        Action action;
        action.page = link;
        return action;
    }
    if (link.starts_with("app://newmsg/")) {
        Action action = Post(kMsgMemoArrived);
        // The performer reports the memo service before it posts the message.
        action.reportMemoService = true;
        return action;
    }
    if (link.starts_with(kInvitePrefix)) {
        return PostText(kMsgInvitationAccepted, TextAfterQuestion(link, kInvitePrefix));
    }
    if (link.starts_with(kFriendPrefix)) {
        return PostText(kMsgFriendAccepted, TextAfterQuestion(link, kFriendPrefix));
    }
    if (link.starts_with("app://newkiwi/")) {
        return Post(kMsgGiftArrived);
    }
    for (const ChannelLink& channel : kChannelLinks) {
        if (util::EqualsNoCase(link, channel.link)) {
            Action action = Post(WM_SKIN_BUTTON);
            // The button id travels as wParam and kFromPage as lParam, as a page's own press
            // carries them.
            action.wParam = static_cast<platform::WParam>(channel.button);
            action.lParam = kFromPage;
            action.showAllWindows = channel.viewer;
            return action;
        }
    }
    for (const TabLink& tab : kTabLinks) {
        if (link.starts_with(tab.prefix)) {
            const std::size_t question = link.find('?');
            Action action = PostText(tab.message, question == std::string::npos ? std::string()
                                                                                 : link.substr(question + 1));
            action.showAllWindows = true;
            return action;
        }
    }
    // closes set to false is the only signal that the click does nothing.
    Action stays;
    stays.closes = false;
    return stays;
}
