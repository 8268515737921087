/*
 * Implements push buttons, check boxes and radios in one class, choosing the GTK widget by kind;
 * radios are made through a shared group object. Clicks become kBnClicked commands to the parent
 * window. SetCheck works under ProgramChange, so the state changes it makes notify nobody.
 */
#include "platform/gtk/GtkControlButton.h"

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkControlRadioGroup.h"

namespace platform {

namespace {

// group is used only for radios, so it may be null for the other kinds.
GtkWidget* NewButton(ControlKind kind, const std::string& cp949, const GtkControlRadioGroup* group)
{
    const std::string label = util::Cp949::ToUtf8Lossy(cp949);
    if (kind == ControlKind::CheckBox)
        return gtk_check_button_new_with_label(label.c_str());
    if (kind == ControlKind::Radio)
        return group->NewRadio(label.c_str());
    return gtk_button_new_with_label(label.c_str());
}

}  // namespace

GtkControlButton::GtkControlButton(const Site& site, ControlKind kind, const Rect& bounds,
                                   const ControlOptions& options, std::shared_ptr<GtkControlRadioGroup> group)
    : GtkControl(site, kind, NewButton(kind, options.text, group.get())), group_(std::move(group)), text_(options.text)
{
    Connect(Widget(), "clicked", G_CALLBACK(&GtkControlButton::OnClicked), this);
    // The button is both the styled node and the focus target.
    Place(bounds, options, Widget(), Widget());
}

bool GtkControlButton::SetText(const std::string& cp949)
{
    text_ = cp949;
    gtk_button_set_label(GTK_BUTTON(Widget()), util::Cp949::ToUtf8Lossy(cp949).c_str());
    return true;
}

bool GtkControlButton::SetCheck(bool checked)
{
    // A plain button has no check state; it is no toggle button.
    if (Kind() == ControlKind::Button)
        return false;
    const ProgramChange change(*this);
    // Checking, and any change to a check box, goes straight to the widget; a radio is unchecked
    // through its group's CheckNone, and only when it is the checked one.
    if (checked || Kind() == ControlKind::CheckBox)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Widget()), checked);
    else if (GetCheck())
        group_->CheckNone();
    return true;
}

bool GtkControlButton::GetCheck() const
{
    return Kind() != ControlKind::Button && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Widget()));
}

// GTK also "clicks" the radio that a click on another one of its group unchecks; the program hears only of
// the radio the user clicked, which is the checked one.
void GtkControlButton::OnClicked(GtkButton*, gpointer self)
{
    const auto& control = *static_cast<const GtkControlButton*>(self);
    if (control.Kind() == ControlKind::Radio && !control.GetCheck())
        return;
    // Command may destroy the control, so nothing follows it.
    control.Command(kBnClicked);
}

}  // namespace platform
