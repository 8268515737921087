/*
 * Builds the WindowLayout of each dialog-like window from its window number: login, preferences,
 * about, the web popups, the voice letter form, the message box, the notification balloon and the
 * advertisement windows. Each builder creates a windowed layout with the window's number, size and
 * palette, and sets its title. It then adds named regions, some with a ButtonLook, plus labels,
 * cards, fills and Decorate callbacks that paint onto the background. DialogLayouts::For chooses
 * the builder. Page, TextBox and Section keep the repeated field and card drawing in one place.
 */
#include "tools/skingen/DialogLayouts.h"

#include <initializer_list>
#include <string>

#include "tools/skingen/Furniture.h"

namespace {

using Style = ButtonLook::Style;
using Align = TextPainter::Align;
using Weight = TextPainter::Weight;

// A look with label only and no icon, at 12 pixels unless given.
ButtonLook Text(Style style, const char* label, double pixels = 12)
{
    return ButtonLook::Text(style, label, Icon::None, pixels);
}

void Page(WindowLayout& layout, const std::string& name, const Rect& rect)
{
    // The field is drawn on the region inset by -1, -1 with radius 6, while TextBox uses the
    // region itself with radius 5. In both cases the named region keeps the exact rectangle.
    layout.Field(rect.Inset(-1, -1), 6);
    layout.Add(name, rect);
}

void TextBox(WindowLayout& layout, const char* name, const Rect& rect)
{
    layout.Field(rect, 5);
    layout.Add(name, rect);
}

// A card with a caption and its icon; the dialog's own controls lie on it.
void Section(WindowLayout& layout, const Rect& card, const char* caption, Icon icon)
{
    const Palette& palette = layout.Colours();
    layout.Card(card);
    // For the general card {12, 46, 222, 196}, the glyph goes at (31, 63) and the caption box is
    // {44, 52, 182, 22}.
    layout.Glyph(icon, card.x + 19, card.y + 17, 15, palette.accent);
    layout.Label(caption, {card.x + 32, card.y + 6, card.w - 40, 22}, {12.5, Weight::Bold, Align::Left}, palette.text);
}

WindowLayout Login(const Palette& palette)
{
    // Window 15 is 300 by 186. The close region at x 268, 26 wide, ends at 294, leaving 6 pixels
    // at the right edge.
    WindowLayout layout(15, 300, 186, WindowLayout::Frame::Window, palette);
    layout.SetTitle("OBK 코뿔소 로그인", 36);
    layout.Add("ID_L_Cancel", {268, 5, 26, 26}, ButtonLook::TitleButton(Icon::Close, true));
    const TextPainter::Style caption{12, Weight::Regular, Align::Left};
    layout.Label("아이디", {18, 49, 46, 26}, caption, palette.muted);
    TextBox(layout, "ID_L_TextID", {66, 49, 140, 26});
    layout.Label("암호", {18, 80, 46, 26}, caption, palette.muted);
    TextBox(layout, "ID_L_TextPWD", {66, 80, 140, 26});
    // The OK button runs from y 49 to 106, spanning both text-box rows: 49 to 75 and 80 to 106.
    layout.Add("ID_L_OK", {212, 49, 76, 57}, Text(Style::Primary, "로그인", 13));
    // No look is passed for the two check boxes.
    layout.Add("ID_L_remChk", {66, 114, 104, 18});
    layout.Add("ID_L_autoChk", {176, 114, 112, 18});
    // The divider at y 142 separates the form from the row of links below it.
    layout.Decorate([palette](cairo_t* cr) { Furniture::Divider(cr, palette.border, 14, 286, 142); });
    layout.Add("ID_L_Find", {10, 152, 132, 24}, Text(Style::Link, "아이디/비밀번호 찾기", 11.5));
    layout.Add("ID_L_JoinMem", {146, 152, 66, 24}, Text(Style::Link, "회원가입", 11.5));
    layout.Add("ID_L_Info", {216, 152, 74, 24}, Text(Style::Link, "이용안내", 11.5));
    // The separators sit in the gaps between links: Find ends at 142 and JoinMem starts at 146,
    // giving 144; JoinMem ends at 212 and Info starts at 216, giving 214. Decorate runs its
    // callback later, so palette and the loop's x are captured by value.
    for (const double x : {144.0, 214.0}) {
        layout.Decorate([palette, x](cairo_t* cr) {
            cairo_rectangle(cr, x, 158, 1, 12);
            palette.border.Use(cr);
            cairo_fill(cr);
        });
    }
    return layout;
}

// The preferences dialog's own check boxes, radios, lists and buttons lie on the regions.
WindowLayout Preferences(const Palette& palette)
{
    // Window 23 is 480 by 530.
    WindowLayout layout(23, 480, 530, WindowLayout::Frame::Window, palette);
    layout.SetTitle("환경설정", 36);
    layout.Add("ID_X2_Close", {446, 5, 26, 26}, ButtonLook::TitleButton(Icon::Close, true));

    Section(layout, {12, 46, 222, 196}, "일반", Icon::Gear);
    const char* general[] = {"ID_X2_StartWithWin", "ID_X2_AutoLogin",      "ID_X2_StartWithOnair", "ID_X2_OnTop",
                             "ID_X2_HotMuteKey",   "ID_X2_UseTimeMachine", "ID_X2_StartWithToday"};
    // Rows are 22 pixels apart. The seventh, i = 6, has its top at 208 and its bottom at 228,
    // inside the card that ends at 242.
    for (int i = 0; i < 7; ++i) {
        layout.Add(general[i], {24, 76 + 22 * i, 200, 20});
    }

    Section(layout, {242, 46, 226, 92}, "스킨", Icon::Palette);
    for (int i = 0; i < 4; ++i) {
        // A two-by-two grid: for i = 3, left is 362 and top is 104.
        const int left = 256 + 106 * (i % 2);
        const int top = 76 + 28 * (i / 2);
        const Palette skin = Palette::ForPack("skin" + std::to_string(i + 1));
        // Each swatch uses that skin's own palette, so the preview shows the skin whatever the
        // current palette is. The values are copied into the callback because it runs after this
        // loop.
        layout.Decorate([skin, left, top](cairo_t* cr) {
            Furniture::Gradient(cr, {left, top + 2, 16, 16}, 4, skin.titleTop, skin.accent);
        });
        // The regions are named ID_X2_Skin1 to ID_X2_Skin4, each starting 20 pixels right of its
        // swatch.
        layout.Add("ID_X2_Skin" + std::to_string(i + 1), {left + 20, top, 70, 20});
    }

    Section(layout, {242, 146, 226, 96}, "자동 종료", Icon::Exit);
    layout.Add("ID_X2_AutoShutdown", {254, 174, 200, 20});
    layout.Add("ID_X2_AfterProgram", {270, 196, 190, 20});
    layout.Add("ID_X2_AfterTime", {270, 218, 94, 20});
    const TextPainter::Style unit{12, Weight::Regular, Align::Left};
    // The hour and minute regions each have a unit label placed just right of them.
    layout.Add("ID_X2_SelHour", {366, 217, 36, 22});
    layout.Label("시", {404, 217, 12, 22}, unit, palette.muted);
    layout.Add("ID_X2_SelMin", {418, 217, 36, 22});
    layout.Label("분", {456, 217, 12, 22}, unit, palette.muted);

    Section(layout, {12, 250, 456, 226}, "예약 실행", Icon::Star);
    layout.Add("ID_X2_Reserve", {24, 280, 176, 20});
    layout.Add("ID_X2_ResMyProgram", {40, 302, 160, 20});
    layout.Add("ID_X2_ResSelect", {40, 324, 160, 20});
    layout.Add("ID_X2_LarkFM", {24, 356, 84, 26});
    layout.Add("ID_X2_PulseFM", {112, 356, 84, 26});
    layout.Add("ID_X2_ChkWeekDay", {24, 390, 80, 20});
    layout.Add("ID_X2_ChkWeekEnd", {108, 390, 80, 20});
    Page(layout, "ID_X2_List", {208, 280, 250, 186});

    // Cancel ends at 388 + 80 = 468, matching the right edge of the cards (12 + 456).
    layout.Add("ID_X2_OK", {300, 488, 80, 32}, Text(Style::Primary, "확인"));
    layout.Add("ID_X2_Cancel", {388, 488, 80, 32}, Text(Style::Pill, "취소"));
    return layout;
}

WindowLayout About(const Palette& palette)
{
    WindowLayout layout(24, 320, 224, WindowLayout::Frame::Window, palette);
    layout.SetTitle("프로그램 정보", 36);
    layout.Add("ID_X3_Close", {286, 5, 26, 26}, ButtonLook::TitleButton(Icon::Close, true));
    // x 160 is half the 320-pixel width.
    layout.Decorate([palette](cairo_t* cr) { Furniture::Logo(cr, 160, 80, 56, palette.accent, palette.onAccent); });
    layout.Label("OBK 코뿔소", {0, 114, 320, 28}, {18, Weight::Bold, Align::Centre}, palette.text);
    layout.Add("ID_X3_AboutText", {20, 150, 280, 58});
    return layout;
}

// Popups: a title bar the program writes the title on and drags the window by, and one web page.
WindowLayout Popup(int window, const std::string& prefix, bool closable, const Palette& palette)
{
    constexpr int kWidth = 420;
    constexpr int kHeight = 520;
    WindowLayout layout(window, kWidth, kHeight, WindowLayout::Frame::Window, palette);
    layout.SetTitle("", 34);
    // When closable, the title region is 348 wide and ends at 382, leaving room for the close
    // button at 388 to 414. Otherwise it is 376 wide and reaches 410.
    layout.Add(prefix + "Title", {34, 7, kWidth - (closable ? 72 : 44), 20}, ButtonLook::PlainButton(false));
    if (closable) {
        layout.Add(prefix + "Close", {kWidth - 32, 4, 26, 26}, ButtonLook::TitleButton(Icon::Close, true));
    }
    // The page is {8, 42, 404, 470}, ending at 512, which is 8 pixels above the bottom.
    Page(layout, prefix + "Browser", {8, 42, kWidth - 16, kHeight - 50});
    return layout;
}

// The voice letter form: the service's page that takes the recorded letter.
WindowLayout VoiceForm(const Palette& palette)
{
    constexpr int kWidth = 420;
    constexpr int kHeight = 480;
    WindowLayout layout(37, kWidth, kHeight, WindowLayout::Frame::Window, palette);
    layout.SetTitle("사연 보내기", 34);
    layout.Add("ID_VP_Close", {kWidth - 32, 4, 26, 26}, ButtonLook::TitleButton(Icon::Close, true));
    Page(layout, "ID_VP_Web", {8, 42, kWidth - 16, kHeight - 50});
    return layout;
}

WindowLayout Message(const Palette& palette)
{
    WindowLayout layout(66, 320, 170, WindowLayout::Frame::Window, palette);
    layout.SetTitle("", 34);
    layout.Add("ID_POPZ_Title", {34, 7, 248, 20}, ButtonLook::PlainButton(false));
    layout.Add("ID_POPZ_Close", {288, 4, 26, 26}, ButtonLook::TitleButton(Icon::Close, true));
    // The card lies 8 pixels outside the message region on every side: {8, 42, 304, 76} around
    // {16, 50, 288, 60}.
    layout.Card({8, 42, 304, 76});
    layout.Add("ID_POPZ_Message", {16, 50, 288, 60}, ButtonLook::PlainButton(false));
    // 120 + 80 / 2 = 160 centres the button in the 320-pixel window.
    layout.Add("ID_POPZ_OK", {120, 128, 80, 32}, Text(Style::Primary, "확인"));
    return layout;
}

WindowLayout Balloon(const Palette& palette)
{
    WindowLayout layout(47, 240, 124, WindowLayout::Frame::Window, palette);
    layout.SetTitle("OBK 코뿔소 알림", 28);
    layout.Add("ID_B_CLOSE", {212, 2, 24, 24}, ButtonLook::TitleButton(Icon::Close, true));
    // The message lines are black on white, whatever the skin.
    layout.Fill({6, 34, 228, 84}, 6, palette.field);
    for (int i = 0; i < 4; ++i) {
        // The regions are ID_B_MSG1 to ID_B_MSG4 with tops at 40, 58, 76 and 94. The last ends at
        // 110, inside the fill that ends at 118.
        layout.Add("ID_B_MSG" + std::to_string(i + 1), {14, 40 + 18 * i, 212, 16});
    }
    return layout;
}

WindowLayout Advert(int window, const std::string& prefix, int webWidth, int webHeight, const Palette& palette)
{
    // The window adds 8-pixel margins at each side and 38 above plus 8 below the page. A 300 by
    // 250 page gives a 316 by 296 window.
    const int width = webWidth + 16;
    WindowLayout layout(window, width, webHeight + 46, WindowLayout::Frame::Window, palette);
    layout.SetTitle("OBK 코뿔소", 30);
    // The AD badge spans width - 62 to width - 34, just left of the close region at width - 28.
    layout.Fill({width - 62, 8, 28, 15}, 7.5, palette.accent);
    layout.Label("AD", {width - 62, 8, 28, 15}, {9.5, Weight::Bold, Align::Centre}, palette.onAccent);
    layout.Add(prefix + "Close", {width - 28, 3, 24, 24}, ButtonLook::TitleButton(Icon::Close, true));
    Page(layout, prefix + "Web", {8, 38, webWidth, webHeight});
    return layout;
}

}  // namespace

