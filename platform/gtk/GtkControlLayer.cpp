#include "platform/gtk/GtkControlLayer.h"

#include <memory>

namespace platform {

GtkWidget* GtkControlLayer::New()
{
    GtkWidget* layer = gtk_fixed_new();
    g_signal_connect_after(layer, "size-allocate", G_CALLBACK(&GtkControlLayer::OnAllocated), nullptr);
    g_signal_connect_after(layer, "realize", G_CALLBACK(&GtkControlLayer::OnRealized), nullptr);
    g_signal_connect(layer, "add", G_CALLBACK(&GtkControlLayer::OnChildAdded), nullptr);
    return layer;
}

// GtkFixed grows a child to its minimum size; skinned dialogs need each control at exactly its rectangle.
void GtkControlLayer::OnAllocated(GtkWidget* layer, GdkRectangle* allocation, gpointer)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(layer));
    for (GList* item = children; item != nullptr; item = item->next) {
        GtkWidget* child = GTK_WIDGET(item->data);
        gint width = 0;
        gint height = 0;
        gtk_widget_get_size_request(child, &width, &height);
        if (!gtk_widget_get_visible(child) || width <= 0 || height <= 0)
            continue;
        gint x = 0;
        gint y = 0;
        gtk_container_child_get(GTK_CONTAINER(layer), child, "x", &x, "y", &y, nullptr);
        GtkAllocation exact{x, y, width, height};
        if (!gtk_widget_get_has_window(layer)) {
            exact.x += allocation->x;
            exact.y += allocation->y;
        }
        gtk_widget_size_allocate(child, &exact);
    }
    g_list_free(children);
    ShapeInput(layer);
}

void GtkControlLayer::OnRealized(GtkWidget* layer, gpointer)
{
    ShapeInput(layer);
}

// A control shown, hidden or moved after the window was realized must change where the layer takes the pointer,
// whether or not the layer itself is allocated again.
void GtkControlLayer::OnChildAdded(GtkContainer* layer, GtkWidget* child, gpointer)
{
    g_signal_connect_object(child, "notify::visible", G_CALLBACK(&GtkControlLayer::OnChildChanged), layer,
                            G_CONNECT_SWAPPED);
    g_signal_connect_object(child, "size-allocate", G_CALLBACK(&GtkControlLayer::OnChildChanged), layer,
                            G_CONNECT_SWAPPED);
}

void GtkControlLayer::OnChildChanged(GtkWidget* layer)
{
    ShapeInput(layer);
}

// GtkOverlay's own pass-through would do the same, but GDK 3 then hands the events of windows nested two deep
// (a list view's rows) wrong coordinates, so they miss their window.
void GtkControlLayer::ShapeInput(GtkWidget* layer)
{
    GdkWindow* window = gtk_widget_get_window(layer);
    if (window == nullptr || !gtk_widget_get_realized(layer))
        return;
    const std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)> input(cairo_region_create(),
                                                                           &cairo_region_destroy);
    GList* children = gtk_container_get_children(GTK_CONTAINER(layer));
    for (GList* item = children; item != nullptr; item = item->next) {
        GtkWidget* child = GTK_WIDGET(item->data);
        // A label has no input; what is clicked there belongs to the window.
        if (!gtk_widget_get_visible(child) || GTK_IS_LABEL(child))
            continue;
        // Where the control is placed, not where it was last allocated: the allocation may not have caught up.
        cairo_rectangle_int_t rect{0, 0, 0, 0};
        gtk_container_child_get(GTK_CONTAINER(layer), child, "x", &rect.x, "y", &rect.y, nullptr);
        gtk_widget_get_size_request(child, &rect.width, &rect.height);
        if (rect.width > 0 && rect.height > 0)
            cairo_region_union_rectangle(input.get(), &rect);
    }
    g_list_free(children);
    gdk_window_input_shape_combine_region(window, input.get(), 0, 0);
}

}  // namespace platform
