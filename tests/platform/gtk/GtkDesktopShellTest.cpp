/*
 * Exercises the desktop-shell parts of the GTK message loop: tray icon, popup menus, cursor
 * position, window icon and minimized state, screen geometry, and pop-up windows that must not
 * take the focus. Each test gets a fresh loop and a small hidden owner window whose Recorder
 * collects the messages it receives. Menu and tray results are posted to that owner, so the tests
 * pump the loop until the messages arrive. Pointer input goes through XTest, and focus is read
 * straight from the X server.
 */
#include <gtest/gtest.h>

#include <cairo.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/GtkTopWindow.h"
#include "tests/platform/gtk/GtkPump.h"

// Xlib last: its macros and its Window type would collide with what comes before.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {

using namespace platform;

// Callback message id handed to the tray icon when it is added.
constexpr std::uint32_t kMsgTray = 0x0465;

struct Message {
    std::uint32_t msg;
    WParam wParam;
    LParam lParam;
    bool operator==(const Message&) const = default;
};

// Prints all three fields in hex for googletest failure messages.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{0x" << std::hex << m.msg << ", 0x" << m.wParam << ", 0x" << m.lParam << std::dec << "}";
}

class Recorder : public WindowHandler {
public:
    // Mouse-move, mouse-leave and timer messages are skipped, so the recorded list holds only
    // events a test checks for.
    LResult OnMessage(std::uint32_t msg, WParam wParam, LParam lParam) override
    {
        if (msg != kMsgMouseMove && msg != kMsgMouseLeave && msg != kMsgTimer)
            messages.push_back({msg, wParam, lParam});
        return 0;
    }
    std::vector<Message> messages;
};

// Builds one menu entry. An item is enabled unless a test says otherwise.
MenuItem Item(int command, const char* text, bool enabled = true)
{
    MenuItem item;
    item.command = command;
    item.text = text;
    item.enabled = enabled;
    return item;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A 16 by 16 opaque image. The cairo context is released when this function returns, and the
// surface is handed to the caller, who destroys it through the deleter.
Surface Image()
{
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16), &cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(image.get()), &cairo_destroy);
    cairo_set_source_rgb(cr.get(), 0.0, 0.5, 1.0);
    cairo_paint(cr.get());
    return image;
}

class GtkDesktopShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop = GtkMessageLoop::Create();
        if (!loop)
            GTEST_SKIP() << "no X display";
        WindowOptions options;
        options.bounds = {40, 40, 160, 120};
        options.showInTaskbar = false;
        window = loop->CreateWindow(options, handler);
    }

    void TearDown() override { window.reset(); }

    bool PumpUntil(const std::function<bool()>& done) { return PumpGtkUntil(*loop, done); }

    // An open popup menu grabs the pointer, so the grab shows that the menu is really up.
    static bool PointerGrabbed()
    {
        GdkDisplay* display = gdk_display_get_default();
        return gdk_display_device_is_grabbed(display, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    }

    std::unique_ptr<GtkMessageLoop> loop;
    Recorder handler;
    std::unique_ptr<platform::Window> window;
};

TEST_F(GtkDesktopShellTest, TrayIconIsShownUntilRemovedAndNeedsATrayToBeEmbedded)
{
    const Surface image = Image();
    auto icon = loop->CreateTrayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->IsShown());
    // Removing an icon that was never added must be harmless.
    icon->Remove();

    // Cairo returns an error surface for a negative size, and the icon must refuse it and stay
    // hidden.
    const Surface broken(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1), &cairo_surface_destroy);
    EXPECT_FALSE(icon->Add(window->Handle(), kMsgTray, broken.get(), "tip"));
    EXPECT_FALSE(icon->IsShown());

    ASSERT_TRUE(icon->Add(window->Handle(), kMsgTray, image.get(), "\xbe\xc8\xb3\xe7"));
    EXPECT_TRUE(icon->IsShown());
    loop->RunUntilIdle();
    // Bare Xvfb has no notification area to take the icon.
    EXPECT_FALSE(icon->IsEmbedded());

    // Removing twice is harmless, and the icon can be added again afterward.
    icon->Remove();
    EXPECT_FALSE(icon->IsShown());
    icon->Remove();
    EXPECT_FALSE(icon->IsShown());
    EXPECT_TRUE(icon->Add(window->Handle(), kMsgTray, image.get(), "again"));
    EXPECT_TRUE(icon->IsShown());
}

