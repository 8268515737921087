#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/Control.h"

namespace platform {

class GtkLoopCore;

// What every GTK control shares: its widget on the window's control layer, geometry, visibility, style, focus
// and the way to its window's handler. The calls of the other kinds fail here; each kind overrides its own.
class GtkControl : public Control {
public:
    // Where a new control goes.
    struct Site {
        GtkLoopCore& core;
        GtkFixed* layer;
        WindowHandle parent;
        int id;
    };

    ~GtkControl() override;
    GtkControl(const GtkControl&) = delete;
    GtkControl& operator=(const GtkControl&) = delete;

    ControlKind Kind() const override { return kind_; }
    int Id() const override { return id_; }
    WindowHandle Parent() const override { return parent_; }

    void Show(bool visible) override;
    bool IsVisible() const override;
    void Enable(bool enabled) override;
    bool IsEnabled() const override;
    void SetBounds(const Rect& bounds) override;
    Rect Bounds() const override { return bounds_; }
    bool SetText(const std::string&) override { return false; }
    std::string GetText() const override { return {}; }
    void SetFont(const ControlFont& font) override;
    void SetTextColour(Colour colour) override;
    void SetBackgroundColour(std::optional<Colour> colour) override;
    void Focus() override;
    bool HasFocus() const override;

    bool SetCheck(bool) override { return false; }
    bool GetCheck() const override { return false; }
    bool SetByteLimit(std::size_t) override { return false; }
    bool SetCaretPosition(int) override { return false; }
    bool Clear() override { return false; }
    int GetCount() const override { return 0; }
    bool SetSelection(int) override { return false; }
    int GetSelection() const override { return -1; }
    int AddItem(const std::string&) override { return -1; }
    std::string GetItem(int) const override { return {}; }
    int AddColumn(const std::string&, int) override { return -1; }
    bool SetImageList(const std::vector<ControlImage>&) override { return false; }
    int InsertRow(int, const std::vector<std::string>&, int) override { return -1; }
    bool SetCell(int, int, const std::string&) override { return false; }
    std::string GetCell(int, int) const override { return {}; }
    bool SetRowImage(int, int) override { return false; }
    int GetRowImage(int) const override { return -1; }
    bool DeleteRow(int) override { return false; }
    bool EnsureVisible(int) override { return false; }

    // The widget on the control layer.
    GtkWidget* Widget() const { return widget_; }

protected:
    // Marks what the program changes itself: the signals it raises are not the user's and notify nobody.
    class ProgramChange {
    public:
        explicit ProgramChange(GtkControl& control) : control_(control), outer_(control.programChange_)
        {
            control_.programChange_ = true;
        }
        ~ProgramChange() { control_.programChange_ = outer_; }
        ProgramChange(const ProgramChange&) = delete;
        ProgramChange& operator=(const ProgramChange&) = delete;

    private:
        GtkControl& control_;
        bool outer_;
    };

    // Takes the floating widget that goes on the layer.
    GtkControl(const Site& site, ControlKind kind, GtkWidget* widget);

    // Ends the construction of a kind: styles the widget tree with `styled` as the node that carries font and
    // colours, puts the widget at its place and gives the focus to `focus` when asked.
    void Place(const Rect& bounds, const ControlOptions& options, GtkWidget* styled, GtkWidget* focus);
    // Keeps the object alive until the control dies, whatever becomes of the window's widgets.
    void Hold(gpointer object);
    // A handler that is disconnected before the control's widgets go; `instance` is held.
    void Connect(gpointer instance, const char* signal, GCallback callback, gpointer data, bool after = false);

    static gfloat XAlignOf(TextAlign align);
    static GtkJustification JustificationOf(TextAlign align);

    bool IsProgramChange() const { return programChange_; }
    // Notifications; the window's handler may destroy the control, so callers touch nothing after them.
    void Command(std::uint16_t code) const;
    void Notify(LParam code) const;
    void ReturnKey() const;

private:
    void Restyle();

    GtkLoopCore& core_;
    const WindowHandle parent_;
    const int id_;
    const ControlKind kind_;
    GtkWidget* widget_;
    GtkWidget* focus_ = nullptr;
    GtkCssProvider* css_;
    std::vector<gpointer> held_;
    std::vector<std::pair<gpointer, gulong>> handlers_;
    Rect bounds_;
    bool programChange_ = false;
    ControlFont font_;
    std::optional<Colour> textColour_;
    std::optional<Colour> backgroundColour_;
};

}  // namespace platform
