#pragma once

#include <cstdint>

// The messages of the browser views and the windows that hold them.
namespace webmsg {

inline constexpr std::uint32_t kUnused8083 = 0x8083;    // passed up by web panels; nothing sends it
inline constexpr std::uint32_t kNavigated = 0x8085;     // wParam 1: a page was committed
inline constexpr std::uint32_t kUnused8087 = 0x8087;    // passed up by web panels; nothing sends it
inline constexpr std::uint32_t kTitleChecked = 0x8089;  // wParam 1: the page finished without "OBK" in its title
inline constexpr std::uint32_t kDocumentDone = 0x808B;  // wParam 1: a page finished loading
inline constexpr std::uint32_t kHighlightTab = 0x808D;  // wParam: the tab menu item to mark

inline constexpr std::uint32_t kTabUpEnabled = 0x8096;
inline constexpr std::uint32_t kTabUpDisabled = 0x8097;
inline constexpr std::uint32_t kTabDownEnabled = 0x8098;
inline constexpr std::uint32_t kTabDownDisabled = 0x8099;

inline constexpr std::uint32_t kOk = 0x809A;  // wParam 1: the page asked for a reload of its opener
inline constexpr std::uint32_t kPopup = 0x809C;
inline constexpr std::uint32_t kMemoRead = 0x80A1;
inline constexpr std::uint32_t kMemoSentRead = 0x80A7;
inline constexpr std::uint32_t kFriendDelete = 0x80B1;
inline constexpr std::uint32_t kFriendSearch = 0x80B2;
inline constexpr std::uint32_t kFriendSelect = 0x80B3;
inline constexpr std::uint32_t kGiftExchange = 0x80BE;
inline constexpr std::uint32_t kPlayStart = 0x807C;
inline constexpr std::uint32_t kPlayStop = 0x8082;

inline constexpr std::uint32_t kViewerLarkFm = 0x8091;
inline constexpr std::uint32_t kViewerPulseFm = 0x8092;
inline constexpr std::uint32_t kAudioOnDemand = 0x8094;
inline constexpr std::uint32_t kVideoOnDemand = 0x8095;

inline constexpr std::uint32_t kTabMutable = 0x8104;
inline constexpr std::uint32_t kTabMeadow = 0x8105;
inline constexpr std::uint32_t kTabWeblink = 0x8106;

// The main window's elements that the side panel presses.
inline constexpr int kMainLarkFmTv = 5033;
inline constexpr int kMainPulseFmTv = 5034;
inline constexpr int kMainCloseContent = 5028;
// What a viewer button press from a page says in its lParam.
inline constexpr int kFromPage = 222;

}  // namespace webmsg
