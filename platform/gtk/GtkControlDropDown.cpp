/*
 * Keeps items_ in step with a text-only combo box. AddItem sends the UTF-8 form to the widget and
 * stores the program's CP949 bytes in items_, so GetItem and GetText return those bytes unchanged.
 * Selection indexes are read from and written to the widget itself. Clear and SetSelection make
 * their changes inside a ProgramChange scope, and a change reported by the widget reaches Command
 * as kCbnSelChange.
 */
#include "platform/gtk/GtkControlDropDown.h"

#include "Lib/util/Cp949.h"

namespace platform {

GtkControlDropDown::GtkControlDropDown(const Site& site, const Rect& bounds, const ControlOptions& options)
    : GtkControl(site, ControlKind::DropDown, gtk_combo_box_text_new())
{
    Connect(Widget(), "changed", G_CALLBACK(&GtkControlDropDown::OnChanged), this);
    Place(bounds, options, Widget(), Widget());
}

bool GtkControlDropDown::Clear()
{
    const ProgramChange change(*this);
    gtk_combo_box_text_remove_all(Combo());
    items_.clear();
    return true;
}

bool GtkControlDropDown::SetSelection(int index)
{
    // -1 is let through and, passed to gtk_combo_box_set_active, selects nothing; with three
    // items, 3 is refused.
    if (index < -1 || index >= GetCount())
        return false;
    const ProgramChange change(*this);
    gtk_combo_box_set_active(GTK_COMBO_BOX(Widget()), index);
    return true;
}

int GtkControlDropDown::GetSelection() const
{
    return gtk_combo_box_get_active(GTK_COMBO_BOX(Widget()));
}

int GtkControlDropDown::AddItem(const std::string& cp949)
{
    gtk_combo_box_text_append_text(Combo(), util::Cp949::ToUtf8Lossy(cp949).c_str());
    items_.push_back(cp949);
    // The new item is last: with two items already, it gets index 2.
    return GetCount() - 1;
}

std::string GtkControlDropDown::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? items_[static_cast<std::size_t>(index)] : std::string();
}

void GtkControlDropDown::OnChanged(GtkComboBox*, gpointer self)
{
    static_cast<const GtkControlDropDown*>(self)->Command(kCbnSelChange);
}

}  // namespace platform
