/*
 * Each radio from NewRadio joins the group of the hidden none_ radio, so CheckNone, by checking
 * none_, unchecks all of them.
 */
#include "platform/gtk/GtkControlRadioGroup.h"

namespace platform {

GtkControlRadioGroup::GtkControlRadioGroup() : none_(gtk_radio_button_new(nullptr)) {}

GtkWidget* GtkControlRadioGroup::NewRadio(const char* utf8Label) const
{
    return gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(none_.Get()), utf8Label);
}

void GtkControlRadioGroup::CheckNone() const
{
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none_.Get()), TRUE);
}

}  // namespace platform
