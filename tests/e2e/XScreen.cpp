/*
 * Wraps one connection to the X display named by the environment, used to find windows, read the
 * screen and fake input. Window lookup walks the whole window tree from the root in pre-order and
 * keeps viewable windows whose UTF-8 `_NET_WM_NAME` equals the title, then turns each into a
 * screen rectangle. Capture reads pixels from the root window. SavePng passes those pixels to
 * cairo to write a PNG. Pointer and key methods send XTEST events and flush them at once. All of
 * them share the one display opened by the constructor, so IsOpen must be checked before any other
 * call.
 */
#include "tests/e2e/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

Display* AsDisplay(void* display)
{
    // The header stores the display as `void*`; this cast gives back the Xlib type before each
    // call.
    return static_cast<Display*>(display);
}

std::string TitleOf(Display* display, Window window)
{
    // Both atoms are interned, so they exist even on a server that never set them.
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so at most 4096 bytes of a title are read. A window
    // without the property, or with one of another type, yields a count of zero and so an empty
    // title.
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

// Parents before their children, as the tree lists them.
void Search(Display* display, Window window, const std::string& title, std::vector<Window>& found)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
        TitleOf(display, window) == title) {
        found.push_back(window);
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished after its parent listed it makes XQueryTree fail; the walk of that
    // branch stops here.
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        Search(display, children[i], title, found);
    }
    // The array is freed only after the loop, because the recursive calls read it.
    if (children != nullptr) {
        XFree(children);
    }
}

// A character's key when it needs no modifier.
std::optional<std::string> KeyNameOf(char c)
{
    // Upper-case letters and punctuation need Shift or other key names, so they give no key here.
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return std::string(1, c);
    }
    if (c == ' ') {
        return "space";
    }
    return std::nullopt;
}

// The program makes and destroys windows while the tree is walked; a window gone between the listing and the
// question is no error of the test's, and Xlib's own handler would end the process at once.
int IgnoreVanishedWindow(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

// XOpenDisplay with null uses the DISPLAY variable. On failure `m_display` stays null, and only
// IsOpen and the destructor may be called.
XScreen::XScreen() : m_display(XOpenDisplay(nullptr))
{
    // The handler is global to the process. It replaces Xlib's default for every display, and it
    // stays in place after this object is destroyed.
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
    const std::vector<Area> windows = FindWindows(title);
    if (windows.empty()) {
        return std::nullopt;
    }
    // The first match in pre-order, so an outer window comes before a same-titled window inside
    // it.
    return windows.front();
}

std::vector<XScreen::Area> XScreen::FindWindows(const std::string& title)
{
    Display* display = AsDisplay(m_display);
    const Window root = DefaultRootWindow(display);
    std::vector<Window> windows;
    Search(display, root, title, windows);
    std::vector<Area> areas;
    for (const Window window : windows) {
        XWindowAttributes attributes{};
        // The attributes are zero-initialised, so a window that vanished since the search yields a
        // 0x0 area.
        XGetWindowAttributes(display, window, &attributes);
        Area area{0, 0, attributes.width, attributes.height};
        Window child = 0;
        // Translating the window's origin to the root gives its position on the screen, whatever
        // its nesting.
        XTranslateCoordinates(display, window, root, 0, 0, &area.x, &area.y, &child);
        areas.push_back(area);
    }
    return areas;
}

std::vector<std::uint32_t> XScreen::Capture(const Area& area)
{
    Display* display = AsDisplay(m_display);
    std::vector<std::uint32_t> pixels;
    // The pixels are read from the root window, so the result is whatever is on top at that spot,
    // not the window's own contents.
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              static_cast<unsigned int>(area.width), static_cast<unsigned int>(area.height), AllPlanes,
                              ZPixmap);
    // XGetImage gives null when the request fails, for example an area that reaches past the
    // screen's edge. The installed handler keeps that from ending the process, and an empty vector
    // is returned.
    if (image == nullptr) {
        return pixels;
    }
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // Masking keeps the low 24 bits of each pixel, the colour in 0xRRGGBB on a 24- or
            // 32-bit TrueColor screen.
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        }
    }
    XDestroyImage(image);
    return pixels;
}

void XScreen::MoveTo(int x, int y)
{
    Display* display = AsDisplay(m_display);
    // In XTEST, screen -1 means the current screen and CurrentTime means no delay. XFlush sends
    // the event without waiting for a reply.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void XScreen::Click(int x, int y, int button)
{
    Display* display = AsDisplay(m_display);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    // The press and the release are sent back to back, with no motion between them.
    XTestFakeButtonEvent(display, static_cast<unsigned int>(button), True, CurrentTime);
    XTestFakeButtonEvent(display, static_cast<unsigned int>(button), False, CurrentTime);
    XFlush(display);
}

void XScreen::Drag(int fromX, int fromY, int toX, int toY)
{
    using namespace std::chrono_literals;
    // The position is interpolated in integers: from (0,0) to (100,40), step 5 gives (100*5/20,
    // 40*5/20) = (25,10), and step 20 lands exactly on the end point. The whole drag takes about
    // 20*30 ms + 100 ms = 700 ms.
    constexpr int kSteps = 20;
    Display* display = AsDisplay(m_display);
    XTestFakeMotionEvent(display, -1, fromX, fromY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    // A program that moves its window by the pointer sees each step, as it would under a hand.
    for (int step = 1; step <= kSteps; ++step) {
        std::this_thread::sleep_for(30ms);
        XTestFakeMotionEvent(display, -1, fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps,
                             CurrentTime);
        XFlush(display);
    }
    // The pointer rests at the end point before the release.
    std::this_thread::sleep_for(100ms);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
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

bool XScreen::TypeText(const std::string& text)
{
    // Every key name is collected before any key is pressed. Empty text returns true with nothing
    // typed.
    std::vector<std::string> keys;
    for (const char c : text) {
        const std::optional<std::string> key = KeyNameOf(c);
        if (!key) {
            return false;
        }
        keys.push_back(*key);
    }
    for (const std::string& key : keys) {
        PressKey(key.c_str());
    }
    return true;
}

bool XScreen::SavePng(const Area& area, const std::string& path)
{
    const std::vector<std::uint32_t> pixels = Capture(area);
    // A failed capture returns an empty vector, which fails this size check for any non-empty
    // area.
    if (pixels.size() != static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height)) {
        return false;
    }
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, area.width, area.height), &cairo_surface_destroy);
    // Cairo requires a flush before its pixel data is touched directly, and mark_dirty after it.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    if (data == nullptr) {
        return false;
    }
    for (int y = 0; y < area.height; ++y) {
        // Each row starts `stride` bytes after the previous one, and the stride may be wider than
        // width*4, so the rows are placed one by one.
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * area.width, area.width,
                    reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride));
    }
    cairo_surface_mark_dirty(surface.get());
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