// The popup number is passed both as the case and as the argument, so each popup layout carries
// its own window number. Only ID_POPE_ (65) is built without a close region. A number not listed
// gives an empty result.
std::optional<WindowLayout> DialogLayouts::For(int window, const Palette& palette)
{
    switch (window) {
    case 15:
        return Login(palette);
    case 23:
        return Preferences(palette);
    case 24:
        return About(palette);
    case 53:
        return Popup(53, "ID_POPA_", true, palette);
    case 54:
        return Popup(54, "ID_POPB_", true, palette);
    case 55:
        return Popup(55, "ID_POPC_", true, palette);
    case 62:
        return Popup(62, "ID_POPD_", true, palette);
    case 65:
        return Popup(65, "ID_POPE_", false, palette);
    case 67:
        return Popup(67, "ID_POPF_", true, palette);
    case 68:
        return Popup(68, "ID_POPG_", true, palette);
    case 69:
        return Popup(69, "ID_POPH_", true, palette);
    case 70:
        return Popup(70, "ID_POPI_", true, palette);
    case 37:
        return VoiceForm(palette);
    case 66:
        return Message(palette);
    case 47:
        return Balloon(palette);
    case 49:
        return Advert(49, "ID_LIA_", 300, 250, palette);
    case 50:
        return Advert(50, "ID_LOA_", 300, 250, palette);
    case 27: {
        // The timed advertisement is cut with red, not green.
        WindowLayout layout = Advert(27, "ID_PA_", 400, 300, palette);
        // This layout is built like the other advertisements, and only then is its key colour
        // replaced.
        layout.SetKey(Colour::Hex(0xFF0000));
        return layout;
    }
    default:
        return std::nullopt;
    }
}
