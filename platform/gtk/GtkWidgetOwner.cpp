/*
 * Sinks the widget's floating reference when it is taken, and on destruction destroys the widget
 * before dropping that reference.
 */
#include "platform/gtk/GtkWidgetOwner.h"

namespace platform {

GtkWidgetOwner::GtkWidgetOwner(GtkWidget* widget) : widget_(widget)
{
    g_object_ref_sink(widget_);
}

GtkWidgetOwner::~GtkWidgetOwner()
{
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
}

}  // namespace platform
