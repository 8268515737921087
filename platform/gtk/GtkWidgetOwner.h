#pragma once

#include <gtk/gtk.h>

namespace platform {

// Holds a toplevel widget for as long as the owner lives. GTK drops its own reference when a toplevel is
// destroyed, which can happen early (a dialog dies with its parent), so the owner keeps one of its own and
// the pointer stays valid until the owner goes away.
class GtkWidgetOwner {
public:
    explicit GtkWidgetOwner(GtkWidget* widget);
    ~GtkWidgetOwner();

    GtkWidgetOwner(const GtkWidgetOwner&) = delete;
    GtkWidgetOwner& operator=(const GtkWidgetOwner&) = delete;

    GtkWidget* Get() const { return widget_; }

private:
    GtkWidget* widget_;
};

}  // namespace platform
