#pragma once

#include <cairo.h>

#include <memory>

// The program's icon, drawn rather than loaded, so it is crisp at the size the tray and the window ask for.
class ProgramIcon {
public:
    static constexpr int kSize = 32;

    ProgramIcon();
    cairo_surface_t* Surface() const { return m_surface.get(); }

private:
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> m_surface;
};
