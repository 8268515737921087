/*
 * Builds the window layouts of the board-area panels, the voice letter's digit windows, the side
 * panel and its chat windows, each coloured from the palette it is given. Every builder starts a
 * WindowLayout in one of three ways: board-sized with a card frame through BoardPanel, sized
 * explicitly, or hosted on a named element of another window. It then paints fills, fields,
 * labels, glyphs and drawn decorations and adds named elements, some with a ButtonLook. Page and
 * TextBox pair a field frame with the element it surrounds. For picks the builder by window number
 * and returns an empty result for any other number.
 */
#include "tools/skingen/PanelLayouts.h"

#include <initializer_list>
#include <string>

#include "tools/skingen/Furniture.h"
#include "tools/skingen/Geometry.h"

namespace {

using Style = ButtonLook::Style;
using Align = TextPainter::Align;
using Weight = TextPainter::Weight;
using geometry::kBoard;

// The page area below the top row of tab buttons runs from x 8 to 316 and from y 40 to 242. The
// voice letter and the My panel both use it.
constexpr Rect kPanelPage{8, 40, 308, 202};

// Shorthand for a text button with no icon, at 12 pixels unless another size is given.
ButtonLook Text(Style style, const char* label, double pixels = 12)
{
    return ButtonLook::Text(style, label, Icon::None, pixels);
}

// Each panel built through this has the size of kBoard and a card frame. The window number is
// passed on unchanged.
WindowLayout BoardPanel(int window, const Palette& palette)
{
    return WindowLayout(window, kBoard.w, kBoard.h, WindowLayout::Frame::Card, palette);
}

// A web page area: the page paints white, its frame matches the text boxes.
void Page(WindowLayout& layout, const char* name, const Rect& rect)
{
    // The frame is grown by one pixel on each side, so it lies around the page rather than under
    // its edge: {8, 35, 308, 148} gets a frame of {7, 34, 310, 150}.
    layout.Field(rect.Inset(-1, -1), 6);
    layout.Add(name, rect);
}

void TextBox(WindowLayout& layout, const char* name, const Rect& rect)
{
    // Unlike Page, the frame takes the element's own rectangle.
    layout.Field(rect, 5);
    layout.Add(name, rect);
}

WindowLayout Board(const Palette& palette)
{
    // Window 21 starts with a top row: the accent badge, then a grey strip behind the comment
    // text, which sits two pixels in from the strip's left (44 against 42). The page comes next.
    // Last is the text box with two buttons stacked to its right; the lower button ends at 219 +
    // 23 = 242, the same as the box's 190 + 52.
    WindowLayout layout = BoardPanel(21, palette);
    layout.Fill({8, 8, 30, 20}, 10, palette.accent);
    layout.Label("DJ", {8, 8, 30, 20}, {11, Weight::Bold, Align::Centre}, palette.onAccent);
    layout.Fill({42, 8, 274, 20}, 4, Colour::Hex(0xEEEEEE));
    layout.Add("ID_BO_CommentText", {44, 8, 270, 20});
    Page(layout, "ID_BO_WebBoard", {8, 35, 308, 148});
    TextBox(layout, "ID_BO_TEXTCONTENT", {8, 190, 240, 52});
    layout.Add("ID_BO_Send", {252, 190, 64, 26}, Text(Style::Primary, "등록"));
    layout.Add("ID_BO_BoList", {252, 219, 64, 23}, Text(Style::Pill, "목록", 11.5));
    return layout;
}

WindowLayout VoiceLetter(const Palette& palette)
{
    // Window 31 holds two tab buttons, the web element on kPanelPage and the time display with its
    // eight digit regions. Below them come the recording controls, a divider and the echo and
    // volume row.
    WindowLayout layout = BoardPanel(31, palette);
    layout.Add("ID_VO_Main", {8, 8, 88, 26}, ButtonLook::Text(Style::Choice, "녹음하기", Icon::Mic, 11.5));
    layout.Add("ID_VO_Help", {100, 8, 76, 26}, ButtonLook::Text(Style::Choice, "도움말", Icon::Help, 11.5));
    layout.Add("ID_VO_Web", kPanelPage);

    // The time display: elapsed and longest time, each as minutes and seconds.
    const Rect lcd{8, 42, 308, 48};
    layout.Fill(lcd, 8, palette.lcd);
    // The palette is copied into the lambda, so the drawing does not depend on the reference
    // passed in, which the returned layout may outlive.
    layout.Decorate([palette](cairo_t* cr) {
        // The recording dot is a full circle (2π) of radius 4. It is centred at y 66, the middle
        // of the display: 42 + 48 / 2.
        cairo_arc(cr, 24, 66, 4, 0, 6.283185307179586);
        palette.danger.Use(cr);
        cairo_fill(cr);
        for (const double x : {110.0, 214.0}) {
            for (const double y : {60.0, 72.0}) {
                cairo_arc(cr, x, y, 1.8, 0, 6.283185307179586);
                palette.lcdInk.Use(cr);
                cairo_fill(cr);
            }
        }
        // A slash at half strength, from (166, 56) down to (158, 76), stands between the elapsed
        // time and the longest time.
        cairo_move_to(cr, 166, 56);
        cairo_line_to(cr, 158, 76);
        palette.lcdInk.Use(cr, 0.5);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    });
    layout.Label("REC", {31, 58, 30, 16}, {10, Weight::Bold, Align::Left}, palette.lcdInk.Mix(palette.lcd, 0.35));
    // Centres the digits vertically on the display. Integer division rounds an odd leftover down,
    // which puts the extra pixel below the digits.
    const int digitTop = lcd.y + (lcd.h - geometry::kDigitHeight) / 2;
    // Left edges of the eight digits, in pairs 18 apart: minutes and seconds of the elapsed time,
    // then of the longest time. Gaps are left for the colons at 110 and 214 and for the slash near
    // 162.
    const int lefts[8] = {70, 88, 118, 136, 174, 192, 222, 240};
    for (int i = 0; i < 8; ++i) {
        // Gives the names ID_VO_Digit01 to ID_VO_Digit08. The fixed "0" only works while there are
        // fewer than ten. Digits hosts window 39 on the first of these names and window 46 on the
        // last.
        layout.Add("ID_VO_Digit0" + std::to_string(i + 1),
                   {lefts[i], digitTop, geometry::kDigitWidth, geometry::kDigitHeight});
    }

    layout.Add("ID_VO_Progress", {16, 98, 292, 14});
    layout.Add("ID_VO_MSG", {16, 116, 292, 18});
    ButtonLook record = ButtonLook::RoundButton(Icon::Record, true);
    // The record button is 46 high and starts at y 140; the smaller buttons are 36 high and start
    // at y 145, so all their centres lie on y 163. The submit button, 148 + 30 / 2, shares that
    // line.
    layout.Add("ID_VO_Record", {24, 140, 46, 46}, record);
    layout.Add("ID_VO_Stop", {80, 145, 36, 36}, ButtonLook::IconButton(Icon::Stop));
    layout.Add("ID_VO_Preview", {122, 145, 36, 36}, ButtonLook::IconButton(Icon::Play));
    layout.Add("ID_VO_Reset", {164, 145, 36, 36}, ButtonLook::IconButton(Icon::Trash));
    layout.Add("ID_VO_Submit", {216, 148, 96, 30}, ButtonLook::Text(Style::Primary, "사연 보내기", Icon::Send));
    layout.Decorate([palette](cairo_t* cr) { Furniture::Divider(cr, palette.border, 16, 308, 196); });
    // The mic glyph's centre y 218 matches the middle of the echo element (209 + 18 / 2) and of
    // the volume element (211 + 14 / 2).
    layout.Glyph(Icon::Mic, 24, 218, 15, palette.muted);
    layout.Add("ID_VO_Echo", {36, 209, 52, 18});
    layout.Add("ID_VO_VOL", {92, 211, 216, 14});
    return layout;
}

// The digit windows lie on the time display; each shows one of its ten figures at a time.
WindowLayout Digits(int window, const Palette& palette)
{
    // The host element is found through window − 38: window 39 gets ID_VO_Digit01 of window 31,
    // and window 46 gets ID_VO_Digit08. For only sends windows 39 to 46 here.
    WindowLayout layout = WindowLayout::Hosted(window, 31, "ID_VO_Digit0" + std::to_string(window - 38), palette);
    // All ten figures, named ID_DG_00 to ID_DG_09, share one rectangle at the window's origin.
    // Which of them shows is not decided here; WindowComposer picks one from kFigures.
    for (int figure = 0; figure < 10; ++figure) {
        layout.Add("ID_DG_0" + std::to_string(figure), {0, 0, geometry::kDigitWidth, geometry::kDigitHeight},
                   ButtonLook::Indexed(Style::Digit, figure));
    }
    return layout;
}

WindowLayout Memo(const Palette& palette)
{
    // Window 51 holds three tab buttons 76 pixels apart, the new-memo element and the memo page.
    WindowLayout layout = BoardPanel(51, palette);
    layout.Add("ID_JJ_Recv", {8, 8, 72, 26}, Text(Style::Choice, "받은쪽지", 11.5));
    layout.Add("ID_JJ_Sent", {84, 8, 72, 26}, Text(Style::Choice, "보낸쪽지", 11.5));
    layout.Add("ID_JJ_Write", {160, 8, 72, 26}, ButtonLook::Text(Style::Choice, "쓰기", Icon::Pencil, 11.5));
    // The program writes the count of new memos on it.
    layout.Add("ID_JJ_New", {238, 12, 78, 18}, Text(Style::Choice, ""));
    // The page frame grows kMemoBrowser by one pixel. Window 52, the write form, takes
    // kMemoBrowser's size, and WindowComposer lays it on ID_JJ_Browser.
    Page(layout, "ID_JJ_Browser", geometry::kMemoBrowser);
    return layout;
}

WindowLayout MemoWrite(const Palette& palette)
{
    // Window 52 is sized to the memo page it lies on rather than to kBoard, so it is not built
    // through BoardPanel.
    const Rect size = geometry::kMemoBrowser;
    WindowLayout layout(52, size.w, size.h, WindowLayout::Frame::Card, palette);
    // The first row holds the caption, the receiver box and the friend button, ending at x 300.
    // The content box below shares that right edge (8 + 292), and so does the send button (220 +
    // 80).
    layout.Label("받는 사람", {8, 8, 58, 22}, {11.5, Weight::Regular, Align::Left}, palette.muted);
    TextBox(layout, "ID_JJWR_Receiver", {66, 8, 170, 22});
    layout.Add("ID_JJWR_Add", {240, 8, 60, 22}, Text(Style::Pill, "친구 선택", 11));
    TextBox(layout, "ID_JJWR_Content", {8, 36, 292, 128});
    layout.Add("ID_JJWR_Send", {220, 170, 80, 26}, ButtonLook::Text(Style::Primary, "보내기", Icon::Send));
    return layout;
}

WindowLayout My(const Palette& palette)
{
    // Window 56 holds three icon tabs and the browser on the shared page area.
    WindowLayout layout = BoardPanel(56, palette);
    layout.Add("ID_MW_MYPG", {8, 8, 100, 26}, ButtonLook::Text(Style::Choice, "My프로그램", Icon::Star, 11.5));
    layout.Add("ID_MW_NOTI", {112, 8, 68, 26}, ButtonLook::Text(Style::Choice, "알림", Icon::Bell, 11.5));
    layout.Add("ID_MW_FRIE", {184, 8, 68, 26}, ButtonLook::Text(Style::Choice, "친구", Icon::Users, 11.5));
    Page(layout, "ID_MW_Browser", kPanelPage);
    return layout;
}

WindowLayout Gift(const Palette& palette)
{
    // Window 57 has four tabs at 77-pixel steps. The last is widened to 77 so that its right edge
    // meets 316, the right edge of the page.
    WindowLayout layout = BoardPanel(57, palette);
    layout.Add("ID_KW_Used", {8, 8, 74, 26}, Text(Style::Choice, "사용내역", 11.5));
    layout.Add("ID_KW_Charged", {85, 8, 74, 26}, Text(Style::Choice, "충전내역", 11.5));
    layout.Add("ID_KW_Gift", {162, 8, 74, 26}, Text(Style::Choice, "선물내역", 11.5));
    layout.Add("ID_KW_Mall", {239, 8, 77, 26}, ButtonLook::Text(Style::Choice, "키위몰", Icon::Cart, 11.5));
    // The page is 174 high, ending at y 214, to leave room for the count row. The glyph's centre y
    // 230 is the middle of that row's labels: 221 + 18 / 2.
    Page(layout, "ID_KW_Browser", {8, 40, 308, 174});
    layout.Glyph(Icon::Kiwi, 20, 230, 14, palette.accent);
    layout.Label("보유 키위", {32, 221, 100, 18}, {11.5, Weight::Regular, Align::Left}, palette.muted);
    // The count is a bare element; the matching sample in WindowComposer draws its text
    // right-aligned in it.
    layout.Add("ID_KW_Count", {180, 221, 130, 18});
    return layout;
}

WindowLayout GiftForm(const Palette& palette)
{
    // Window 61 holds a heading with a glyph, two caption rows 28 pixels apart with captions at x
    // 12 and boxes at x 96, the content box, and the send button at its lower right.
    WindowLayout layout = BoardPanel(61, palette);
    const TextPainter::Style caption{11.5, Weight::Regular, Align::Left};
    // The glyph's centre y 19 lines up with the middle of the heading: 8 + 22 / 2.
    layout.Glyph(Icon::Gift, 20, 19, 16, palette.accent);
    layout.Label("키위 선물하기", {32, 8, 200, 22}, {13, Weight::Bold, Align::Left}, palette.text);
    layout.Label("선물할 키위", {12, 38, 80, 22}, caption, palette.muted);
    TextBox(layout, "ID_KWGV_SelCount", {96, 38, 100, 22});
    layout.Label("받는 사람", {12, 66, 80, 22}, caption, palette.muted);
    TextBox(layout, "ID_KWGV_Receiver", {96, 66, 150, 22});
    layout.Add("ID_KWGV_Add", {250, 66, 62, 22}, Text(Style::Pill, "친구 선택", 11));
    TextBox(layout, "ID_KWGV_Content", {12, 96, 300, 108});
    layout.Add("ID_KWGV_Send", {222, 212, 90, 28}, ButtonLook::Text(Style::Primary, "선물하기", Icon::Gift));
    return layout;
}

WindowLayout WritingForm(const Palette& palette)
{
    // Window 36 is the bottom row of Board on its own, at height 64. The text box and the two
    // buttons keep their x places and move up to y 8.
    WindowLayout layout(36, kBoard.w, 64, WindowLayout::Frame::Card, palette);
    TextBox(layout, "ID_TK_TEXTCONTENT", {8, 8, 240, 48});
    layout.Add("ID_TK_Send", {252, 8, 64, 26}, Text(Style::Primary, "등록"));
    layout.Add("ID_TK_BoList", {252, 36, 64, 22}, Text(Style::Pill, "목록", 11.5));
    return layout;
}

WindowLayout SidePanel(const Palette& palette)
{
    // Window 28 is a titled window as wide as the main area plus the tab strip. It holds the
    // content card, the advert area six pixels below that card, and the tab strip card. Its height
    // ends ten pixels below the advert.
    const Rect content = geometry::kSideContent;
    const Rect strip = geometry::kTabStrip;
    const Rect ad{8, content.Bottom() + 6, 324, 90};
    WindowLayout layout(28, geometry::kMainWidth + geometry::kStripWidth, ad.Bottom() + 10, WindowLayout::Frame::Window,
                        palette);
    layout.SetTitle("콘텐츠 · 초원톡", 36);
    // The close button is placed from the layout's width, 34 in from the right, leaving an 8-pixel
    // margin whatever that width is. At y 5 and 26 high, its middle is at y 18, half of the 36
    // passed to SetTitle.
    layout.Add("ID_O_Close", {layout.Width() - 34, 5, 26, 26}, ButtonLook::TitleButton(Icon::Close, true));
    layout.Card(content);
    // The chat glyph, in the border colour, marks the middle of the content card; the element
    // added next covers the same rectangle.
    layout.Glyph(Icon::Chat, content.CentreX(), content.CentreY(), 30, palette.border);
    layout.Add("ID_O_Content", content);
    layout.Fill(ad, 6, palette.surfaceAlt);
    layout.Add("ID_O_AD", ad);
    layout.Card(strip);
    // The tab list starts 26 below the strip's top. The up and down buttons sit 4 pixels inside
    // the strip's top and bottom edges.
    layout.Add("ID_O_TabMenuUp", {strip.x + 6, strip.y + 4, 44, 20}, ButtonLook::IconButton(Icon::ChevronUp));
    layout.Add("ID_O_TabMenu", {strip.x + 2, strip.y + 26, 52, 480});
    layout.Add("ID_O_TabMenuDown", {strip.x + 6, strip.Bottom() - 24, 44, 20},
               ButtonLook::IconButton(Icon::ChevronDown));
    return layout;
}

WindowLayout ChatRoom(const Palette& palette)
{
    // Window 58 is sized to kSideContent, because WindowComposer lays it on ID_O_Content of window
    // 28.
    const Rect size = geometry::kSideContent;
    WindowLayout layout(58, size.w, size.h, WindowLayout::Frame::Card, palette);
    // The top row runs from y 3 to 24: two list boxes, the head count, and the leave button ending
    // at x 320.
    TextBox(layout, "ID_MT_CHANNEL_LIST", {4, 3, 112, 21});
    TextBox(layout, "ID_MT_PROGRAM_LIST", {120, 3, 108, 21});
    // The program writes the head count in a fixed dark blue, so it stands on a light field in every skin.
    layout.Field({232, 4, 44, 19}, 9.5);
    layout.Add("ID_MT_MANCOUNT", {232, 4, 44, 19}, ButtonLook::PlainButton(false));
    layout.Add("ID_MT_OUT", {280, 3, 40, 21}, Text(Style::Pill, "나가기", 11));

    // The program lays its notice and chat views at fixed places; the frames surround them.
    layout.Field({1, 27, 320, 45}, 6);
    // The notice element lies one pixel inside its field on the top and left, and two pixels
    // inside on the right (319 against 321) and bottom (70 against 72).
    layout.Add("ID_MT_NOTICE", {2, 28, 317, 42});
    // This second field frames the chat view and has no element of its own.
    layout.Field({1, 77, 320, 224}, 6);

    // Window 63, the nickname emoticon strip, is laid on this element.
    layout.Add("ID_MT_EMOTICON_NICK_CHANGE", geometry::kNickStrip);
    layout.Add("ID_MT_EMOTICON_NICK_SEL", {268, 305, 52, 22}, Text(Style::Pill, "선택", 11));
    TextBox(layout, "ID_MT_NICK", {4, 332, 316, 22});
    // The input view starts 20 pixels left of this element.
    layout.Field({4, 360, 316, 96}, 6);
    // The element starts 20 pixels right of its field (24 against 4), so the view that starts 20
    // pixels further left lines up with the field's edge.
    layout.Add("ID_MT_MESSAGE", {24, 360, 296, 96});

    // Three icon buttons, 30 wide at 32-pixel steps, cover x 4 to 98, the span the chat-change
    // element below also takes.
    layout.Add("ID_MT_EMOTICON", {4, 462, 30, 28}, ButtonLook::IconButton(Icon::Smiley));
    layout.Add("ID_MT_COLOR", {36, 462, 30, 28}, ButtonLook::IconButton(Icon::Palette));
    layout.Add("ID_MT_CLEAR", {68, 462, 30, 28}, ButtonLook::IconButton(Icon::Eraser));
    // Nothing is shown on it; it keeps to the emoticon buttons.
    layout.Add("ID_MT_EMOTICON_CHAT_CHANGE", {4, 462, 94, 28});
    layout.Add("ID_MT_INVITE", {104, 462, 88, 28}, ButtonLook::Text(Style::Pill, "초대하기", Icon::UserPlus, 11.5));
    layout.Add("ID_MT_SEND", {236, 462, 84, 28}, ButtonLook::Text(Style::Primary, "보내기", Icon::Send));
    return layout;
}

// Builds a window with a title bar. Both pickers pass 30, and their close buttons, at y 3 and 24
// high, are centred on y 15.
WindowLayout Picker(int window, const char* title, int width, int height, const Palette& palette)
{
    WindowLayout layout(window, width, height, WindowLayout::Frame::Window, palette);
    layout.SetTitle(title, 30);
    return layout;
}

WindowLayout EmoticonPicker(const Palette& palette)
{
    // Window 59 has 4 columns by 3 rows of 40-pixel buttons at 42-pixel steps; button 5 lands in
    // column 1, row 1, at (52, 80). The last button ends at 10 + 126 + 40 = 176 across and 38 + 84
    // + 40 = 162 down, inside the card's 180 and 168.
    WindowLayout layout = Picker(59, "이모티콘", 186, 206, palette);
    layout.Add("ID_MT_EM_CLOSE", {158, 3, 24, 24}, ButtonLook::TitleButton(Icon::Close, true));
    layout.Card({6, 34, 174, 134}, 8);
    for (int i = 0; i < 12; ++i) {
        layout.Add("ID_MT_EM_" + std::to_string(i), {10 + 42 * (i % 4), 38 + 42 * (i / 4), 40, 40},
                   ButtonLook::Indexed(Style::Emoticon, i));
    }
    // This button sits below the card, from y 174 to 200, in a window 206 high.
    layout.Add("ID_MT_EM_DELETE", {10, 174, 166, 26}, Text(Style::Pill, "선택 안 함", 11.5));
    return layout;
}

WindowLayout ColourPicker(const Palette& palette)
{
    struct Choice {
        const char* name;
        std::uint32_t rgb;
    };
    // The sixteen colour names of the chat pages.
    constexpr Choice kChoices[] = {
        {"ID_MT_CL_BLACK", 0x000000},   {"ID_MT_CL_MAROON", 0x800000}, {"ID_MT_CL_BLUE", 0x0000FF},
        {"ID_MT_CL_TEAL", 0x008080},    {"ID_MT_CL_RED", 0xFF0000},    {"ID_MT_CL_GREEN", 0x008000},
        {"ID_MT_CL_FUCHSIA", 0xFF00FF}, {"ID_MT_CL_GRAY", 0x808080},   {"ID_MT_CL_LIME", 0x00FF00},
        {"ID_MT_CL_OLIVE", 0x808000},   {"ID_MT_CL_AQUA", 0x00FFFF},   {"ID_MT_CL_SILVER", 0xC0C0C0},
        {"ID_MT_CL_YELLOW", 0xFFFF00},  {"ID_MT_CL_NAVY", 0x000080},   {"ID_MT_CL_PURPLE", 0x800080},
        {"ID_MT_CL_WHITE", 0xFFFFFF},
    };
    // Window 60 has 4 by 4 swatches of 28 pixels at 32-pixel steps; swatch 6 lands in column 2,
    // row 1, at (74, 70). The last swatch ends at (134, 162), inside the card, which reaches 138
    // and 168.
    WindowLayout layout = Picker(60, "글자 색", 144, 174, palette);
    layout.Add("ID_MT_CL_CLOSE", {116, 3, 24, 24}, ButtonLook::TitleButton(Icon::Close, true));
    layout.Card({6, 34, 132, 134}, 8);
    for (int i = 0; i < 16; ++i) {
        layout.Add(kChoices[i].name, {10 + 32 * (i % 4), 38 + 32 * (i / 4), 28, 28},
                   ButtonLook::SwatchButton(Colour::Hex(kChoices[i].rgb)));
    }
    return layout;
}

// The strip lies on the chat room's element; "none" comes first, then the twelve emoticons.
WindowLayout NickStrip(const Palette& palette)
{
    // Window 63 is laid on ID_MT_EMOTICON_NICK_CHANGE of window 58. Its choices are squares of
    // side kNickChoice in a single row.
    WindowLayout layout = WindowLayout::Hosted(63, 58, "ID_MT_EMOTICON_NICK_CHANGE", palette);
    const int side = geometry::kNickChoice;
    // The "none" choice, index −1, takes the first square; emoticon i takes square i + 1.
    layout.Add("ID_MT_NICK_EM_NULL", {0, 0, side, side}, ButtonLook::Indexed(Style::Emoticon, -1));
    for (int i = 0; i < 12; ++i) {
        // Numbers are padded to two digits: 0 becomes "00" and 11 stays "11", giving
        // ID_MT_NICK_EM_00 to ID_MT_NICK_EM_11.
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        layout.Add("ID_MT_NICK_EM_" + number, {(i + 1) * side, 0, side, side}, ButtonLook::Indexed(Style::Emoticon, i));
    }
    return layout;
}

WindowLayout ChatIntro(const Palette& palette)
{
    const Rect size = geometry::kSideContent;
    // Window 64 is sized, like the chat room, to the side panel's card.
    WindowLayout layout(64, size.w, size.h, WindowLayout::Frame::Card, palette);
    Page(layout, "ID_MTINTRO_WEB", {4, 4, 316, 232});
    layout.Glyph(Icon::Chat, 17, 254, 15, palette.accent);
    layout.Label("My 프로그램 채팅방", {30, 244, 220, 20}, {12.5, Weight::Bold, Align::Left}, palette.text);
    // The row look is set field by field: the row style with the chat icon and no label.
    ButtonLook row;
    row.style = Style::Row;
    row.icon = Icon::Chat;
    // Eight title rows, each with a count beside it, run 28 pixels apart from y 268; the last
    // starts at 268 + 7 × 28 = 464. They are named _00 to _07.
    for (int i = 0; i < 8; ++i) {
        const int top = 268 + 28 * i;
        const std::string number = "0" + std::to_string(i);
        layout.Add("ID_MTINTRO_TITLE_" + number, {8, top, 228, 26}, row);
        layout.Add("ID_MTINTRO_COUNT_" + number, {238, top, 78, 26}, ButtonLook::PlainButton(false));
    }
    // The notice for an empty list lies over the first rows. WindowComposer hides the title and
    // count rows, so the notice shows alone in the previews.
    ButtonLook empty = ButtonLook::Text(Style::Notice, "등록된 My프로그램이 없습니다.", Icon::Star);
    layout.Add("ID_MTINTRO_NO_MYPGM", {8, 286, 308, 90}, empty);
    // The add button is centred under the notice: 96 + 132 / 2 = 162 = 8 + 308 / 2.
    layout.Add("ID_MTINTRO_ADD_MYPGM", {96, 384, 132, 30},
               ButtonLook::Text(Style::Primary, "My프로그램 등록", Icon::None, 11.5));
    return layout;
}

}  // namespace

// Each window number maps to one builder. The digit windows 39 to 46 are caught by range in the
// default branch, and any other number gives an empty result.
std::optional<WindowLayout> PanelLayouts::For(int window, const Palette& palette)
{
    switch (window) {
    case 21:
        return Board(palette);
    case 31:
        return VoiceLetter(palette);
    case 51:
        return Memo(palette);
    case 52:
        return MemoWrite(palette);
    case 56:
        return My(palette);
    case 57:
        return Gift(palette);
    case 61:
        return GiftForm(palette);
    case 36:
        return WritingForm(palette);
    case 28:
        return SidePanel(palette);
    case 58:
        return ChatRoom(palette);
    case 59:
        return EmoticonPicker(palette);
    case 60:
        return ColourPicker(palette);
    case 63:
        return NickStrip(palette);
    case 64:
        return ChatIntro(palette);
    default:
        if (window >= 39 && window <= 46) {
            return Digits(window, palette);
        }
        return std::nullopt;
    }
}