TEST_F(GtkDesktopShellTest, ChosenMenuCommandIsPostedToTheOwner)
{
    // The checked item sits in an enabled sub-menu, so it can be chosen. Item 14 sits under the
    // disabled "Off" entry, and item 11 is disabled itself.
    MenuItem checked = Item(12, "\xbe\xc8\xb3\xe7");
    checked.checked = true;
    MenuItem more = Item(0, "More");
    more.submenu = {checked, Item(13, "Other")};
    MenuItem off = Item(0, "Off", false);
    off.submenu = {Item(14, "Hidden")};
    const Menu menu = {Item(10, "Play"), MenuItem::Separator(), Item(11, "Stop", false), more, off};
    window->Show(true);
    // An unknown owner handle fails, and nothing can be chosen before a menu is up.
    EXPECT_FALSE(loop->TrackPopupMenu(window->Handle() + 1000, menu));
    EXPECT_FALSE(loop->ChooseMenuItem(10)) << "no menu was popped up";

    ASSERT_TRUE(loop->TrackPopupMenu(window->Handle(), menu));
    EXPECT_TRUE(PumpUntil(&PointerGrabbed)) << "the menu is up and takes the pointer";
    EXPECT_FALSE(loop->ChooseMenuItem(11)) << "a disabled item";
    EXPECT_FALSE(loop->ChooseMenuItem(14)) << "an item under a disabled sub-menu";
    EXPECT_FALSE(loop->ChooseMenuItem(99));
    EXPECT_TRUE(loop->ChooseMenuItem(12));
    // The choice is posted, not sent, so the owner has received nothing until the loop runs.
    EXPECT_TRUE(handler.messages.empty()) << "the command is posted, not sent";
    ASSERT_TRUE(PumpUntil([&] { return !handler.messages.empty(); }));

    // Popping up another menu replaces the first.
    ASSERT_TRUE(loop->TrackPopupMenu(window->Handle(), {Item(20, "Next")}));
    // Item 10 belonged to the replaced menu and can no longer be chosen.
    EXPECT_FALSE(loop->ChooseMenuItem(10));
    EXPECT_TRUE(loop->ChooseMenuItem(20));
    ASSERT_TRUE(PumpUntil([&] { return handler.messages.size() >= 2; }));
    loop->RunUntilIdle();
    // Each chosen command arrives as a command message with the item's id in wParam and 0 in
    // lParam, in the order chosen.
    EXPECT_EQ(handler.messages, (std::vector<Message>{{kMsgCommand, 12, 0}, {kMsgCommand, 20, 0}}));
}

TEST_F(GtkDesktopShellTest, CursorPositionFollowsThePointer)
{
    GdkDisplay* display = gdk_display_get_default();
    // Warps the pointer to screen point (123, 234), which CursorPosition must then read back.
    gdk_device_warp(gdk_seat_get_pointer(gdk_display_get_default_seat(display)),
                    gdk_display_get_default_screen(display), 123, 234);
    EXPECT_EQ(loop->CursorPosition(), (Point{123, 234}));
}

