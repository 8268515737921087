#pragma once

#include <gtk/gtk.h>

#include "platform/gtk/GtkWidgetOwner.h"

namespace platform {

// The radios of one group. GTK keeps one radio of a group checked at all times, while the program's radios
// may all be unchecked; the group holds a radio that is never shown and is checked when no other is.
class GtkControlRadioGroup {
public:
    GtkControlRadioGroup();

    GtkControlRadioGroup(const GtkControlRadioGroup&) = delete;
    GtkControlRadioGroup& operator=(const GtkControlRadioGroup&) = delete;

    // A new unchecked radio of the group; floating.
    GtkWidget* NewRadio(const char* utf8Label) const;
    // Unchecks every shown radio of the group.
    void CheckNone() const;

private:
    GtkWidgetOwner none_;
};

}  // namespace platform
