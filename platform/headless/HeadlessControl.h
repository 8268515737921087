#pragma once

#include <memory>

#include "platform/Control.h"

namespace platform {

class HeadlessMessageLoop;

// A control of the headless loop: it keeps what the program sets, so tests can read it back, and acts on what
// a test does as a user (through the loop's Click, Type, Choose and SelectRow), notifying its window as the
// real controls do.
class HeadlessControl : public Control {
public:
    struct Column {
        std::string title;
        int width = 0;
        bool operator==(const Column&) const = default;
    };

    HeadlessControl(HeadlessMessageLoop& loop, WindowHandle parent, ControlKind kind, int id, const Rect& bounds,
                    const ControlOptions& options, int radioGroup);
    ~HeadlessControl() override;
    HeadlessControl(const HeadlessControl&) = delete;
    HeadlessControl& operator=(const HeadlessControl&) = delete;

    ControlKind Kind() const override { return m_kind; }
    int Id() const override { return m_id; }
    WindowHandle Parent() const override { return m_parent; }
    void Show(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void Enable(bool enabled) override { m_enabled = enabled; }
    bool IsEnabled() const override { return m_enabled; }
    void SetBounds(const Rect& bounds) override { m_bounds = bounds; }
    Rect Bounds() const override { return m_bounds; }
    bool SetText(const std::string& cp949) override;
    std::string GetText() const override;
    void SetFont(const ControlFont& font) override { m_font = font; }
    void SetTextColour(Colour colour) override { m_textColour = colour; }
    void SetBackgroundColour(std::optional<Colour> colour) override { m_backgroundColour = colour; }
    void Focus() override;
    bool HasFocus() const override;

    bool SetCheck(bool checked) override;
    bool GetCheck() const override { return m_checked; }
    bool SetByteLimit(std::size_t bytes) override;
    bool SetCaretPosition(int characters) override;

    bool Clear() override;
    int GetCount() const override;
    bool SetSelection(int index) override;
    int GetSelection() const override { return m_selection; }

    int AddItem(const std::string& cp949) override;
    std::string GetItem(int index) const override;

    int AddColumn(const std::string& title, int width) override;
    bool SetImageList(const std::vector<ControlImage>& images) override;
    int InsertRow(int row, const std::vector<std::string>& cells, int image) override;
    bool SetCell(int row, int column, const std::string& cp949) override;
    std::string GetCell(int row, int column) const override;
    bool SetRowImage(int row, int image) override;
    int GetRowImage(int row) const override;
    bool DeleteRow(int row) override;
    bool EnsureVisible(int row) override;

    // What a test reads back.
    const ControlOptions& Options() const { return m_options; }
    const ControlFont& Font() const { return m_font; }
    std::optional<Colour> TextColour() const { return m_textColour; }
    std::optional<Colour> BackgroundColour() const { return m_backgroundColour; }
    std::size_t ByteLimit() const { return m_byteLimit; }
    int CaretPosition() const { return m_caret; }
    const std::vector<Column>& Columns() const { return m_columns; }
    std::size_t ImageCount() const { return m_imageCount; }
    // The row EnsureVisible last brought into view, -1 before.
    int VisibleRow() const { return m_visibleRow; }
    int RadioGroup() const { return m_radioGroup; }

private:
    friend class HeadlessMessageLoop;

    struct Row {
        std::vector<std::string> cells;
        int image = -1;
    };

    // What a user does; false when the control would not take it. The window may destroy the control while
    // it is being notified, so nothing touches it after a notification that reports it gone.
    bool UserClick();
    bool UserType(const std::string& cp949);
    bool UserChoose(int index);
    bool UserSelectRow(int row, bool doubleClick);

    bool TakesInput() const { return m_visible && m_enabled; }
    bool IsRow(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }
    // False when the window destroyed the control meanwhile.
    bool Notify(std::uint32_t msg, WParam wParam, LParam lParam);
    // The user put the focus here; false when the control did not survive its notification.
    bool UserFocus();
    bool Command(std::uint16_t code) { return Notify(kMsgCommand, MakeCommand(code, m_id), 0); }
    bool ListNotify(LParam code) { return Notify(kMsgNotify, static_cast<WParam>(m_id), code); }

    HeadlessMessageLoop& m_loop;
    const WindowHandle m_parent;
    const ControlKind m_kind;
    const int m_id;
    const ControlOptions m_options;
    const int m_radioGroup;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    Rect m_bounds;
    bool m_visible;
    bool m_enabled;
    std::string m_text;
    ControlFont m_font;
    std::optional<Colour> m_textColour;
    std::optional<Colour> m_backgroundColour;
    bool m_checked = false;
    std::size_t m_byteLimit;
    int m_caret = 0;
    std::vector<std::string> m_items;
    int m_selection = -1;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    std::size_t m_imageCount = 0;
    int m_visibleRow = -1;
};

}  // namespace platform
