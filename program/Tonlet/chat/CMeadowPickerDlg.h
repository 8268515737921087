#pragma once

#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/skin/CSkinDialog.h"

// The chat window's two small pickers, run modally at the pointer: the emoticons (0 to 11, or none) and the sixteen
// colour names of the chat pages.
class CMeadowPickerDlg : public CSkinDialog {
public:
    enum class Kind { Emoticon, Colour };
    static constexpr int kEmoticonWindow = 59;
    static constexpr int kColourWindow = 60;
    static constexpr int kNoEmoticon = -1;
    // What Pick answers when the listener closed the picker without a choice.
    static constexpr int kCancelled = -2;
    static constexpr int kColourCount = 16;

    explicit CMeadowPickerDlg(Kind kind) : m_kind(kind) {}

    // The emoticon's index (kNoEmoticon for "none") or the colour's index into ColourName, or kCancelled.
    int Pick(platform::WindowHandle owner);
    static const char* ColourName(int index);
    // The picker's bottom-left corner at the pointer, moved left to end at the work area's right edge and down to
    // start on the screen.
    static platform::Rect PlaceAtPointer(platform::Rect bounds, platform::Point pointer, const platform::Rect& work);

protected:
    platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    int ChoiceOf(int element) const;

    Kind m_kind;
};
