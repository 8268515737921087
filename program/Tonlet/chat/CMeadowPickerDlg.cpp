/*
 * Runs a modal picker for either a font colour or an emoticon. Pick builds the skinned window for
 * the kind, places it at the pointer and returns the value DoModal ends with. OnDialogMessage maps
 * each pressed element to a choice through ChoiceOf. It ends the dialog on a choice, on a close
 * element or on Escape.
 */
#include "program/Tonlet/chat/CMeadowPickerDlg.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinMessages.h"

namespace {

constexpr std::uint32_t kColourKey = 0x00FF00;
constexpr int kEmoticonClose = 5752;
constexpr int kFirstEmoticon = 5753;
constexpr int kEmoticonDelete = 5765;
constexpr int kFirstColour = 5772;
constexpr int kColourClose = 5789;
constexpr int kEmoticonCount = 12;

// In the order of the picker's elements.
constexpr const char* kColourNames[CMeadowPickerDlg::kColourCount] = {
    "black", "maroon", "blue",   "teal",  "red",   "green", "fuchsia", "gray",
    "lime",  "olive",  "aqua",   "silver", "yellow", "navy", "purple",  "white",
};

}  // namespace

// Index i is the name for element kFirstColour + i; for example, 5776 is index 4, "red". An
// out-of-range index gives an empty name.
const char* CMeadowPickerDlg::ColourName(int index)
{
    return index >= 0 && index < kColourCount ? kColourNames[index] : "";
}

// Puts the bottom-left corner at the pointer and pulls the window left if it would cross the work
// area's right edge. Its top goes to 0 when negative; for example, height 100 at pointer y 60
// gives -40, which becomes 0.
platform::Rect CMeadowPickerDlg::PlaceAtPointer(platform::Rect bounds, platform::Point pointer,
                                                const platform::Rect& work)
{
    bounds.x = pointer.x;
    bounds.y = pointer.y - bounds.height;
    if (bounds.x + bounds.width > work.x + work.width) {
        bounds.x = work.x + work.width - bounds.width;
    }
    if (bounds.y < 0) {
        bounds.y = 0;
    }
    return bounds;
}

int CMeadowPickerDlg::Pick(platform::WindowHandle owner)
{
    platform::WindowOptions options;
    options.parent = owner;
    options.showInTaskbar = false;
    const int window = m_kind == Kind::Emoticon ? kEmoticonWindow : kColourWindow;
    // A window that cannot be created or skinned counts as a cancel.
    if (!Create(options) || !ApplySkin(g_settings.m_selectedSkinId, window, kDefaultGroup, kColourKey)) {
        return kCancelled;
    }
    SetHandCursor(true);
    GetWindow()->SetBounds(
        PlaceAtPointer(GetWindow()->Bounds(), g_platform->loop->CursorPosition(), g_platform->loop->WorkArea()));
    return DoModal();
}

int CMeadowPickerDlg::ChoiceOf(int element) const
{
    if (m_kind == Kind::Emoticon) {
        if (element >= kFirstEmoticon && element < kFirstEmoticon + kEmoticonCount) {
            return element - kFirstEmoticon;
        }
        // In the emoticon picker, the delete element gives kNoEmoticon; any other element,
        // including close, gives kCancelled.
        return element == kEmoticonDelete ? kNoEmoticon : kCancelled;
    }
    if (element >= kFirstColour && element < kFirstColour + kColourCount) {
        return element - kFirstColour;
    }
    return kCancelled;
}

platform::LResult CMeadowPickerDlg::OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam)
{
    if (msg == WM_SKIN_BUTTON) {
        const int element = static_cast<int>(wParam);
        const int choice = ChoiceOf(element);
        // Elements that are neither a choice nor a close element leave the picker open.
        if (choice != kCancelled || element == kEmoticonClose || element == kColourClose) {
            EndDialog(choice);
        }
    } else if (msg == platform::kMsgKeyDown && wParam == platform::kKeyEscape) {
        EndDialog(kCancelled);
    }
    return 0;
}
