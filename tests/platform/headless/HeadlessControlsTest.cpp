/*
 * Tests the headless controls. The fixture makes a window with a Recorder handler and creates
 * controls on it, and HeadlessMessageLoop acts as the user through Click, Type, Choose, SelectRow
 * and DoubleClickRow. The command and notify messages the window receives are then compared with
 * tables of expected messages. The cases cover which user actions are taken and what they send,
 * byte limits on CP949 text, radio groups, list view rows, calls that do not fit a control's kind,
 * clicks on points of the window, and controls destroyed while they notify. The program's own
 * calls, such as SetText or SetCheck, are expected to send nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Lib/util/Cp949.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

using namespace platform;

// The id Make gives a control unless told otherwise, and the one Command and ListNotify put into
// messages.
constexpr int kId = 7;

// value() throws when the text has no CP949 form, so the test fails at once instead of comparing
// an empty string.
std::string Cp(std::string_view utf8)
{
    return util::Cp949::FromUtf8(utf8).value();
}

struct Message {
    std::uint32_t msg;
    WParam wParam;
    LParam lParam;
    bool operator==(const Message&) const = default;
};

// gtest calls this to print a Message when an assertion fails: msg and wParam in hex, lParam in
// decimal.
void PrintTo(const Message& m, std::ostream* os)
{
    *os << "{0x" << std::hex << m.msg << ", 0x" << m.wParam << ", " << std::dec << m.lParam << "}";
}

// Builds the command a control sends: MakeCommand puts the code in the high 16 bits and the id in
// the low 16, so kEnChange with 0x1234 gives 0x03001234, as asserted below.
Message Command(std::uint16_t code, int id = kId)
{
    return {kMsgCommand, MakeCommand(code, id), 0};
}

// List view notifications carry the control id in wParam and the notify code in lParam.
Message ListNotify(LParam code)
{
    return {kMsgNotify, static_cast<WParam>(kId), code};
}

// A single-line edit sends this for a typed "\n" instead of inserting a line break.
const Message kReturnKey{kMsgKeyDown, kKeyReturn, 0};

static_assert(MakeCommand(kEnChange, 0x1234) == 0x03001234);
static_assert(CommandCode(MakeCommand(kCbnSelChange, 7)) == kCbnSelChange);
static_assert(CommandId(MakeCommand(kCbnSelChange, 7)) == 7);

// reaction runs after the message is stored, so a test can destroy the notifying control and still
// see what was sent.
class Recorder : public WindowHandler {
public:
    LResult OnMessage(std::uint32_t msg, WParam wParam, LParam lParam) override
    {
        messages.push_back({msg, wParam, lParam});
        if (reaction) {
            reaction(msg, wParam);
        }
        return 0;
    }
    std::vector<Message> messages;
    std::function<void(std::uint32_t, WParam)> reaction;
};

class HeadlessControlsTest : public ::testing::Test {
protected:
    std::unique_ptr<Control> Make(ControlKind kind, const ControlOptions& options = {}, int id = kId,
                                  Rect bounds = {10, 10, 80, 20})
    {
        return loop.CreateControl(window->Handle(), kind, id, bounds, options);
    }

    HeadlessPlatform platform;
    HeadlessMessageLoop& loop = platform.loop;
    Recorder handler;
    // Members initialize in declaration order: loop refers into platform, and window needs both
    // loop and handler, so this order must stay.
    std::unique_ptr<Window> window = loop.CreateWindow({}, handler);
};

// taken is what act must return and also whether the control must end up focused; text, checked
// and selection describe the control afterwards.
struct UserCase {
    const char* name;
    ControlKind kind;
    ControlOptions options;
    // What the program does first; it must notify nobody.
    std::function<void(Control&)> prepare;
    std::function<bool(HeadlessMessageLoop&, Control&)> act;
    bool taken;
    std::vector<Message> expected;
    std::string text;
    bool checked = false;
    int selection = -1;
};

ControlOptions Options(std::function<void(ControlOptions&)> change)
{
    ControlOptions options;
    change(options);
    return options;
}

void ThreeItems(Control& c)
{
    c.AddItem("zero");
    c.AddItem("one");
    c.AddItem("two");
}

void TwoRows(Control& c)
{
    c.AddColumn("name", 100);
    c.InsertRow(-1, {"a"}, -1);
    c.InsertRow(-1, {"b"}, -1);
}

TEST_F(HeadlessControlsTest, WhatTheUserDoesReachesTheWindowWithTheOriginalNotifications)
{
    const auto click = [](HeadlessMessageLoop& l, Control& c) { return l.Click(c); };
    const auto type = [](std::string text) {
        return [text](HeadlessMessageLoop& l, Control& c) { return l.Type(c, text); };
    };
    const auto none = [](Control&) {};
    // Clicking an edit sends SetFocus before Click; typing into an unfocused edit sends SetFocus
    // first and one Change per character. After Focus by the program, typing sends only Change. In
    // a multi-line edit "\n" is stored as "\r\n", even in text the program set. Disabled, hidden,
    // read-only and label controls take nothing, and an index past the last item or row is refused
    // without a message.
    const std::vector<UserCase> cases{
        {"button", ControlKind::Button, Options([](auto& o) { o.text = "OK"; }), none, click, true,
         {Command(kBnClicked)}, "OK"},
        {"check box checks", ControlKind::CheckBox, {}, none, click, true, {Command(kBnClicked)}, "", true},
        {"check box unchecks", ControlKind::CheckBox, {}, [](Control& c) { c.SetCheck(true); }, click, true,
         {Command(kBnClicked)}, "", false},
        {"radio", ControlKind::Radio, {}, none, click, true, {Command(kBnClicked)}, "", true},
        {"disabled button", ControlKind::Button, Options([](auto& o) { o.enabled = false; }), none, click, false, {},
         ""},
        {"hidden check box", ControlKind::CheckBox, {}, [](Control& c) { c.Show(false); }, click, false, {}, ""},
        {"label", ControlKind::Label, Options([](auto& o) { o.text = "x"; }), none, click, false, {}, "x"},
        {"edit clicked", ControlKind::Edit, Options([](auto& o) { o.text = "x"; }), none, click, true,
         {Command(kEnSetFocus), Command(kEnClick)}, "x"},
        {"edit", ControlKind::Edit, {}, [](Control& c) { c.SetText("a"); }, type("bc"), true,
         {Command(kEnSetFocus), Command(kEnChange), Command(kEnChange)}, "abc"},
        {"edit focused by the program", ControlKind::Edit, {}, [](Control& c) { c.Focus(); }, type("b"), true,
         {Command(kEnChange)}, "b"},
        {"return in a single-line edit", ControlKind::Edit, {}, none, type("a\n"), true,
         {Command(kEnSetFocus), Command(kEnChange), kReturnKey}, "a"},
        {"return in a multi-line edit", ControlKind::Edit, Options([](auto& o) { o.multiLine = true; }),
         [](Control& c) { c.SetText("x\ny"); }, type("\nz"), true,
         {Command(kEnSetFocus), Command(kEnChange), Command(kEnChange)}, "x\r\ny\r\nz"},
        {"read-only edit", ControlKind::Edit, Options([](auto& o) { o.readOnly = true; }), none, type("a"), false,
         {}, ""},
        {"drop-down", ControlKind::DropDown, {}, ThreeItems,
         [](HeadlessMessageLoop& l, Control& c) { return l.Choose(c, 2); }, true, {Command(kCbnSelChange)}, "two",
         false, 2},
        {"drop-down, same item", ControlKind::DropDown, {},
         [](Control& c) {
             // Choosing the item already selected is taken and focuses the control, but sends no
             // SelChange.
             ThreeItems(c);
             c.SetSelection(1);
         },
         [](HeadlessMessageLoop& l, Control& c) { return l.Choose(c, 1); }, true, {}, "one", false, 1},
        {"drop-down, no such item", ControlKind::DropDown, {}, ThreeItems,
         [](HeadlessMessageLoop& l, Control& c) { return l.Choose(c, 3); }, false, {}, "", false, -1},
        {"list view row", ControlKind::ListView, {}, TwoRows,
         [](HeadlessMessageLoop& l, Control& c) { return l.SelectRow(c, 1); }, true,
         {ListNotify(kLvnItemChanged), ListNotify(kNmClick)}, "", false, 1},
        {"list view, selected row twice", ControlKind::ListView, {},
         [](Control& c) {
             // Double-clicking a row already selected sends Click and DblClk but no ItemChanged.
             TwoRows(c);
             c.SetSelection(0);
         },
         [](HeadlessMessageLoop& l, Control& c) { return l.DoubleClickRow(c, 0); }, true,
         {ListNotify(kNmClick), ListNotify(kNmDblClk)}, "", false, 0},
        {"list view, no such row", ControlKind::ListView, {}, TwoRows,
         [](HeadlessMessageLoop& l, Control& c) { return l.SelectRow(c, 2); }, false, {}, "", false, -1},
    };
    for (const UserCase& test : cases) {
        SCOPED_TRACE(test.name);
        auto control = Make(test.kind, test.options);
        ASSERT_NE(control, nullptr);
        test.prepare(*control);
        // Cleared after prepare, so only the messages act causes are compared.
        handler.messages.clear();
        EXPECT_EQ(test.act(loop, *control), test.taken);
        EXPECT_EQ(handler.messages, test.expected);
        EXPECT_EQ(control->GetText(), test.text);
        EXPECT_EQ(control->GetCheck(), test.checked);
        EXPECT_EQ(control->GetSelection(), test.selection);
        EXPECT_EQ(control->HasFocus(), test.taken);
    }
}

TEST_F(HeadlessControlsTest, ByteLimitRefusesEveryCharacterThatWouldPassItWhole)
{
    struct LimitCase {
        std::size_t limit;
        bool multiLine;
        std::string before;
        std::string typed;
        std::string after;
        bool allTaken;
    };
    // Each Hangul character is two bytes in CP949, so with a limit of 5: "가나다" stops at 4 bytes
    // because 다 would make 6; "abcd가" refuses 가, which would make 6, yet in "abcd가e" the later e
    // still fits. Characters are refused one by one, and Type returns false when any is refused. A
    // limit of 0 means no limit.
    const std::vector<LimitCase> cases{
        {5, false, "", Cp("가나다"), Cp("가나"), false},
        {5, false, "", Cp("ab가"), Cp("ab가"), true},
        {5, false, "", Cp("abcd가"), "abcd", false},
        {5, false, "", Cp("abcd가e"), "abcde", false},
        {5, false, "a", Cp("가나"), Cp("a가나"), true},
        // The program's own text is not bound by the limit; the user can add nothing to it.
        {5, false, Cp("가나다"), "x", Cp("가나다"), false},
        // A line break reads as "\r\n" and counts two bytes.
        {4, true, "", "a\nbc", "a\r\nb", false},
        {0, false, "", Cp("가나다라마바"), Cp("가나다라마바"), true},
    };
    for (const LimitCase& test : cases) {
        SCOPED_TRACE(util::Cp949::ToUtf8Lossy(test.typed));
        ControlOptions options;
        options.multiLine = test.multiLine;
        options.byteLimit = test.limit;
        options.text = test.before;
        auto edit = Make(ControlKind::Edit, options);
        EXPECT_EQ(loop.Type(*edit, test.typed), test.allTaken);
        EXPECT_EQ(edit->GetText(), test.after);
    }

    // With a limit of 3, 가 takes 2 bytes and 나 would make 4, so it is refused; setting 0
    // afterwards lifts the limit and 나 is taken.
    auto edit = Make(ControlKind::Edit);
    ASSERT_TRUE(edit->SetByteLimit(3));
    loop.Type(*edit, Cp("가나"));
    EXPECT_EQ(edit->GetText(), Cp("가"));
    ASSERT_TRUE(edit->SetByteLimit(0));
    loop.Type(*edit, Cp("나"));
    EXPECT_EQ(edit->GetText(), Cp("가나"));
}

TEST_F(HeadlessControlsTest, CheckingARadioUnchecksTheOthersOfItsGroupOnly)
{
    Recorder otherHandler;
    auto otherWindow = loop.CreateWindow({}, otherHandler);
    ControlOptions start;
    start.groupStart = true;
    std::vector<std::unique_ptr<Control>> radios;
    // Radios 1 and 2 form one group and 4 and 5 another, with a button between them; radio 6 sits
    // in another window.
    radios.push_back(Make(ControlKind::Radio, start, 1));
    radios.push_back(Make(ControlKind::Radio, {}, 2));
    auto between = Make(ControlKind::Button, {}, 3);
    radios.push_back(Make(ControlKind::Radio, start, 4));
    radios.push_back(Make(ControlKind::Radio, {}, 5));
    // The first radio of a window starts a group without being told.
    radios.push_back(loop.CreateControl(otherWindow->Handle(), ControlKind::Radio, 6, {}, {}));

    struct Step {
        std::function<void()> act;
        std::vector<bool> checked;
        std::vector<Message> messages;
    };
    const auto set = [&](std::size_t radio, bool checked) {
        return [&, radio, checked] { radios[radio]->SetCheck(checked); };
    };
    const auto click = [&](std::size_t radio) { return [&, radio] { loop.Click(*radios[radio]); }; };
    // Clicking radio index 1 unchecks index 0 of its group but not other groups, and clicking
    // index 3 unchecks index 2. Checking index 4 in the other window leaves index 3 checked, so
    // groups never cross windows. Clicking a radio that is already checked still sends BnClicked,
    // and a SetCheck never notifies.
    const std::vector<Step> steps{
        {set(0, true), {true, false, false, false, false}, {}},
        {click(1), {false, true, false, false, false}, {Command(kBnClicked, 2)}},
        {set(2, true), {false, true, true, false, false}, {}},
        {click(3), {false, true, false, true, false}, {Command(kBnClicked, 5)}},
        {set(4, true), {false, true, false, true, true}, {}},
        {click(3), {false, true, false, true, true}, {Command(kBnClicked, 5)}},
        {set(1, false), {false, false, false, true, true}, {}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        handler.messages.clear();
        steps[i].act();
        std::vector<bool> checked;
        for (const auto& radio : radios) {
            checked.push_back(radio->GetCheck());
        }
        EXPECT_EQ(checked, steps[i].checked);
        EXPECT_EQ(handler.messages, steps[i].messages);
    }
    // Nothing reaches the other window's handler.
    EXPECT_TRUE(otherHandler.messages.empty());
}

TEST_F(HeadlessControlsTest, ListViewKeepsRowsCellsImagesAndTheSelectedRowWithoutNotifying)
{
    auto list = Make(ControlKind::ListView);
    // FindControl returns the very object Make gave back, which also offers Columns, ImageCount
    // and VisibleRow for inspection.
    auto& fake = *loop.FindControl(window->Handle(), kId);
    ASSERT_EQ(&fake, list.get());
    EXPECT_EQ(list->AddColumn(Cp("제목"), 120), 0);
    EXPECT_EQ(list->AddColumn("size", 40), 1);
    EXPECT_EQ(fake.Columns(), (std::vector<HeadlessControl::Column>{{Cp("제목"), 120}, {"size", 40}}));
    const ControlImage dot{1, 1, {0xFF00FF00}};
    EXPECT_TRUE(list->SetImageList({dot, dot}));
    // The rejected list leaves the two earlier images in place.
    EXPECT_FALSE(list->SetImageList({ControlImage{2, 2, {0}}}));
    EXPECT_EQ(fake.ImageCount(), 2u);

    using Rows = std::vector<std::vector<std::string>>;
    struct Step {
        const char* name;
        std::function<bool()> act;
        Rows rows;
        int selection;
    };
    const auto rows = [&] {
        Rows all;
        for (int row = 0; row < list->GetCount(); ++row) {
            all.push_back({list->GetCell(row, 0), list->GetCell(row, 1)});
        }
        return all;
    };
    // Inserting at 99 with no rows appends at 0, and a third cell beyond the two columns is
    // dropped. Inserting or deleting before the selected row moves the selection with it (1 to 2,
    // then 2 to 1); deleting the selected row clears it to -1.
    const std::vector<Step> steps{
        {"append", [&] { return list->InsertRow(99, {"b", "2", "dropped"}, 1) == 0; }, {{"b", "2"}}, -1},
        {"insert first", [&] { return list->InsertRow(0, {"a"}, -1) == 0; }, {{"a", ""}, {"b", "2"}}, -1},
        {"select", [&] { return list->SetSelection(1); }, {{"a", ""}, {"b", "2"}}, 1},
        {"insert before the selection", [&] { return list->InsertRow(0, {"z", "0"}, 0) == 0; },
         {{"z", "0"}, {"a", ""}, {"b", "2"}}, 2},
        {"set a cell", [&] { return list->SetCell(1, 1, Cp("일")); }, {{"z", "0"}, {"a", Cp("일")}, {"b", "2"}}, 2},
        {"no such column", [&] { return !list->SetCell(1, 2, "x"); }, {{"z", "0"}, {"a", Cp("일")}, {"b", "2"}}, 2},
        {"delete before the selection", [&] { return list->DeleteRow(0); }, {{"a", Cp("일")}, {"b", "2"}}, 1},
        {"delete the selection", [&] { return list->DeleteRow(1); }, {{"a", Cp("일")}}, -1},
        {"no such row", [&] { return !list->DeleteRow(1) && !list->SetSelection(1); }, {{"a", Cp("일")}}, -1},
        {"clear", [&] { return list->SetSelection(0) && list->Clear(); }, {}, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(step.act());
        EXPECT_EQ(rows(), step.rows);
        EXPECT_EQ(list->GetSelection(), step.selection);
    }
    // None of these calls, not even the selection changes, notifies the window.
    EXPECT_TRUE(handler.messages.empty());

    list->InsertRow(-1, {"x"}, 1);
    list->InsertRow(-1, {"y"}, -1);
    EXPECT_EQ(list->GetRowImage(0), 1);
    EXPECT_TRUE(list->SetRowImage(1, 0));
    EXPECT_EQ(list->GetRowImage(1), 0);
    EXPECT_TRUE(list->EnsureVisible(1));
    EXPECT_EQ(fake.VisibleRow(), 1);
    // With two rows, index 2 cannot be made visible.
    EXPECT_FALSE(list->EnsureVisible(2));
}

TEST_F(HeadlessControlsTest, CallsOfAnotherKindChangeNothingAndFail)
{
    struct KindCase {
        ControlKind kind;
        bool text;
        bool check;
        bool limit;
        bool items;
        bool columns;
    };
    // DropDown and ListView take no text, only CheckBox and Radio keep a check, and only Edit
    // takes a byte limit; each control with items or columns ends with one entry, so
    // SetSelection(0) and Clear succeed only for them.
    const std::vector<KindCase> cases{
        {ControlKind::Button, true, false, false, false, false},
        {ControlKind::CheckBox, true, true, false, false, false},
        {ControlKind::Radio, true, true, false, false, false},
        {ControlKind::Edit, true, false, true, false, false},
        {ControlKind::DropDown, false, false, false, true, false},
        {ControlKind::ListView, false, false, false, false, true},
        {ControlKind::Label, true, false, false, false, false},
    };
    for (const KindCase& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.kind));
        auto control = Make(test.kind);
        EXPECT_EQ(control->Kind(), test.kind);
        EXPECT_EQ(control->SetText("t"), test.text);
        EXPECT_EQ(control->SetCheck(true), test.check);
        EXPECT_EQ(control->GetCheck(), test.check);
        EXPECT_EQ(control->SetByteLimit(4), test.limit);
        EXPECT_EQ(control->AddItem("i"), test.items ? 0 : -1);
        EXPECT_EQ(control->AddColumn("c", 10), test.columns ? 0 : -1);
        EXPECT_EQ(control->InsertRow(0, {"r"}, -1), test.columns ? 0 : -1);
        EXPECT_EQ(control->GetCount(), test.items || test.columns ? 1 : 0);
        EXPECT_EQ(control->SetSelection(0), test.items || test.columns);
        EXPECT_EQ(control->Clear(), test.items || test.columns);
    }
    EXPECT_TRUE(handler.messages.empty());
}

TEST_F(HeadlessControlsTest, ClickOnTheWindowGoesToTheControlThereExceptThroughLabels)
{
    auto button = Make(ControlKind::Button, {}, kId, {10, 10, 50, 20});
    auto label = Make(ControlKind::Label, {}, 8, {10, 40, 50, 20});
    auto disabled = Make(ControlKind::CheckBox, Options([](auto& o) { o.enabled = false; }), 9, {10, 70, 50, 20});
    struct ClickCase {
        int x;
        int y;
        std::vector<Message> messages;
    };
    // A point on the button clicks it; a point on a label or on empty window space reaches the
    // window as a plain button down and up at that point, while a disabled check box swallows the
    // click.
    const std::vector<ClickCase> cases{
        {20, 15, {Command(kBnClicked)}},
        {20, 45, {{kMsgLButtonDown, 0, MakePoint(20, 45)}, {kMsgLButtonUp, 0, MakePoint(20, 45)}}},
        {20, 75, {}},
        {100, 5, {{kMsgLButtonDown, 0, MakePoint(100, 5)}, {kMsgLButtonUp, 0, MakePoint(100, 5)}}},
    };
    for (const ClickCase& test : cases) {
        SCOPED_TRACE(test.y);
        handler.messages.clear();
        loop.Click(window->Handle(), test.x, test.y);
        EXPECT_EQ(handler.messages, test.messages);
    }
    button->Show(false);
    handler.messages.clear();
    loop.Click(window->Handle(), 20, 15);
    // Once the button is hidden, the same point goes to the window as a plain down and up.
    EXPECT_EQ(handler.messages.size(), 2u);
}

TEST_F(HeadlessControlsTest, WindowMayDestroyAControlWhileItNotifies)
{
    // An unknown window handle gives no control.
    EXPECT_EQ(loop.CreateControl(window->Handle() + 100, ControlKind::Button, 1, {}, {}), nullptr);

    auto list = Make(ControlKind::ListView);
    TwoRows(*list);
    handler.reaction = [&](std::uint32_t msg, WParam) {
        if (msg == kMsgNotify) {
            list.reset();
        }
    };
    // The list is destroyed on ItemChanged, so Click and DblClk are never sent, yet DoubleClickRow
    // still returns true and the id no longer resolves.
    EXPECT_TRUE(loop.DoubleClickRow(*list, 1));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(handler.messages, (std::vector<Message>{ListNotify(kLvnItemChanged)}));
    EXPECT_EQ(loop.FindControl(window->Handle(), kId), nullptr);

    auto edit = Make(ControlKind::Edit);
    handler.messages.clear();
    handler.reaction = [&](std::uint32_t msg, WParam w) {
        if (msg == kMsgCommand && CommandCode(w) == kEnChange) {
            edit.reset();
        }
    };
    // The edit is destroyed on the first Change, so "b" and "c" are never typed and send nothing.
    EXPECT_TRUE(loop.Type(*edit, "abc"));
    EXPECT_EQ(handler.messages, (std::vector<Message>{Command(kEnSetFocus), Command(kEnChange)}));

    auto focused = Make(ControlKind::Edit);
    handler.messages.clear();
    handler.reaction = [&](std::uint32_t msg, WParam) {
        if (msg == kMsgCommand) {
            focused.reset();
        }
    };
    // Destroyed on SetFocus, before any character, so Type returns false.
    EXPECT_FALSE(loop.Type(*focused, "abc")) << "gone with the focus, nothing was typed";
    EXPECT_EQ(handler.messages, (std::vector<Message>{Command(kEnSetFocus)}));
}

}  // namespace
