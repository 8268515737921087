#include "platform/gtk/GtkPixbufCopy.h"

#include <gdk/gdk.h>

namespace platform {

GtkPixbufCopy::GtkPixbufCopy(cairo_surface_t* image)
{
    if (image == nullptr || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    if (width <= 0 || height <= 0)
        return;
    // Drawing still pending on the surface would otherwise be missing from the copy.
    cairo_surface_flush(image);
    pixbuf_ = gdk_pixbuf_get_from_surface(image, 0, 0, width, height);
}

GtkPixbufCopy::~GtkPixbufCopy()
{
    if (pixbuf_ != nullptr)
        g_object_unref(pixbuf_);
}

}  // namespace platform
