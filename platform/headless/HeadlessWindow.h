/*
 * Declares a window that keeps each request in fields instead of drawing. Bounds, parent and title
 * live in a copy of the WindowOptions given at creation. Visibility, keep-above, opacity, shape,
 * cursor, icon and minimised state each have their own member. Counters for raises and
 * invalidations let tests see how often these happened. The window holds references to its loop
 * and handler, so both must outlive it.
 */
#pragma once

#include "platform/Window.h"

namespace platform {

class HeadlessMessageLoop;

// A window of the headless loop: it keeps what the program asks of it, so tests can check geometry,
// visibility, stacking, opacity and shape, and paints into an image when asked.
class HeadlessWindow : public Window {
public:
    HeadlessWindow(HeadlessMessageLoop& loop, WindowHandle handle, const WindowOptions& options, WindowHandler& handler);
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

    WindowHandle Handle() const override { return m_handle; }
    // Fixed at creation: nothing here changes the parent.
    WindowHandle Parent() const override { return m_options.parent; }
    void SetBounds(const Rect& bounds) override { m_options.bounds = bounds; }
    Rect Bounds() const override { return m_options.bounds; }
    void Show(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void Raise() override
    {
        ++m_raiseCount;
        m_minimized = false;
    }
    void SetKeepAbove(bool above) override { m_keepAbove = above; }
    bool IsKeptAbove() const override { return m_keepAbove; }
    void SetOpacity(double opacity) override;
    double Opacity() const override { return m_opacity; }
    // Replaces the whole region, and an empty vector is stored as given.
    void SetShape(const std::vector<Rect>& region) override { m_shape = region; }
    std::vector<Rect> Shape() const override { return m_shape; }
    void SetTitle(const std::string& cp949) override { m_options.title = cp949; }
    std::string Title() const override { return m_options.title; }
    // Only counts the request; nothing is repainted here.
    void Invalidate() override { ++m_invalidateCount; }
    void SetCursor(Cursor cursor) override { m_cursor = cursor; }
    // Leaves m_visible as it was, so a minimised window still reports itself visible.
    void Minimize() override { m_minimized = true; }
    // The listener restores the minimised window from the task bar.
    void RestoreFromTaskBar();
    bool IsMinimized() const override { return m_minimized; }
    // Keeps only whether an image was given, not the image.
    void SetIcon(cairo_surface_t* image) override { m_hasIcon = image != nullptr; }

    WindowHandler& Handler() { return m_handler; }
    const WindowOptions& Options() const { return m_options; }
    int RaiseCount() const { return m_raiseCount; }
    int InvalidateCount() const { return m_invalidateCount; }
    Cursor CurrentCursor() const { return m_cursor; }
    bool HasIcon() const { return m_hasIcon; }

private:
    HeadlessMessageLoop& m_loop;
    WindowHandle m_handle;
    // Holds the mutable bounds and title as well as the options fixed at creation.
    WindowOptions m_options;
    WindowHandler& m_handler;
    bool m_visible = false;
    bool m_keepAbove = false;
    double m_opacity = 1.0;
    std::vector<Rect> m_shape;
    int m_raiseCount = 0;
    int m_invalidateCount = 0;
    Cursor m_cursor = Cursor::Arrow;
    bool m_minimized = false;
    bool m_hasIcon = false;
};

}  // namespace platform
