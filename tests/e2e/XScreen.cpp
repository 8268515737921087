#include "tests/e2e/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

std::string TitleOf(Display* display, Window window)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return title;
}

std::optional<Window> Search(Display* display, Window window, const std::string& title)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        TitleOf(display, window) == title) {
        return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return std::nullopt;
    }
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        found = Search(display, children[i], title);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The program makes and destroys windows while the tree is walked; a window gone between the listing and the
// question is no error of the test's, and Xlib's own handler would end the process at once.
int IgnoreVanishedWindow(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

XScreen::XScreen() : m_display(XOpenDisplay(nullptr))
{
    XSetErrorHandler(&IgnoreVanishedWindow);
}

XScreen::~XScreen()
{
    if (m_display != nullptr) {
        XCloseDisplay(AsDisplay(m_display));
    }
}

std::optional<XScreen::Area> XScreen::FindWindow(const std::string& title)
{
    Display* display = AsDisplay(m_display);
    const Window root = DefaultRootWindow(display);
    const std::optional<Window> window = Search(display, root, title);
    if (!window) {
        return std::nullopt;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, *window, &attributes);
    Area area{0, 0, attributes.width, attributes.height};
    Window child = 0;
    XTranslateCoordinates(display, *window, root, 0, 0, &area.x, &area.y, &child);
    return area;
}

std::vector<std::uint32_t> XScreen::Capture(const Area& area)
{
    Display* display = AsDisplay(m_display);
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              static_cast<unsigned int>(area.width), static_cast<unsigned int>(area.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        }
    }
    XDestroyImage(image);
    return pixels;
}

void XScreen::MoveTo(int x, int y)
{
    Display* display = AsDisplay(m_display);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void XScreen::Click(int x, int y, int button)
{
    Display* display = AsDisplay(m_display);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, static_cast<unsigned int>(button), True, CurrentTime);
    XTestFakeButtonEvent(display, static_cast<unsigned int>(button), False, CurrentTime);
    XFlush(display);
}

void XScreen::PressKey(const char* keyName)
{
    Display* display = AsDisplay(m_display);
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keyName));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}
