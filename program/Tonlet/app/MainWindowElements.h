#pragma once

#include <cstdint>

#include "platform/Platform.h"
#include "program/Tonlet/app/CTonletDlg.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/skin/SkinManager.h"

// The skin elements, constants and small helpers that the main window's source files share.
namespace mainwindow {

// Skin elements of the main window's layouts.
enum Element {
    kSkin = 5001,
    kPlay = 5002,
    kStop = 5003,
    kMuteOn = 5004,
    kMuteOff = 5005,
    kLarkFm = 5008,
    kPulseFm = 5009,
    kMiniButton = 5010,
    kHidden = 5011,
    kTextSearch = 5017,
    kSearch = 5018,
    kHelp = 5019,
    kVolume = 5021,
    kStory = 5023,
    kSongList = 5024,
    kLink1 = 5025,
    kLink3 = 5027,
    kCloseContent = 5028,
    kOpenContent = 5029,
    kMarquee = 5030,
    kMarqueeBackground = 5055,
    kTimePlay = 5031,
    kRecord = 5032,
    kLarkFmTv = 5033,
    kPulseFmTv = 5034,
    kObkTv = 5035,
    kSmallSkin = 5036,
    kOpenBoard = 5037,
    kCloseBoard = 5038,
    kTabSkin = 5040,
    kTabBoard = 5041,
    kTabVoice = 5042,
    kViewRadio = 5043,
    kTitleText = 5044,
    kTabMenuDown = 5046,
    kTabMenuUp = 5047,
    kViewTv = 5048,
    kTransparency = 5051,
    kTitleText2 = 5056,
    kTitleTextColour = 5057,
    kTabMy = 5059,
    kTabMemo = 5060,
    kTabGift = 5061,
    kTimePlayLive = 5065,
    kBufferingElement = 5058,
    kZizaredeTv = 5066,
    kMiniSkin = 5221,
    kMiniPlay = 5222,
    kMiniStop = 5223,
    kMiniMuteOn = 5224,
    kMiniMuteOff = 5225,
    kMiniLarkFm = 5228,
    kMiniPulseFm = 5229,
    kMiniObkTv = 5232,
    kMiniDefault = 5233,
    kMiniHidden = 5234,
    kMiniHelp = 5235,
    kMiniBuffering = 5239,
    kMiniVolume = 5236,
    kMvSkin = 5281,
    kMvWeb = 5283,
    kMvLarkFm = 5284,
    kMvPulseFm = 5285,
    kMvObkTv = 5286,
    kMvLarkFmTv = 5287,
    kMvPulseFmTv = 5288,
    kTabMenuFirst = 5501,
    kTabMenuLast = 5530,
};

constexpr int kGroup = 11;
constexpr int kBufferingId = 1100;
constexpr int kMiniGroup = 12;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr int kOpaque = 255;
// Title links make their button carry these values, so a click knows there is a link behind it.
constexpr int kTitleLinkValue = 101;
constexpr int kSecondLinkValue = 102;
constexpr platform::LParam kHideWritingControls = 222;

constexpr const char* kLarkFm_ = "LarkFM";
constexpr const char* kPulseFm_ = "PulseFM";
constexpr const char* kObkTv_ = "OBKTV";
constexpr const char* kZizarede = "ZIZArede";
constexpr const char* kNoLink = "app://none";
constexpr const char* kDefaultTabLink = "app://tab/meadow/?tabid=ID_T_Menu03&";
constexpr const char* kBrowserTarget = "OBKVelomira";
constexpr const char* kNewBrowser = "_BLANK";

// The programme-wide random of the main window: 0 .. n - 1, or floor for a draw of 0 or when n is at most 1.
inline std::uint32_t Random(std::uint32_t n, std::uint32_t floor = 0)
{
    if (n <= 1) {
        return floor;
    }
    const std::uint32_t draw = g_platform->random->Next(n);
    return draw == 0 ? floor : draw;
}

inline platform::MessageLoop& Loop()
{
    return *g_platform->loop;
}

inline bool IsFullKind(int kind)
{
    return kind == CTonletDlg::kFull || kind == CTonletDlg::kFullTabs;
}

inline const char* WinKindOf(int kind)
{
    switch (kind) {
    case CTonletDlg::kSmall:
        return "smallmain";
    case CTonletDlg::kMini:
        return "mini";
    case CTonletDlg::kMiniViewer:
        return "miniviewer";
    default:
        return "full";
    }
}

// A colour the skin gives by an element's rectangle: red the left, green the top, blue the width, one byte each.
inline std::uint32_t ColourOfElement(int element)
{
    platform::Rect rect;
    if (!g_skinManager.GetElementRect(element, rect, 0)) {
        return 0;
    }
    return (static_cast<std::uint32_t>(rect.x & 0xFF) << 16) | (static_cast<std::uint32_t>(rect.y & 0xFF) << 8) |
           static_cast<std::uint32_t>(rect.width & 0xFF);
}

}  // namespace mainwindow
