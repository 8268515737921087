#pragma once

#include <gtk/gtk.h>

namespace platform {

// The layer that holds a window's controls over its drawing area, as an overlay child. Each control gets
// exactly its size request at its position, and the layer takes the pointer only where a control other than
// a label lies, so the rest of the window still reaches the drawing area.
class GtkControlLayer {
public:
    // A floating GtkFixed.
    static GtkWidget* New();

private:
    static void OnAllocated(GtkWidget* layer, GdkRectangle* allocation, gpointer);
    static void OnRealized(GtkWidget* layer, gpointer);
    static void OnChildAdded(GtkContainer* layer, GtkWidget* child, gpointer);
    static void OnChildChanged(GtkWidget* layer);
    static void ShapeInput(GtkWidget* layer);
};

}  // namespace platform
