#pragma once

#include <cstdint>

namespace platform {

using WindowHandle = std::uint32_t;  // 0 is "no window"
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Messages that the window layer itself delivers. They keep the numbers of the system the program was
// designed for, so every message of the program lives in one number space.
inline constexpr std::uint32_t kMsgClose = 0x0010;        // the window manager asks the window to close
// The listener restored the minimised window (from the task bar); the program's own raising does not send it.
inline constexpr std::uint32_t kMsgRestored = 0x0112;
inline constexpr std::uint32_t kMsgNotify = 0x004E;       // from a list view: wParam control id, lParam kNm*/kLvn*
inline constexpr std::uint32_t kMsgKeyDown = 0x0100;      // wParam: key code (kKey* below)
inline constexpr std::uint32_t kMsgCommand = 0x0111;      // wParam: command number, or MakeCommand() from a control
inline constexpr std::uint32_t kMsgTimer = 0x0113;        // wParam: timer id
inline constexpr std::uint32_t kMsgMouseMove = 0x0200;    // lParam: MakePoint(x, y) in window coordinates
inline constexpr std::uint32_t kMsgLButtonDown = 0x0201;
inline constexpr std::uint32_t kMsgLButtonUp = 0x0202;
inline constexpr std::uint32_t kMsgLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kMsgRButtonDown = 0x0204;
inline constexpr std::uint32_t kMsgRButtonUp = 0x0205;
inline constexpr std::uint32_t kMsgMouseLeave = 0x02A3;

inline constexpr WParam kKeyEscape = 0x1B;
inline constexpr WParam kKeyReturn = 0x0D;

// What a control tells its window, in the high word of kMsgCommand's wParam.
inline constexpr std::uint16_t kBnClicked = 0;       // button, check box, radio
inline constexpr std::uint16_t kCbnSelChange = 1;    // drop-down
inline constexpr std::uint16_t kEnSetFocus = 0x0100;  // edit: it took the keyboard focus
inline constexpr std::uint16_t kEnChange = 0x0300;   // edit
inline constexpr std::uint16_t kEnClick = 0x0700;    // edit: the user clicked into it (after kEnSetFocus)
// What a list view tells its window, in kMsgNotify's lParam.
inline constexpr LParam kNmClick = -2;
inline constexpr LParam kNmDblClk = -3;
inline constexpr LParam kLvnItemChanged = -101;

constexpr WParam MakeCommand(std::uint16_t code, int controlId)
{
    return (static_cast<WParam>(code) << 16) | (static_cast<WParam>(controlId) & 0xFFFF);
}

constexpr std::uint16_t CommandCode(WParam w)
{
    return static_cast<std::uint16_t>((w >> 16) & 0xFFFF);
}

constexpr int CommandId(WParam w)
{
    return static_cast<int>(w & 0xFFFF);
}

constexpr LParam MakePoint(int x, int y)
{
    return static_cast<LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}

constexpr int PointX(LParam l)
{
    return static_cast<std::int16_t>(static_cast<std::uint32_t>(l) & 0xFFFF);
}

constexpr int PointY(LParam l)
{
    return static_cast<std::int16_t>((static_cast<std::uint32_t>(l) >> 16) & 0xFFFF);
}

}  // namespace platform
