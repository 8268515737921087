/*
 * Simulates dialog controls in memory. Program-side setters such as SetText and SetSelection only
 * change state, while the User* methods act as a person would and send notifications. Each kind
 * accepts only its own operations; others return false, -1 or empty. A shared alive flag, cleared
 * by the destructor, lets Notify's callers detect that a handler destroyed the control.
 */
#include "platform/headless/HeadlessControl.h"

#include "platform/headless/HeadlessMessageLoop.h"

namespace platform {
namespace {

bool IsButtonKind(ControlKind kind)
{
    return kind == ControlKind::Button || kind == ControlKind::CheckBox || kind == ControlKind::Radio;
}

// The line breaks a multi-line edit reads back, whichever the program or the user gave.
std::string WithCrLf(const std::string& text)
{
    // A lone "\r" is dropped and each "\n" becomes "\r\n", so "a\rb\nc" reads back as "ab\r\nc".
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// A lead byte starts a double-byte character in CP949.
std::size_t CharacterLength(const std::string& text, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    // A lead byte in the last position counts as one byte, so a cut-off character at the end is
    // taken alone.
    return byte >= 0x81 && byte <= 0xFE && at + 1 < text.size() ? 2 : 1;
}

}  // namespace

HeadlessControl::HeadlessControl(HeadlessMessageLoop& loop, WindowHandle parent, ControlKind kind, int id,
                                 const Rect& bounds, const ControlOptions& options, int radioGroup)
    : m_loop(loop),
      m_parent(parent),
      m_kind(kind),
      m_id(id),
      m_options(options),
      m_radioGroup(radioGroup),
      m_bounds(bounds),
      m_visible(options.visible),
      m_enabled(options.enabled),
      m_byteLimit(kind == ControlKind::Edit ? options.byteLimit : 0)
{
    // Going through SetText gives multi-line edits their "\r\n" form from the start; drop-downs
    // and list views ignore the text.
    SetText(options.text);
}

// The flag is cleared before unregistering, so a Notify further up the stack sees the control is
// gone once a handler destroys it.
HeadlessControl::~HeadlessControl()
{
    *m_alive = false;
    m_loop.UnregisterControl(*this);
}

bool HeadlessControl::SetText(const std::string& cp949)
{
    if (m_kind == ControlKind::DropDown || m_kind == ControlKind::ListView) {
        return false;
    }
    m_text = m_kind == ControlKind::Edit && m_options.multiLine ? WithCrLf(cp949) : cp949;
    return true;
}

std::string HeadlessControl::GetText() const
{
    if (m_kind == ControlKind::DropDown) {
        // A drop-down's text is its selected item, or empty when nothing is selected.
        return GetItem(m_selection);
    }
    return m_text;
}

void HeadlessControl::Focus()
{
    if (m_kind != ControlKind::Label && TakesInput()) {
        m_loop.SetFocus(*this);
    }
}

bool HeadlessControl::UserFocus()
{
    const bool newly = !HasFocus();
    Focus();
    // Only an edit that newly gains focus sends the set-focus notification; the result is false
    // only when that Command returns false.
    return !(newly && m_kind == ControlKind::Edit) || Command(kEnSetFocus);
}

bool HeadlessControl::HasFocus() const
{
    return m_loop.HasFocus(*this);
}

bool HeadlessControl::SetCheck(bool checked)
{
    if (m_kind != ControlKind::CheckBox && m_kind != ControlKind::Radio) {
        return false;
    }
    m_checked = checked;
    if (checked && m_kind == ControlKind::Radio) {
        // Checking a radio makes the loop uncheck the others; unchecking one touches no other.
        m_loop.UncheckOtherRadios(*this);
    }
    return true;
}

bool HeadlessControl::SetCaretPosition(int characters)
{
    if (m_kind != ControlKind::Edit) {
        return false;
    }
    m_caret = characters;
    return true;
}

bool HeadlessControl::SetByteLimit(std::size_t bytes)
{
    if (m_kind != ControlKind::Edit) {
        return false;
    }
    m_byteLimit = bytes;
    return true;
}

bool HeadlessControl::Clear()
{
    if (m_kind == ControlKind::DropDown) {
        m_items.clear();
    } else if (m_kind == ControlKind::ListView) {
        m_rows.clear();
        m_visibleRow = -1;
    } else {
        return false;
    }
    m_selection = -1;
    return true;
}

int HeadlessControl::GetCount() const
{
    if (m_kind == ControlKind::DropDown) {
        return static_cast<int>(m_items.size());
    }
    if (m_kind == ControlKind::ListView) {
        return static_cast<int>(m_rows.size());
    }
    return 0;
}

bool HeadlessControl::SetSelection(int index)
{
    // -1 is accepted and clears the selection; any other index must name an existing item or row.
    if ((m_kind != ControlKind::DropDown && m_kind != ControlKind::ListView) || index < -1 || index >= GetCount()) {
        return false;
    }
    m_selection = index;
    return true;
}

int HeadlessControl::AddItem(const std::string& cp949)
{
    if (m_kind != ControlKind::DropDown) {
        return -1;
    }
    m_items.push_back(cp949);
    return static_cast<int>(m_items.size()) - 1;
}

std::string HeadlessControl::GetItem(int index) const
{
    if (m_kind != ControlKind::DropDown || index < 0 || index >= static_cast<int>(m_items.size())) {
        return {};
    }
    return m_items[static_cast<std::size_t>(index)];
}

int HeadlessControl::AddColumn(const std::string& title, int width)
{
    if (m_kind != ControlKind::ListView) {
        return -1;
    }
    m_columns.push_back({title, width});
    return static_cast<int>(m_columns.size()) - 1;
}

bool HeadlessControl::SetImageList(const std::vector<ControlImage>& images)
{
    if (m_kind != ControlKind::ListView) {
        return false;
    }
    for (const ControlImage& image : images) {
        if (image.width <= 0 || image.height <= 0 ||
            image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
            return false;
        }
    }
    m_imageCount = images.size();
    return true;
}

int HeadlessControl::InsertRow(int row, const std::vector<std::string>& cells, int image)
{
    if (m_kind != ControlKind::ListView || image < -1) {
        return -1;
    }
    // A row outside the list appends: with 3 rows, InsertRow(7, ...) inserts at 3. The cells are
    // padded or cut to the column count.
    const int at = IsRow(row) ? row : static_cast<int>(m_rows.size());
    Row inserted{cells, image};
    inserted.cells.resize(m_columns.size());
    m_rows.insert(m_rows.begin() + at, std::move(inserted));
    // Keeps the selection on the same row: with selection 2 and an insert at 1, the selection
    // becomes 3.
    if (m_selection >= at) {
        ++m_selection;
    }
    return at;
}

bool HeadlessControl::SetCell(int row, int column, const std::string& cp949)
{
    if (m_kind != ControlKind::ListView || !IsRow(row) || column < 0 ||
        column >= static_cast<int>(m_columns.size())) {
        return false;
    }
    auto& cells = m_rows[static_cast<std::size_t>(row)].cells;
    // Columns may have been added after the row was made, so its cells grow to match.
    cells.resize(m_columns.size());
    cells[static_cast<std::size_t>(column)] = cp949;
    return true;
}

std::string HeadlessControl::GetCell(int row, int column) const
{
    if (m_kind != ControlKind::ListView || !IsRow(row) || column < 0) {
        return {};
    }
    const auto& cells = m_rows[static_cast<std::size_t>(row)].cells;
    return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
}

bool HeadlessControl::SetRowImage(int row, int image)
{
    if (m_kind != ControlKind::ListView || !IsRow(row) || image < -1) {
        return false;
    }
    m_rows[static_cast<std::size_t>(row)].image = image;
    return true;
}

int HeadlessControl::GetRowImage(int row) const
{
    return m_kind == ControlKind::ListView && IsRow(row) ? m_rows[static_cast<std::size_t>(row)].image : -1;
}

bool HeadlessControl::DeleteRow(int row)
{
    if (m_kind != ControlKind::ListView || !IsRow(row)) {
        return false;
    }
    m_rows.erase(m_rows.begin() + row);
    // Deleting the selected row clears the selection; a selection below it moves up by one.
    if (m_selection == row) {
        m_selection = -1;
    } else if (m_selection > row) {
        --m_selection;
    }
    return true;
}

bool HeadlessControl::EnsureVisible(int row)
{
    if (m_kind != ControlKind::ListView || !IsRow(row)) {
        return false;
    }
    m_visibleRow = row;
    return true;
}

bool HeadlessControl::UserClick()
{
    if (m_kind == ControlKind::Edit && TakesInput()) {
        // Clicking an edit focuses it, then sends the click notification; the result is false when
        // either Command returns false.
        return UserFocus() && Command(kEnClick);
    }
    if (!IsButtonKind(m_kind) || !TakesInput()) {
        return false;
    }
    Focus();
    if (m_kind == ControlKind::CheckBox) {
        // A checkbox toggles, but a radio is only ever checked, so clicking a checked radio keeps
        // it checked.
        m_checked = !m_checked;
    } else if (m_kind == ControlKind::Radio) {
        SetCheck(true);
    }
    // The click reports true whatever the notification returns.
    Command(kBnClicked);
    return true;
}

bool HeadlessControl::UserType(const std::string& cp949)
{
    if (m_kind != ControlKind::Edit || !TakesInput() || m_options.readOnly) {
        return false;
    }
    if (!UserFocus()) {
        return false;
    }
    bool allTaken = true;
    // Walks the text one character at a time, so a double-byte character is added or refused
    // whole.
    for (std::size_t at = 0; at < cp949.size();) {
        const std::size_t length = CharacterLength(cp949, at);
        std::string typed = cp949.substr(at, length);
        at += length;
        if (typed == "\r") {
            continue;
        }
        // A single-line edit takes a newline as a Return key press sent to the parent, not as
        // text.
        if (typed == "\n" && !m_options.multiLine) {
            if (!Notify(kMsgKeyDown, kKeyReturn, 0)) {
                return allTaken;
            }
            continue;
        }
        if (typed == "\n") {
            typed = "\r\n";
        }
        // A character over the limit is skipped but typing goes on: with limit 4 and text "abc", a
        // two-byte character then "x" gives "abcx" and false.
        if (m_byteLimit != 0 && m_text.size() + typed.size() > m_byteLimit) {
            allTaken = false;
            continue;
        }
        m_text += typed;
        // Each added character sends a change notification; when that returns false, typing stops
        // with what was taken so far.
        if (!Command(kEnChange)) {
            return allTaken;
        }
    }
    return allTaken;
}

bool HeadlessControl::UserChoose(int index)
{
    if (m_kind != ControlKind::DropDown || !TakesInput() || index < 0 || index >= GetCount()) {
        return false;
    }
    Focus();
    // Choosing the item that is already selected only focuses, with no selection-change
    // notification.
    if (index != m_selection) {
        m_selection = index;
        Command(kCbnSelChange);
    }
    return true;
}

bool HeadlessControl::UserSelectRow(int row, bool doubleClick)
{
    if (m_kind != ControlKind::ListView || !TakesInput() || !IsRow(row)) {
        return false;
    }
    Focus();
    if (row != m_selection) {
        m_selection = row;
        // When the item-changed notification returns false, no click follows, and the call still
        // reports true.
        if (!ListNotify(kLvnItemChanged)) {
            return true;
        }
    }
    // The double-click notification follows only a click notification that returned true.
    if (ListNotify(kNmClick) && doubleClick) {
        ListNotify(kNmDblClk);
    }
    return true;
}

bool HeadlessControl::Notify(std::uint32_t msg, WParam wParam, LParam lParam)
{
    // The local copy of the flag outlives the control if the parent's handler destroys it; false
    // then tells the caller to touch no member.
    const std::shared_ptr<bool> alive = m_alive;
    m_loop.Deliver(m_parent, msg, wParam, lParam);
    return *alive;
}

}  // namespace platform
