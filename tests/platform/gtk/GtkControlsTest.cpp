/*
 * Checks native GTK controls hosted in a platform window: that each kind sits at the rectangle it
 * was given, and which user actions reach the window as command, notify or key messages while the
 * program's own changes do not. Each test creates controls through the loop's CreateControl and
 * reaches the underlying GtkWidget with WidgetOf, so it can act on the widget the way GTK would
 * for a user. Pointer input is injected through XTest, and key events through gtk_main_do_event. A
 * Recorder handler collects what the window receives, and each test compares that list with the
 * expected messages. The fixture owns the loop, the window and the controls, and destroys the
 * controls before the window.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkControl.h"
#include "platform/gtk/GtkPlatform.h"
#include "tests/platform/gtk/GtkPump.h"

// Xlib last: its macros and its Window type would collide with what comes before.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {

using namespace platform;

// Converts UTF-8 test text to the CP949 bytes the controls take and return; value() throws if the
// conversion fails, which makes the test error out rather than compare garbage.
std::string Cp(std::string_view utf8)
{
    return util::Cp949::FromUtf8(utf8).value();
}

// One message as the window handler saw it; the defaulted equality lets whole vectors of them be
// compared with EXPECT_EQ.
struct Message {
    std::uint32_t msg;
    WParam wParam;
    LParam lParam;
    bool operator==(const Message&) const = default;
};

// googletest calls this overload to print a Message in failure output: id and wParam in hex,
// lParam in decimal.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{0x" << std::hex << m.msg << ", 0x" << m.wParam << ", " << std::dec << m.lParam << "}";
}

// Expected command message: the notification code and control id are packed into wParam by
// MakeCommand, and lParam stays 0.
Message Command(std::uint16_t code, int id)
{
    return {kMsgCommand, MakeCommand(code, id), 0};
}

// Expected notify message: the control id travels in wParam and the notification code in lParam.
Message ListNotify(int id, LParam code)
{
    return {kMsgNotify, static_cast<WParam>(id), code};
}

// Expected key-down message for a key no control consumed.
Message Key(WParam key)
{
    return {kMsgKeyDown, key, 0};
}

// Records the messages and paints the client area red, so a capture shows where the controls let it through.
class Recorder : public WindowHandler {
public:
    // Mouse-move, mouse-leave and timer messages are dropped, because their number depends on
    // pointer motion and timing; the exact comparisons then see only discrete events.
    LResult OnMessage(std::uint32_t msg, WParam wParam, LParam lParam) override
    {
        if (msg != kMsgMouseMove && msg != kMsgMouseLeave && msg != kMsgTimer)
            messages.push_back({msg, wParam, lParam});
        // Lets a test act in the middle of a dispatch, for instance destroy controls while one of
        // them is notifying.
        if (reaction)
            reaction(msg);
        return 0;
    }
    void OnPaint(cairo_t* cr) override
    {
        // The paint count tells the tests when the window has been drawn at least once.
        ++paints;
        cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
        cairo_paint(cr);
    }
    std::vector<Message> messages;
    std::function<void(std::uint32_t)> reaction;
    int paints = 0;
};

// The dynamic_cast to a reference throws std::bad_cast if the control is not a GtkControl.
GtkWidget* WidgetOf(const Control& control)
{
    return dynamic_cast<const GtkControl&>(control).Widget();
}

// Where a widget lies in its toplevel's client area.
Rect PlaceOf(GtkWidget* widget)
{
    // Both coordinates start at -1: if the widget has no common ancestor with its toplevel or is
    // unrealized, GTK stores nothing and the result then matches no expected position.
    gint x = -1;
    gint y = -1;
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    return {x, y, allocation.width, allocation.height};
}

// Ids start at 1 and follow kLayout's order, so the control for id N sits at controls[N - 1] when
// the layout is created in order.
enum Id { kButton = 1, kCheck, kRadioA, kRadioB, kEdit, kMemo, kDropDown, kList, kLabel };

class GtkControlsTest : public ::testing::Test {
protected:
    // If Create returns null there is no display, and GTEST_SKIP skips the test body. TearDown
    // still runs and works on the empty members.
    void SetUp() override
    {
        loop = GtkMessageLoop::Create();
        if (!loop)
            GTEST_SKIP() << "no X display";
        WindowOptions options;
        options.bounds = {40, 40, 400, 300};
        options.showInTaskbar = false;
        // The handler is passed by reference. It is declared before window, so it is destroyed
        // after the window.
        window = loop->CreateWindow(options, handler);
    }

    void TearDown() override
    {
        // Controls go first, then the window, in the reverse order of creation.
        controls.clear();
        window.reset();
    }

    Control& Make(ControlKind kind, int id, const Rect& bounds, const ControlOptions& options = {})
    {
        // The fixture keeps ownership. The returned reference points at the heap object, so it
        // stays valid when the vector grows.
        controls.push_back(loop->CreateControl(window->Handle(), kind, id, bounds, options));
        return *controls.back();
    }

    // Runs the loop until the condition holds or five seconds have passed.
    bool PumpUntil(const std::function<bool()>& done) { return PumpGtkUntil(*loop, done); }

    // Showing is asynchronous: the first paint proves the window is mapped and drawn. The idle run
    // then lets pending size allocations settle before a test measures widgets.
    void ShowAndSettle()
    {
        window->Show(true);
        ASSERT_TRUE(PumpUntil([&] { return handler.paints > 0; }));
        loop->RunUntilIdle();
    }

    // Members are destroyed in reverse order: controls, then window, then handler, then loop.
    std::unique_ptr<GtkMessageLoop> loop;
    Recorder handler;
    std::unique_ptr<platform::Window> window;
    std::vector<std::unique_ptr<Control>> controls;
};

// One control of the shared layout: its kind, its id and its rectangle in client coordinates.
struct Placed {
    ControlKind kind;
    int id;
    Rect bounds;
};

const std::vector<Placed> kLayout{
    {ControlKind::Button, kButton, {10, 10, 80, 24}},
    {ControlKind::CheckBox, kCheck, {100, 10, 90, 20}},
    {ControlKind::Radio, kRadioA, {200, 10, 60, 20}},
    {ControlKind::Radio, kRadioB, {270, 10, 60, 20}},
    {ControlKind::Edit, kEdit, {10, 44, 120, 20}},
    {ControlKind::Edit, kMemo, {140, 44, 150, 50}},
    {ControlKind::DropDown, kDropDown, {300, 44, 90, 24}},
    {ControlKind::ListView, kList, {10, 110, 250, 120}},
    {ControlKind::Label, kLabel, {270, 110, 100, 40}},
};

// Builds the whole layout, checks both the widget's real place and the control's own Bounds, then
// moves a control and checks pixels in a capture.
TEST_F(GtkControlsTest, EachKindSitsExactlyAtItsRectangleOverTheWindowsPainting)
{
    for (const Placed& placed : kLayout) {
        ControlOptions options;
        // Only the memo is multi-line, so the two Edit entries produce different widgets.
        options.multiLine = placed.id == kMemo;
        options.text = Cp("가나");
        Make(placed.kind, placed.id, placed.bounds, options);
    }
    // The last control in kLayout is the label; its blue background is checked at the bottom of
    // the test.
    controls.back()->SetBackgroundColour(Colour{0, 0, 255});
    ShowAndSettle();

    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        // Prints the control id on failure, because the loop checks nine controls.
        SCOPED_TRACE(kLayout[i].id);
        EXPECT_EQ(PlaceOf(WidgetOf(*controls[i])), kLayout[i].bounds);
        EXPECT_EQ(controls[i]->Bounds(), kLayout[i].bounds);
    }
    Control& button = *controls[0];
    // Moves the button into the lower left, away from the label and the bottom-right corner, and
    // checks that SetBounds moves the widget itself.
    button.SetBounds({20, 240, 100, 30});
    ASSERT_TRUE(PumpUntil([&] { return PlaceOf(WidgetOf(button)) == Rect{20, 240, 100, 30}; }));

    // The process id in the file name keeps concurrent test runs from overwriting each other's
    // capture.
    const std::string path = ::testing::TempDir() + "velomira-gtk-controls-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(loop->SaveWindowPng(window->Handle(), path));
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(image);
    // Cairo stores ARGB32 as native-endian 32-bit words with alpha in the top byte, so masking
    // with 0xFFFFFF leaves 0xRRGGBB.
    const auto pixel = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    };
    // The corner pixel (395, 295) lies inside the 400 by 300 client area but outside every
    // control, so the handler's red shows there.
    EXPECT_EQ(pixel(395, 295), 0xFF0000u) << "the window's painting shows around the controls";
    // The label spans x 270 to 369 and y 110 to 149, so (368, 148) is just inside it and (372,
    // 152) is just outside.
    EXPECT_EQ(pixel(368, 148), 0x0000FFu) << "the label's background colour fills its rectangle";
    EXPECT_EQ(pixel(372, 152), 0xFF0000u);
    cairo_surface_destroy(image);
    std::remove(path.c_str());
}

// One table row: a control kind and options, a program-side setup, a user action on the widget,
// the messages that action must produce, and an optional final check.
struct UserCase {
    const char* name;
    ControlKind kind;
    ControlOptions options;
    // What the program does first; it must notify nobody.
    std::function<void(Control&)> prepare;
    // What the user does, on the widget itself.
    std::function<void(GtkWidget*)> act;
    // Empty means the user's action must produce no message at all.
    std::vector<Message> expected;
    std::function<void(const Control&)> check;
};

// Builds ControlOptions inside an expression, so a case can set a field within the braced table.
ControlOptions Options(std::function<void(ControlOptions&)> change)
{
    ControlOptions options;
    change(options);
    return options;
}

// Inserts at the end of the existing text, as typing would. GTK advances position past the
// inserted text.
void InsertIntoEntry(GtkWidget* entry, const char* utf8)
{
    gint position = gtk_entry_get_text_length(GTK_ENTRY(entry));
    gtk_editable_insert_text(GTK_EDITABLE(entry), utf8, -1, &position);
}

TEST_F(GtkControlsTest, WhatTheUserDoesNotifiesTheWindowAndWhatTheProgramDoesDoesNot)
{
    // Every case's control uses this id, so the expected messages can be built with it.
    constexpr int id = 42;
    const auto nothing = [](Control&) {};
    // Byte limits count CP949 bytes, two for each Hangul syllable. With a limit of 5, "가나다" (6
    // bytes) keeps "가나" (4 bytes), "ab가" (4 bytes) fits, and in "abcd가" the syllable would need
    // bytes 5 and 6, so only "abcd" remains. The multi-line case, limit 4, expects "a\r\nb": a,
    // then the newline as two bytes, then b; the c does not fit. A program may overfill an edit,
    // and a later keystroke is then refused without notifying.
    const std::vector<UserCase> cases{
        {"button", ControlKind::Button, {}, [](Control& c) { c.SetText("OK"); },
         [](GtkWidget* w) { gtk_button_clicked(GTK_BUTTON(w)); }, {Command(kBnClicked, id)},
         [](const Control& c) { EXPECT_EQ(c.GetText(), "OK"); }},
        {"check box", ControlKind::CheckBox, {}, [](Control& c) { c.SetCheck(true); },
         [](GtkWidget* w) { gtk_button_clicked(GTK_BUTTON(w)); }, {Command(kBnClicked, id)},
         [](const Control& c) { EXPECT_FALSE(c.GetCheck()); }},
        {"edit over its limit", ControlKind::Edit, Options([](auto& o) { o.byteLimit = 5; }), nothing,
         [](GtkWidget* w) { InsertIntoEntry(w, "가나다"); }, {Command(kEnChange, id)},
         [](const Control& c) { EXPECT_EQ(c.GetText(), Cp("가나")); }},
        {"edit, text that fits", ControlKind::Edit, Options([](auto& o) { o.byteLimit = 5; }), nothing,
         [](GtkWidget* w) { InsertIntoEntry(w, "ab가"); }, {Command(kEnChange, id)},
         [](const Control& c) { EXPECT_EQ(c.GetText(), Cp("ab가")); }},
        {"edit, the double-byte character that does not fit", ControlKind::Edit,
         Options([](auto& o) { o.byteLimit = 5; }), nothing, [](GtkWidget* w) { InsertIntoEntry(w, "abcd가"); },
         {Command(kEnChange, id)}, [](const Control& c) { EXPECT_EQ(c.GetText(), "abcd"); }},
        {"edit filled by the program", ControlKind::Edit, Options([](auto& o) { o.byteLimit = 5; }),
         [](Control& c) { c.SetText(Cp("가나다")); }, [](GtkWidget* w) { InsertIntoEntry(w, "x"); }, {},
         [](const Control& c) { EXPECT_EQ(c.GetText(), Cp("가나다")); }},
        {"return in an edit", ControlKind::Edit, {}, nothing, [](GtkWidget* w) { gtk_widget_activate(w); },
         {Key(kKeyReturn)}, nullptr},
        {"multi-line edit", ControlKind::Edit, Options([](auto& o) {
             // Multi-line edits report line breaks as CR LF, and the byte limit counts both bytes.
             o.multiLine = true;
             o.byteLimit = 4;
         }),
         nothing,
         [](GtkWidget* w) {
             // The multi-line control's widget is a container; its child is the GtkTextView, whose
             // buffer takes the typed text.
             gtk_text_buffer_insert_at_cursor(gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(w)))),
                                              "a\nbc", -1);
         },
         {Command(kEnChange, id)}, [](const Control& c) { EXPECT_EQ(c.GetText(), "a\r\nb"); }},
        {"drop-down", ControlKind::DropDown, {},
         [](Control& c) {
             // The second item is CP949 text, so the check also covers GetText returning the
             // chosen item in that encoding.
             c.AddItem("zero");
             c.AddItem(Cp("하나"));
             c.SetSelection(0);
         },
         [](GtkWidget* w) { gtk_combo_box_set_active(GTK_COMBO_BOX(w), 1); }, {Command(kCbnSelChange, id)},
         [](const Control& c) {
             EXPECT_EQ(c.GetSelection(), 1);
             EXPECT_EQ(c.GetText(), Cp("하나"));
         }},
        {"list view", ControlKind::ListView, {},
         [](Control& c) {
             // A column is added after rows already exist, and a cell is then set in it. This
             // checks that the list can grow a column under existing rows.
             c.AddColumn(Cp("이름"), 100);
             c.InsertRow(-1, {"a"}, -1);
             c.InsertRow(-1, {"b"}, -1);
             c.SetSelection(0);
             c.AddColumn("size", 50);
             c.SetCell(1, 1, "2");
         },
         [](GtkWidget* w) {
             // Selects row 1 through the tree view's own selection, as a click would, while the
             // program had selected row 0.
             GtkTreePath* path = gtk_tree_path_new_from_indices(1, -1);
             gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(w)))),
                                            path);
             gtk_tree_path_free(path);
         },
         {ListNotify(id, kLvnItemChanged)},
         [](const Control& c) {
             EXPECT_EQ(c.GetSelection(), 1);
             EXPECT_EQ(c.GetCell(1, 1), "2");
         }},
        {"list view taking the focus", ControlKind::ListView, {},
         [](Control& c) {
             // Focusing a list must neither select a row nor notify. The check expects a selection
             // of -1.
             c.AddColumn("name", 100);
             c.InsertRow(-1, {"a"}, -1);
         },
         [](GtkWidget* w) { gtk_widget_grab_focus(gtk_bin_get_child(GTK_BIN(w))); }, {},
         [](const Control& c) {
             EXPECT_TRUE(c.HasFocus());
             EXPECT_EQ(c.GetSelection(), -1);
         }},
    };
    // The window is shown once. Each case then creates its own control in the same rectangle, and
    // that control is destroyed at the end of its iteration.
    ShowAndSettle();
    for (const UserCase& test : cases) {
        SCOPED_TRACE(test.name);
        auto control = loop->CreateControl(window->Handle(), test.kind, id, {10, 10, 200, 60}, test.options);
        ASSERT_NE(control, nullptr);
        // Messages caused by the program's setup are flushed by the idle run and then cleared, so
        // the comparison covers only the user's action.
        test.prepare(*control);
        loop->RunUntilIdle();
        handler.messages.clear();
        test.act(WidgetOf(*control));
        loop->RunUntilIdle();
        EXPECT_EQ(handler.messages, test.expected);
        if (test.check)
            test.check(*control);
    }
}

// Radios 1 and 3 start groups, giving two groups, {1, 2} and {3, 4}.
TEST_F(GtkControlsTest, RadiosOfAGroupUncheckEachOtherAndMayAllBeUnchecked)
{
    ControlOptions start;
    start.groupStart = true;
    std::vector<Control*> radios{&Make(ControlKind::Radio, 1, {10, 10, 60, 20}, start),
                                 &Make(ControlKind::Radio, 2, {10, 30, 60, 20}),
                                 &Make(ControlKind::Radio, 3, {10, 50, 60, 20}, start),
                                 &Make(ControlKind::Radio, 4, {10, 70, 60, 20})};
    const auto checks = [&] {
        std::vector<bool> checked;
        for (const Control* radio : radios)
            checked.push_back(radio->GetCheck());
        return checked;
    };
    const auto click = [&](std::size_t radio) { gtk_button_clicked(GTK_BUTTON(WidgetOf(*radios[radio]))); };
    // Unlike a plain GTK radio group, no radio starts checked.
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, false, false}));
    // Checking one radio in each group leaves both checked, since they are in different groups.
    // These program-side changes send no message.
    radios[0]->SetCheck(true);
    radios[3]->SetCheck(true);
    EXPECT_EQ(checks(), (std::vector<bool>{true, false, false, true}));
    EXPECT_TRUE(handler.messages.empty());

    // Clicking radio 2 unchecks radio 1 in its group, leaves radio 4 alone, and reports a click
    // with id 2.
    click(1);
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(handler.messages, (std::vector<Message>{Command(kBnClicked, 2)}));
    // Unchecking by program leaves its group with no radio checked, and the message count stays at
    // 1.
    radios[1]->SetCheck(false);
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(handler.messages.size(), 1u);
}

// Real pointer input through the X server and key events through GTK's own dispatch: they must find the
// control under them, and whatever no control takes must reach the window.
TEST_F(GtkControlsTest, PointerAndKeysReachTheControlUnderThemAndTheRestReachTheWindow)
{
    // The simple input method commits a key at once, whatever input method the machine has.
    g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
    // Controls are created in kLayout order, so controls[7] is the list and controls[4] the edit.
    for (const Placed& placed : kLayout)
        Make(placed.kind, placed.id, placed.bounds);
    Control& list = *controls[7];
    list.AddColumn("name", 200);
    for (const char* row : {"zero", "one", "two"})
        list.InsertRow(-1, {row}, -1);
    ShowAndSettle();
    // The toplevel's GDK window: its origin on the root window turns client points into screen
    // points for XTest.
    GdkWindow* surface = gtk_widget_get_window(gtk_widget_get_toplevel(WidgetOf(list)));

    // Through XTest, as a mouse would: GDK reads the pointer through XInput 2, which sent events never reach.
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    // Moves the real pointer to the client point, then presses and releases button 1. XFlush sends
    // the requests to the server without waiting for them to be handled.
    const auto click = [&](int x, int y) {
        gint originX = 0;
        gint originY = 0;
        gdk_window_get_origin(surface, &originX, &originY);
        XTestFakeMotionEvent(display, -1, originX + x, originY + y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    };
    // One pointer case: its name, a client point, the number of clicks, and the messages the
    // window must receive.
    struct ClickCase {
        const char* name;
        int x;
        int y;
        int clicks;
        std::vector<Message> expected;
    };
    GtkTreeView* view = GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(WidgetOf(list))));
    GdkRectangle cell;
    // Finds the middle of row 1, 20 pixels in from its left edge. The point is converted from the
    // tree's bin-window coordinates to widget coordinates, then to the toplevel's client
    // coordinates.
    GtkTreePath* path = gtk_tree_path_new_from_indices(1, -1);
    gtk_tree_view_get_background_area(view, path, nullptr, &cell);
    gtk_tree_path_free(path);
    gint rowX = 0;
    gint rowY = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(view, cell.x + 20, cell.y + cell.height / 2, &rowX, &rowY);
    gtk_widget_translate_coordinates(GTK_WIDGET(view), gtk_widget_get_toplevel(GTK_WIDGET(view)), rowX, rowY,
                                     &rowX, &rowY);
    // What the window gets for a click that no control takes: button down and button up, each with
    // the client point packed into lParam.
    const auto windowClick = [](int x, int y) {
        return std::vector<Message>{{kMsgLButtonDown, 0, MakePoint(x, y)}, {kMsgLButtonUp, 0, MakePoint(x, y)}};
    };
    // (50, 22) lies on the button, {10, 10, 80, 24}. (300, 120) lies on the label, which lets the
    // click through to the window with window coordinates. The first row click changes the
    // selection, then reports the click. The double click reports click and double click only,
    // because row 1 is already selected.
    const std::vector<ClickCase> cases{
        {"button", 50, 22, 1, {Command(kBnClicked, kButton)}},
        {"label", 300, 120, 1, windowClick(300, 120)},
        {"client area", 350, 250, 1, windowClick(350, 250)},
        {"list row", rowX, rowY, 1, {ListNotify(kList, kLvnItemChanged), ListNotify(kList, kNmClick)}},
        {"list row twice", rowX, rowY, 2, {ListNotify(kList, kNmClick), ListNotify(kList, kNmDblClk)}},
    };
    for (const ClickCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Past the double-click time, so no click pairs with the one before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        loop->RunUntilIdle();
        handler.messages.clear();
        // Two clicks here follow within the double-click time, so GTK pairs them.
        for (int i = 0; i < test.clicks; ++i)
            click(test.x, test.y);
        // Waits for at least as many messages as expected. The short sleep and the idle run that
        // follow let any extra message arrive, so the comparison would catch it.
        EXPECT_TRUE(PumpUntil([&] { return handler.messages.size() >= test.expected.size(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop->RunUntilIdle();
        EXPECT_EQ(handler.messages, test.expected);
    }
    // The row clicks have left row 1 selected.
    EXPECT_EQ(list.GetSelection(), 1);

    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
    // Builds a key press as GTK would receive it and dispatches it through GTK's own event
    // handling. The event is given its own reference to the window, because gdk_event_free
    // releases it.
    const auto press = [&](guint keyval) {
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        event->key.window = GDK_WINDOW(g_object_ref(surface));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
        loop->RunUntilIdle();
    };
    Control& edit = *controls[4];
    // Key events go to the focus widget, so the edit must hold the focus before any key is sent.
    edit.Focus();
    ASSERT_TRUE(edit.HasFocus());
    handler.messages.clear();
    press(GDK_KEY_a);
    press(GDK_KEY_Return);
    press(GDK_KEY_Escape);
    EXPECT_EQ(edit.GetText(), "a");
    // The edit consumes the letter and notifies a change. Return and Escape, which the entry does
    // not keep, reach the window as key-down messages.
    EXPECT_EQ(handler.messages, (std::vector<Message>{Command(kEnChange, kEdit), Key(kKeyReturn), Key(kKeyEscape)}));
}

TEST_F(GtkControlsTest, ControlsOutliveTheirWindowAndMayBeDestroyedWhileTheyNotify)
{
    // A handle that names no window yields no control.
    EXPECT_EQ(loop->CreateControl(window->Handle() + 100, ControlKind::Button, 1, {}, {}), nullptr);
    Make(ControlKind::Button, kButton, {10, 10, 80, 24});
    auto edit = loop->CreateControl(window->Handle(), ControlKind::Edit, kEdit, {10, 40, 80, 24}, {});
    auto list = loop->CreateControl(window->Handle(), ControlKind::ListView, kList, {10, 70, 80, 60}, {});
    list->AddColumn("c", 50);
    list->InsertRow(-1, {"r"}, -1);
    ShowAndSettle();

    // Destroys every fixture control, including the clicked button, during the button's own
    // command dispatch.
    handler.reaction = [&](std::uint32_t msg) {
        if (msg == kMsgCommand)
            controls.clear();
    };
    // The click is dispatched synchronously, so the reaction has already run when the next line
    // checks.
    gtk_button_clicked(GTK_BUTTON(WidgetOf(*controls[0])));
    EXPECT_TRUE(controls.empty());
    loop->RunUntilIdle();

    handler.messages.clear();
    // The window is destroyed while the edit and the list still exist; destroying them afterward
    // must send the gone window's handler nothing.
    window.reset();
    loop->RunUntilIdle();
    edit.reset();
    list.reset();
    loop->RunUntilIdle();
    EXPECT_TRUE(handler.messages.empty());
}

// A panel inside a skinned window: it paints over its parent at its place, takes the pointer there in its own
// coordinates, holds controls of its own, and may outlive its parent's window.
TEST_F(GtkControlsTest, ChildWindowLiesInItsParentWithItsOwnInputAndControls)
{
    // Paints green instead of red, so the child and its parent differ in a capture.
    class Green : public Recorder {
    public:
        void OnPaint(cairo_t* cr) override
        {
            ++paints;
            cairo_set_source_rgb(cr, 0.0, 1.0, 0.0);
            cairo_paint(cr);
        }
    } childHandler;
    WindowOptions options;
    options.parent = window->Handle();
    options.child = true;
    // The child's bounds are in the parent's client coordinates.
    options.bounds = {200, 100, 120, 90};
    auto child = loop->CreateWindow(options, childHandler);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Parent(), window->Handle());
    auto button = loop->CreateControl(child->Handle(), ControlKind::Button, kButton, {10, 60, 50, 24}, {});
    ASSERT_NE(button, nullptr);
    // A child window starts hidden, even though its parent is about to be shown.
    EXPECT_FALSE(child->IsVisible());
    child->Show(true);
    ShowAndSettle();
    ASSERT_TRUE(PumpUntil([&] { return childHandler.paints > 0; }));
    // Button origin (10, 60) inside a child at (200, 100) gives (210, 160) in the toplevel.
    EXPECT_EQ(PlaceOf(WidgetOf(*button)), (Rect{210, 160, 50, 24}));

    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    GdkWindow* surface = gtk_widget_get_window(gtk_widget_get_toplevel(WidgetOf(*button)));
    const auto click = [&](int x, int y) {
        gint originX = 0;
        gint originY = 0;
        gdk_window_get_origin(surface, &originX, &originY);
        XTestFakeMotionEvent(display, -1, originX + x, originY + y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    };
    // Client point (230, 120) falls in the child, whose origin is (200, 100), so the child
    // receives (30, 20) in its own coordinates and the parent receives nothing.
    click(230, 120);
    EXPECT_TRUE(PumpUntil([&] { return childHandler.messages.size() >= 2; }));
    EXPECT_EQ(childHandler.messages, (std::vector<Message>{{kMsgLButtonDown, 0, MakePoint(30, 20)},
                                                           {kMsgLButtonUp, 0, MakePoint(30, 20)}}));
    EXPECT_TRUE(handler.messages.empty());
    childHandler.messages.clear();
    // The sleep passes the double-click time, so this click does not pair with the one before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // (220, 170) lies on the button, which spans x 210 to 259 and y 160 to 183, so the button's
    // command goes to the child's handler, which owns it.
    click(220, 170);
    EXPECT_TRUE(PumpUntil([&] { return !childHandler.messages.empty(); }));
    EXPECT_EQ(childHandler.messages, (std::vector<Message>{Command(kBnClicked, kButton)}));

    // Moved and hidden, the parent's own area comes back where it was.
    child->SetBounds({20, 20, 120, 90});
    // With the child at (20, 20), the button's origin becomes (30, 80).
    EXPECT_TRUE(PumpUntil([&] { return PlaceOf(WidgetOf(*button)) == Rect{30, 80, 50, 24}; }));
    child->Show(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    handler.messages.clear();
    // The same point as the first click now lies in the parent's own area, so the parent receives
    // it in its own coordinates.
    click(230, 120);
    EXPECT_TRUE(PumpUntil([&] { return handler.messages.size() >= 2; }));
    EXPECT_EQ(handler.messages.front(), (Message{kMsgLButtonDown, 0, MakePoint(230, 120)}));

    // The parent's window goes first. The child and its button must then take Show and SetBounds
    // calls and be destroyed without crashing.
    window.reset();
    child->Show(true);
    child->SetBounds({0, 0, 10, 10});
    button.reset();
    child.reset();
}

}  // namespace