TEST_F(GtkDesktopShellTest, MinimizedWindowStaysMinimizedUntilRaisedAndKeepsACopyOfItsIcon)
{
    // Native exposes the GtkWindow, so the test can read the icon GTK actually holds.
    GtkWindow* native = dynamic_cast<GtkTopWindow&>(*window).Native();
    {
        const Surface image = Image();
        // The surface is destroyed at the end of this block. The window's icon must survive it as
        // a copy.
        window->SetIcon(image.get());
    }
    GdkPixbuf* icon = gtk_window_get_icon(native);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 16);
    // Passing null clears the icon.
    window->SetIcon(nullptr);
    EXPECT_EQ(gtk_window_get_icon(native), nullptr);

    window->Show(true);
    EXPECT_FALSE(window->IsMinimized());
    window->Minimize();
    loop->RunUntilIdle();
    // Without a window manager nothing iconifies the window, yet the program asked for it.
    EXPECT_TRUE(window->IsMinimized());
    // Raising the window clears the minimized state the program set.
    window->Raise();
    EXPECT_FALSE(window->IsMinimized());
}

TEST_F(GtkDesktopShellTest, ScreenBoundsAreThoseOfTheScreenAndHoldTheWorkArea)
{
    gint x = 0;
    gint y = 0;
    gint width = 0;
    gint height = 0;
    // The root window's size is the size of the screen.
    gdk_window_get_geometry(gdk_get_default_root_window(), &x, &y, &width, &height);
    const Rect screen = loop->ScreenBounds();
    EXPECT_EQ(screen, (Rect{0, 0, width, height}));
    const Rect work = loop->WorkArea();
    // The work area is checked only to lie inside the screen, not to have any exact size.
    EXPECT_GE(work.x, screen.x);
    EXPECT_GE(work.y, screen.y);
    EXPECT_LE(work.x + work.width, screen.x + screen.width);
    EXPECT_LE(work.y + work.height, screen.y + screen.height);
}

// The notification balloon is such a window: a click on it must reach it, and must leave the focus where it was.
TEST_F(GtkDesktopShellTest, APopUpWindowTakesThePointerWithoutTakingTheFocus)
{
    window->Show(true);
    Recorder popupHandler;
    WindowOptions options;
    options.popup = true;
    options.showInTaskbar = false;
    options.bounds = {300, 300, 120, 80};
    const std::unique_ptr<platform::Window> popup = loop->CreateWindow(options, popupHandler);
    popup->Show(true);
    // The main window's X window is given the input focus below, and must still hold it after the
    // pop-up is clicked.
    GdkWindow* focused = gtk_widget_get_window(GTK_WIDGET(dynamic_cast<GtkTopWindow&>(*window).Native()));
    GdkWindow* popupSurface = gtk_widget_get_window(GTK_WIDGET(dynamic_cast<GtkTopWindow&>(*popup).Native()));
    // Both windows must be mapped before focus can be set or a click land on them.
    ASSERT_TRUE(PumpUntil([&] { return gdk_window_is_viewable(focused) && gdk_window_is_viewable(popupSurface); }));

    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const ::Window focusedId = gdk_x11_window_get_xid(focused);
    // XSync waits until the server has carried out the focus change, so the later check sees the
    // click's effect and not a request still pending.
    XSetInputFocus(display, focusedId, RevertToParent, CurrentTime);
    XSync(display, False);
    gint originX = 0;
    gint originY = 0;
    gdk_window_get_origin(popupSurface, &originX, &originY);
    // Raising it, as a window shown over the others is, keeps the focus where it is too.
    popup->Raise();
    loop->RunUntilIdle();
    // Clicks client point (30, 20) of the pop-up, converted to screen coordinates from its origin.
    XTestFakeMotionEvent(display, -1, originX + 30, originY + 20, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    // Looks for the button-down among all recorded messages, since other messages may arrive
    // around it.
    const auto pressed = [&] {
        for (const Message& m : popupHandler.messages) {
            if (m.msg == kMsgLButtonDown && m.lParam == MakePoint(30, 20))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(PumpUntil(pressed));

    ::Window focus = 0;
    int revert = 0;
    // Reads the focus from the X server itself, so the check covers the window manager level as
    // well as GTK's view.
    XGetInputFocus(display, &focus, &revert);
    EXPECT_EQ(focus, focusedId);
    EXPECT_FALSE(gtk_window_is_active(dynamic_cast<GtkTopWindow&>(*popup).Native()));
}

}  // namespace
