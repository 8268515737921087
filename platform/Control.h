#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace platform {

enum class ControlKind { Button, CheckBox, Radio, Edit, DropDown, ListView, Label };

enum class TextAlign { Left, Center, Right };

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Colour&) const = default;
};

struct ControlFont {
    std::string face;   // CP949; empty keeps the desktop's face
    int pixelSize = 0;  // 0 keeps the desktop's size
    bool bold = false;

    bool operator==(const ControlFont&) const = default;
};

// A list view's row icon: width × height pixels, row by row, each 0xAARRGGBB with straight alpha.
struct ControlImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct ControlOptions {
    std::string text;  // CP949: the caption of a button or label, the first text of an edit
    bool visible = true;
    bool enabled = true;
    bool groupStart = false;  // radio: begins a new group instead of joining the radio created before it
    bool multiLine = false;   // edit
    bool readOnly = false;    // edit
    bool password = false;    // edit, single line only
    std::size_t byteLimit = 0;          // edit: the CP949 bytes a user may enter; 0 for no limit
    TextAlign align = TextAlign::Left;  // edit and label
};

// A standard control on a window, at a rectangle of the window's client area, over what the window paints.
//
// What the user does reaches the window's handler at once, with the numbers of the system the program was
// written for: kMsgCommand with MakeCommand(kBnClicked, id) for a click on a button, check box or radio (after
// the check changed), kEnChange for every change the user makes to an edit, kEnSetFocus when an edit takes
// the focus and kEnClick for every click into it, kCbnSelChange when the user picks another item of a drop-down; kMsgNotify with the id in wParam and kLvnItemChanged, kNmClick or kNmDblClk in
// lParam from a list view; and Return in a single-line edit comes as kMsgKeyDown with kKeyReturn. What the
// program changes itself notifies nobody, so a handler may set texts, checks and selections freely.
//
// Texts are CP949. A multi-line edit reads its line breaks as "\r\n" and takes "\n" or "\r\n". Calls that
// belong to another kind change nothing and report failure. Ids are 16-bit, as the messages carry them.
// Controls belong to the user-interface thread and must be destroyed before the loop that made them; once
// their window is destroyed they may only be destroyed.
class Control {
public:
    virtual ~Control() = default;

    virtual ControlKind Kind() const = 0;
    virtual int Id() const = 0;
    virtual WindowHandle Parent() const = 0;

    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Enable(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    // In the window's client coordinates; the control gets exactly this size.
    virtual void SetBounds(const Rect& bounds) = 0;
    virtual Rect Bounds() const = 0;
    // The caption of a button or label, the text of an edit (a byte limit binds the user only). A drop-down
    // reads as its selected item and takes no text; a list view has none.
    virtual bool SetText(const std::string& cp949) = 0;
    virtual std::string GetText() const = 0;
    virtual void SetFont(const ControlFont& font) = 0;
    virtual void SetTextColour(Colour colour) = 0;
    // Empty: the control lets the window's painting show through where the theme allows.
    virtual void SetBackgroundColour(std::optional<Colour> colour) = 0;
    // Labels never take the focus.
    virtual void Focus() = 0;
    virtual bool HasFocus() const = 0;

    // Check box and radio. Checking a radio unchecks the others of its group.
    virtual bool SetCheck(bool checked) = 0;
    virtual bool GetCheck() const = 0;

    // Edit: the CP949 bytes a user may enter, 0 for no limit. A character that would pass it is refused whole.
    virtual bool SetByteLimit(std::size_t bytes) = 0;
    // Edit: puts the caret before the character at that index (at the end when there are fewer).
    virtual bool SetCaretPosition(int characters) = 0;

    // Drop-down items and list view rows, counted from 0; -1 selects nothing.
    virtual bool Clear() = 0;
    virtual int GetCount() const = 0;
    virtual bool SetSelection(int index) = 0;
    virtual int GetSelection() const = 0;

    // Drop-down. AddItem answers the new item's index, -1 on failure.
    virtual int AddItem(const std::string& cp949) = 0;
    virtual std::string GetItem(int index) const = 0;

    // List view, in report style with single selection. AddColumn answers the new column's index and
    // InsertRow the new row's (a row outside 0..count appends), -1 on failure. Cells past the columns are
    // dropped. A row's image is an index into the image list, -1 for none.
    virtual int AddColumn(const std::string& title, int width) = 0;
    virtual bool SetImageList(const std::vector<ControlImage>& images) = 0;
    virtual int InsertRow(int row, const std::vector<std::string>& cells, int image) = 0;
    virtual bool SetCell(int row, int column, const std::string& cp949) = 0;
    virtual std::string GetCell(int row, int column) const = 0;
    virtual bool SetRowImage(int row, int image) = 0;
    virtual int GetRowImage(int row) const = 0;
    virtual bool DeleteRow(int row) = 0;
    virtual bool EnsureVisible(int row) = 0;
};

}  // namespace platform
