/*
 * Builds the main window's layouts and the small windows tied to them from fixed coordinates. The
 * player part, the board part and the channel row are each written once and reused, so the names
 * that windows 14, 29 and 30 share land on identical rectangles, as one pack requires. Each
 * builder constructs a WindowLayout from its window number, size, frame kind and the pack's
 * palette. It then adds named elements with their rectangles and looks, plus decorations, fills,
 * glyphs and labels that have no element name. For maps a window number to its builder and yields
 * nothing for any other number, so LayoutBook can try the next layout set.
 */
#include "tools/skingen/MainLayouts.h"

#include <initializer_list>
#include <string>

#include "tools/skingen/Furniture.h"
#include "tools/skingen/Geometry.h"

namespace {

using Style = ButtonLook::Style;
using Align = TextPainter::Align;
using Weight = TextPainter::Weight;
using geometry::kBoard;
using geometry::kMainWidth;
using geometry::kTabStrip;
using geometry::kViewer;

// Vertical bands shared by every player layout: the channel row starts 8 units below the 36-unit
// title bar, and the links row sits 30 units above the board tabs.
constexpr int kTitleHeight = 36;
constexpr int kChannelTop = 44;
constexpr int kLinksTop = 288;
constexpr int kTabsTop = 318;
// Height of the advertisement strip under the board in the full and tabbed layouts; the small
// layout uses its own 48-unit strip.
constexpr int kAdHeight = 40;

ButtonLook Choice(const char* label)
{
    return ButtonLook::Text(Style::Choice, label);
}

// The visible radio of a channel; a mark on the screen tells a third channel's apart.
ButtonLook Viewer(const char* mark = "")
{
    // An empty mark gives the plain television icon. Any mark text switches to the screen-only
    // television so the mark is drawn on its screen, as Player does for its third viewer. The
    // style is set to Choice after IconButton has built the look.
    ButtonLook look = ButtonLook::IconButton(*mark == '\0' ? Icon::Tv : Icon::Screen, mark);
    look.style = Style::Choice;
    return look;
}

// The channel buttons: two radio channels, each with the button of its visible radio, and the television.
void Channels(WindowLayout& layout, const char* prefix, int top, int tvWidth)
{
    // Each element name is the prefix joined to a fixed suffix, so the main window and the mini
    // viewer get distinct names for the same row. Buttons run left to right at fixed x: two
    // 82-wide channel buttons, each followed by its 28-wide viewer button, then the television
    // button at x 244 in the width the caller picks.
    const std::string p = prefix;
    layout.Add(p + "LarkFM", {8, top, 82, 28}, Choice("LarkFM"));
    layout.Add(p + "LarkFMtv", {92, top, 28, 28}, Viewer());
    layout.Add(p + "PulseFM", {126, top, 82, 28}, Choice("PulseFM"));
    layout.Add(p + "PulseFMtv", {210, top, 28, 28}, Viewer());
    layout.Add(p + "ObkTV", {244, top, tvWidth, 28}, ButtonLook::Text(Style::Choice, "OBK TV", Icon::None, 11.5));
}

// The part of layouts 14, 29 and 30 that they share.
void Player(WindowLayout& layout)
{
    // The colours come from the layout itself, so the player part matches whatever palette the
    // layout was built with.
    const Palette& palette = layout.Colours();
    layout.SetTitle("OBK 코뿔소", kTitleHeight);

    // The title-bar buttons are 26 wide. The separator drawn at x 244 splits the two panel buttons
    // from the settings, minimise and close group.
    layout.Add("ID_D_CLOSECONTENT", {186, 5, 26, 26}, ButtonLook::TitleButton(Icon::PanelClose));
    layout.Add("ID_D_OPENCONTENT", {212, 5, 26, 26}, ButtonLook::TitleButton(Icon::PanelOpen));
    // The lambdas capture palette by value, which copies the Palette object the reference names,
    // so a decoration keeps its colours however long the layout holds it.
    layout.Decorate([palette](cairo_t* cr) {
        cairo_rectangle(cr, 244, 11, 1, 14);
        palette.onTitle.Use(cr, 0.25);
        cairo_fill(cr);
    });
    layout.Add("ID_D_Help", {250, 5, 26, 26}, ButtonLook::TitleButton(Icon::Gear));
    layout.Add("ID_D_Mini", {278, 5, 26, 26}, ButtonLook::TitleButton(Icon::Minimise));
    layout.Add("ID_D_Hidden", {306, 5, 26, 26}, ButtonLook::TitleButton(Icon::Close, true));

    // With a 56-wide television button the row ends at 244 + 56 = 300, which leaves x 304 to 332
    // for the marked third viewer.
    Channels(layout, "ID_D_", kChannelTop, 56);
    layout.Add("ID_D_ZIZAredetv", {304, kChannelTop, 28, 28}, Viewer("Z"));

    // The player card: programme, transport, scrolling notices and search.
    layout.Card(kViewer);
    // The programme panel is filled at 16,88 and outlined on half-unit coordinates one unit
    // smaller, so the one-unit cairo stroke falls on whole pixels inside the fill instead of
    // blurring across two.
    layout.Fill({16, 88, 308, 50}, 6, palette.surfaceAlt);
    layout.Decorate([palette](cairo_t* cr) {
        Furniture::RoundedPath(cr, 16.5, 88.5, 307, 49, 6);
        palette.border.Use(cr, 0.8);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
    // The faint television glyph is centred on the panel (16 + 308 / 2 = 170, 88 + 50 / 2 = 113),
    // in the same rectangle the web title element takes next.
    layout.Glyph(Icon::Tv, 170, 113, 22, palette.border.Mix(palette.muted, 0.2));
    layout.Add("ID_D_WEBTITLE", {16, 88, 308, 50});
    layout.Add("ID_D_BUFFERING", geometry::kBuffering);
    layout.Add("ID_D_TitleText", {16, 142, 308, 18}, ButtonLook::PlainButton(true));
    layout.Add("ID_D_TitleText2", {16, 160, 308, 16}, ButtonLook::PlainButton(true));

    // The round play button is 40 high at y 182, so its centre (202) lines up with the 28-high
    // buttons at y 188 (188 + 14 = 202).
    layout.Add("ID_D_TimePlay", {14, 188, 28, 28}, ButtonLook::IconButton(Icon::TimeMachine));
    layout.Add("ID_D_Play", {48, 182, 40, 40}, ButtonLook::RoundButton(Icon::Play));
    layout.Add("ID_D_Stop", {94, 188, 28, 28}, ButtonLook::IconButton(Icon::Stop));
    // Record is the only transport button built with the danger flag set.
    ButtonLook record = ButtonLook::IconButton(Icon::Record);
    record.danger = true;
    layout.Add("ID_D_Record", {124, 188, 28, 28}, record);
    layout.Add("ID_D_TimePlay_FF", {154, 188, 28, 28}, ButtonLook::IconButton(Icon::Live));
    // A one-unit divider at x 189 separates the transport buttons from the sound controls, centred
    // on the same row (194 + 16 / 2 = 202).
    layout.Decorate([palette](cairo_t* cr) {
        cairo_rectangle(cr, 189, 194, 1, 16);
        palette.border.Use(cr);
        cairo_fill(cr);
    });
    // Mute on and mute off take one rectangle and differ only in icon; the board open and close
    // chevrons below do the same.
    layout.Add("ID_D_MuteOn", {196, 188, 28, 28}, ButtonLook::IconButton(Icon::SpeakerMuted));
    layout.Add("ID_D_MuteOff", {196, 188, 28, 28}, ButtonLook::IconButton(Icon::Speaker));
    layout.Add("ID_D_VOL", {228, 195, 94, 14});

    // The marquee element sits 10 units in from each end of the 308-wide band and 2 units below
    // its top, so the text keeps clear of the band's edges.
    layout.Fill({16, 228, 308, 22}, 11, palette.marquee);
    layout.Add("ID_D_MARQUEE", {26, 230, 288, 18});
    layout.AddColour("ID_D_MarqueeBGColor", palette.marquee);
    layout.AddColour("ID_D_TitleTextColor", palette.titleText);

    // The search button starts 4 units after the 272-wide field and is 2 units taller than it, so
    // both are centred on y 265 (254 + 11 and 253 + 12).
    layout.Field({16, 254, 272, 22}, 6);
    layout.Add("ID_D_TEXTSEARCH", {16, 254, 272, 22});
    layout.Add("ID_D_Search", {292, 253, 30, 24}, ButtonLook::IconButton(Icon::Search));

    // Programme pages and links.
    layout.Add("ID_D_Story", {8, kLinksTop, 92, 24}, ButtonLook::Text(Style::Pill, "사연·신청곡", Icon::None, 11.5));
    // The pill buttons carry their own 11.5 font size; the three numbered link buttons follow at a
    // 26-unit pitch.
    layout.Add("ID_D_SongList", {104, kLinksTop, 60, 24}, ButtonLook::Text(Style::Pill, "선곡표", Icon::None, 11.5));
    layout.Add("ID_D_Link1", {170, kLinksTop, 24, 24}, ButtonLook::IconButton(Icon::Link, "1"));
    layout.Add("ID_D_Link2", {196, kLinksTop, 24, 24}, ButtonLook::IconButton(Icon::Link, "2"));
    layout.Add("ID_D_Link3", {222, kLinksTop, 24, 24}, ButtonLook::IconButton(Icon::Link, "3"));
    // The opacity glyph is centred 12 units below the row's top, the middle of the 24-high
    // buttons, just left of the transparency slider at x 268.
    layout.Glyph(Icon::Opacity, 259, kLinksTop + 12, 13, palette.muted);
    layout.Add("ID_D_Trans", {268, kLinksTop + 5, 64, 14});

    // The board tabs; in the small layout they open the board.
    const char* tabs[][2] = {{"ID_D_TABBO", "게시판"},
                             {"ID_D_TABVO", "음성사연"},
                             {"ID_D_TABMW", "My"},
                             {"ID_D_TABJJ", "쪽지"},
                             {"ID_D_TABKW", "키위"}};
    // Five tabs at a 58-unit pitch, each 56 wide: the last spans 240 to 296, which leaves 302 to
    // 332 for the chevrons. The loop bound must match the number of rows in tabs.
    for (int i = 0; i < 5; ++i) {
        layout.Add(tabs[i][0], {8 + i * 58, kTabsTop, 56, 30}, ButtonLook::Text(Style::Tab, tabs[i][1]));
    }
    layout.Add("ID_D_OPENBOARD", {302, kTabsTop + 1, 30, 28}, ButtonLook::IconButton(Icon::ChevronDown));
    layout.Add("ID_D_CLOSEBOARD", {302, kTabsTop + 1, 30, 28}, ButtonLook::IconButton(Icon::ChevronUp));
    // The divider under the tabs runs from 8 to 332 at y 349, one unit below the bottom of the
    // 30-high tabs.
    layout.Decorate([palette](cairo_t* cr) {
        Furniture::Divider(cr, palette.border.Mix(palette.muted, 0.2), 8, 332, kTabsTop + 31);
    });
}

// The board area and the advertisement under it, in the full layouts.
void Board(WindowLayout& layout)
{
    // The list glyph marks the middle of the board card, and all five board elements are placed on
    // that same rectangle.
    layout.Card(kBoard);
    layout.Glyph(Icon::List, kBoard.CentreX(), kBoard.CentreY(), 28, layout.Colours().border);
    for (const char* name : {"ID_D_Board", "ID_D_BoardVoice", "ID_D_BoardJJ", "ID_D_BoardMW", "ID_D_BoardKW"}) {
        layout.Add(name, kBoard);
    }
    // The radio and TV view elements take the player card's rectangle, kViewer, which is also the
    // size of the viewer frames 16, 17 and 33.
    layout.Add("ID_D_ViewRadio", kViewer);
    layout.Add("ID_D_ViewTV", kViewer);
    // The advertisement starts 6 units below the board. Full and Tabbed make the window kAdHeight
    // + 14 taller than the board's bottom, which leaves 8 units under the advertisement.
    const Rect ad{8, kBoard.Bottom() + 6, 324, kAdHeight};
    layout.Fill(ad, 6, layout.Colours().surfaceAlt);
    layout.Add("ID_D_NAD", ad);
    // Nothing is shown on it; it keeps out of the way on the advertisement.
    layout.Add("ID_D_TalktoGo", ad);
}

WindowLayout Full(const Palette& palette)
{
    WindowLayout layout(14, kMainWidth, kBoard.Bottom() + kAdHeight + 14, WindowLayout::Frame::Window, palette);
    Player(layout);
    Board(layout);
    return layout;
}

WindowLayout Small(const Palette& palette)
{
    // The small layout has no board. Its 48-high advertisement starts at 318 + 38 = 356, just
    // below the tab divider at 349, and the window ends 8 units below it.
    const Rect ad{8, kTabsTop + 38, 324, 48};
    WindowLayout layout(29, kMainWidth, ad.Bottom() + 8, WindowLayout::Frame::Window, palette);
    Player(layout);
    layout.Fill(ad, 6, palette.surfaceAlt);
    layout.Add("ID_D_SAD", ad);
    return layout;
}

WindowLayout Tabbed(const Palette& palette)
{
    // Same height as Full, but wider by the strip width so the tab strip card sits to the right of
    // the shared upper part.
    WindowLayout layout(30, kMainWidth + geometry::kStripWidth, kBoard.Bottom() + kAdHeight + 14,
                        WindowLayout::Frame::Window, palette);
    Player(layout);
    Board(layout);
    layout.Card(kTabStrip);
    // The menu list sits between an up arrow and a down arrow, each 44 wide and inset 6 units from
    // the strip's left edge at its top and bottom.
    layout.Add("ID_D_TabMenuUp", {kTabStrip.x + 6, kTabStrip.y + 4, 44, 20}, ButtonLook::IconButton(Icon::ChevronUp));
    layout.Add("ID_D_TabMenu", {kTabStrip.x + 2, kTabStrip.y + 26, 52, 480});
    layout.Add("ID_D_TabMenuDown", {kTabStrip.x + 6, kTabStrip.Bottom() - 24, 44, 20},
               ButtonLook::IconButton(Icon::ChevronDown));
    // The strip's caption is drawn in the title band, spanning the strip's width and the 36-unit
    // title height, in a colour mixed from onTitle and titleBottom.
    layout.Label("메뉴", {kTabStrip.x, 0, kTabStrip.w, kTitleHeight}, {12, Weight::Regular, Align::Centre},
                 palette.onTitle.Mix(palette.titleBottom, 0.3));
    return layout;
}

WindowLayout MiniBar(const Palette& palette)
{
    // The mini bar is all title: a 470 by 36 window whose title band takes its full height and
    // carries no text, so every control is built as a title-bar look.
    WindowLayout layout(20, 470, 36, WindowLayout::Frame::Window, palette);
    layout.SetTitle("", 36);
    layout.Add("ID_M_Play", {34, 6, 24, 24}, ButtonLook::TitleButton(Icon::Play));
    layout.Add("ID_M_Stop", {60, 6, 24, 24}, ButtonLook::TitleButton(Icon::Stop));
    layout.Add("ID_M_MuteOn", {86, 6, 24, 24}, ButtonLook::TitleButton(Icon::SpeakerMuted));
    layout.Add("ID_M_MuteOff", {86, 6, 24, 24}, ButtonLook::TitleButton(Icon::Speaker));
    layout.Add("ID_M_VOL", {114, 11, 74, 14}, ButtonLook::OnTitle());
    // The channel choices use the TitleChoice style so they sit on the title band; the mini bar
    // has no viewer buttons.
    layout.Add("ID_M_LarkFM", {196, 7, 60, 22}, ButtonLook::Text(Style::TitleChoice, "LarkFM", Icon::None, 11));
    layout.Add("ID_M_PulseFM", {260, 7, 64, 22}, ButtonLook::Text(Style::TitleChoice, "PulseFM", Icon::None, 11));
    layout.Add("ID_M_OBKtv", {328, 7, 58, 22}, ButtonLook::Text(Style::TitleChoice, "OBK TV", Icon::None, 11));
    layout.Add("ID_M_Help", {392, 6, 24, 24}, ButtonLook::TitleButton(Icon::Gear));
    layout.Add("ID_M_Default", {416, 6, 24, 24}, ButtonLook::TitleButton(Icon::Restore));
    layout.Add("ID_M_Hidden", {440, 6, 24, 24}, ButtonLook::TitleButton(Icon::Close, true));
    layout.Add("ID_M_BUFFERING", geometry::kMiniBuffering);
    return layout;
}

WindowLayout MiniViewer(const Palette& palette)
{
    // The web card is the size of the player card and sits at 8,44. The channel row at y 252 uses
    // an 88-wide television button ending at 244 + 88 = 332, since there is no third viewer here.
    // The row's bottom at 280 leaves 8 units to the window's 288.
    WindowLayout layout(34, kMainWidth, 288, WindowLayout::Frame::Window, palette);
    layout.SetTitle("OBK 코뿔소 · 보는 라디오", kTitleHeight);
    const Rect web{8, 44, kViewer.w, kViewer.h};
    layout.Card(web);
    layout.Add("ID_MV_WEB", web);
    Channels(layout, "ID_MV_", 252, 88);
    return layout;
}

// A viewer stands over its region as a rounded card; the page covers all of it but a thin edge.
WindowLayout ViewerFrame(int window, const char* web, const char* caption, const Palette& palette)
{
    // The card is exactly kViewer in size, and the 2-unit inset gives the web element kViewer.w -
    // 4 by kViewer.h - 4. The glyph is centred 10 units above the middle and the 18-high caption
    // starts 12 below it, using integer halving.
    WindowLayout layout(window, kViewer.w, kViewer.h, WindowLayout::Frame::Card, palette);
    layout.Glyph(Icon::Tv, kViewer.w / 2.0, kViewer.h / 2.0 - 10, 30, palette.border.Mix(palette.muted, 0.3));
    layout.Label(caption, {0, kViewer.h / 2 + 12, kViewer.w, 18}, {12, Weight::Regular, Align::Centre}, palette.muted);
    layout.Add(web, {2, 2, kViewer.w - 4, kViewer.h - 4});
    return layout;
}

WindowLayout Buffering(const Palette& palette)
{
    // The capsule has the size of geometry::kBuffering, the rectangle Player gives ID_D_BUFFERING,
    // and carries a 13-unit spinner centred 13 units from its left edge.
    const Rect size = geometry::kBuffering;
    WindowLayout layout(48, size.w, size.h, WindowLayout::Frame::Capsule, palette);
    layout.Glyph(Icon::Spinner, 13, size.h / 2.0, 13, palette.onTitle);
    return layout;
}

}  // namespace

std::optional<WindowLayout> MainLayouts::For(int window, const Palette& palette)
{
    // Numbers not listed return nullopt rather than throwing, so LayoutBook can go on to the panel
    // and dialog sets. The three viewer frames differ only in window number, web element name and
    // caption.
    switch (window) {
    case 14:
        return Full(palette);
    case 29:
        return Small(palette);
    case 30:
        return Tabbed(palette);
    case 20:
        return MiniBar(palette);
    case 34:
        return MiniViewer(palette);
    case 16:
        return ViewerFrame(16, "ID_S_WEB", "보이는 라디오", palette);
    case 17:
        return ViewerFrame(17, "ID_SM_WEB", "보이는 라디오", palette);
    case 33:
        return ViewerFrame(33, "ID_TV_WEB", "OBK TV", palette);
    case 48:
        return Buffering(palette);
    default:
        return std::nullopt;
    }
}
