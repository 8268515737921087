/*
 * Draws one CP949 line of text in a child window and moves it with a ScrollMotion. Tick advances
 * the motion, repaints, and posts kMsgHold or kMsgNextText to the parent when the motion asks for
 * a pause or a new text. SetText measures the new line and restarts the motion below the control.
 * OnPaint reads the drawn offset to place the line. Pointer moves over a link post a hold, and a
 * press opens an http link through the service's pages. Every method except the pointer handlers
 * checks that the window exists first.
 */
#include "program/Tonlet/popups/CScrollText.h"

#include <cmath>

#include "Lib/util/Util.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/ServiceQueries.h"
#include "program/Tonlet/skin/SkinText.h"

namespace {

// The face name is kept in CP949 and converted to UTF-8 each time it is handed to the text layer.
const util::Cp949Literal kFace("돋움체");
// 9 points on a screen of 96 dots an inch.
constexpr double kFontPixels = 12.0;

std::string FaceUtf8()
{
    return util::Cp949::ToUtf8Lossy(kFace.Get());
}

int MeasureLine(const std::string& cp949)
{
    // The text is measured without a drawing context, and the height is rounded up so that a
    // fractional height still clears the exit test in ScrollMotion.
    const SkinText::Size size = SkinText::MeasureAlone(FaceUtf8(), kFontPixels, util::Cp949::ToUtf8Lossy(cp949));
    return static_cast<int>(std::ceil(size.height));
}

void SetSource(cairo_t* cr, std::uint32_t rgb)
{
    // Splits 0xRRGGBB into channels scaled to 0..1; for example, 0x323232 gives 50/255, about
    // 0.196, for each channel.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

}  // namespace

// Measuring an empty string gives Advance a line height before any text has been set.
CScrollText::CScrollText(ServiceQueries& pages) : m_pages(pages), m_lineHeight(MeasureLine(""))
{
}

CScrollText::~CScrollText() = default;

bool CScrollText::Create(platform::WindowHandle parent, const platform::Rect& bounds)
{
    // Any earlier window is destroyed before the new one is made, and the motion goes back to rest
    // at offset 0, so the first Tick asks for a pause.
    m_window.reset();
    m_motion = ScrollMotion{};
    platform::WindowOptions options;
    options.parent = parent;
    options.child = true;
    options.bounds = bounds;
    m_window = g_platform->loop->CreateWindow(options, *this);
    if (!m_window) {
        return false;
    }
    m_window->SetBounds(bounds);
    // The cursor follows a link that may have been set before the window existed.
    m_window->SetCursor(m_link.empty() ? platform::Window::Cursor::Arrow : platform::Window::Cursor::Hand);
    m_window->Show(true);
    return true;
}

void CScrollText::Destroy()
{
    m_window.reset();
}

platform::WindowHandle CScrollText::Handle() const
{
    // 0 stands for "no window", and callers compare against it.
    return m_window ? m_window->Handle() : 0;
}

platform::WindowHandle CScrollText::Parent() const
{
    return m_window ? m_window->Parent() : 0;
}

void CScrollText::SetBounds(const platform::Rect& bounds)
{
    if (m_window) {
        m_window->SetBounds(bounds);
        m_window->Invalidate();
    }
}

platform::Rect CScrollText::Bounds() const
{
    return m_window ? m_window->Bounds() : platform::Rect{};
}

void CScrollText::Show(bool shown)
{
    if (m_window) {
        m_window->Show(shown);
    }
}

bool CScrollText::IsShown() const
{
    return m_window && m_window->IsVisible();
}

void CScrollText::SetText(const std::string& text)
{
    m_text = text;
    // The line height is measured again for the new text, because Advance uses it to decide when
    // the line has left at the top.
    m_lineHeight = MeasureLine(text);
    // Without a window Height() is 0, so the line restarts kEntryBelow below the top.
    m_motion.Restart(Height());
    Repaint();
}

void CScrollText::SetLink(const std::string& link)
{
    m_link = link;
    if (m_window) {
        m_window->SetCursor(link.empty() ? platform::Window::Cursor::Arrow : platform::Window::Cursor::Hand);
    }
}

void CScrollText::SetBackground(std::uint32_t rgb)
{
    m_background = rgb;
    Repaint();
}

void CScrollText::Tick()
{
    if (!IsShown()) {
        return;
    }
    // The repaint below happens on every step, because the drawn offset changes on every step.
    switch (m_motion.Advance(Height(), m_lineHeight)) {
    case ScrollMotion::Step::Pause:
        Notify(kMsgHold);
        break;
    case ScrollMotion::Step::Next:
        Notify(kMsgNextText);
        break;
    case ScrollMotion::Step::None:
        break;
    }
    Repaint();
}

platform::LResult CScrollText::OnMessage(std::uint32_t msg, platform::WParam, platform::LParam)
{
    switch (msg) {
    case platform::kMsgMouseMove:
        OnPointerMove();
        return 0;
    case platform::kMsgLButtonDown:
        OnPress();
        return 0;
    default:
        return 0;
    }
}

// The line is centred in the area from the offset down to the control's bottom, so it rises at half the offset's
// pace and stands in the middle when the offset is 0.
void CScrollText::OnPaint(cairo_t* cr)
{
    const platform::Rect bounds = Bounds();
    SetSource(cr, m_background);
    cairo_rectangle(cr, 0, 0, bounds.width, bounds.height);
    cairo_fill(cr);

    // For example, a 200×30 control, a text 80 wide and 12 high, at offset 12: x = 60 and y = 12 +
    // floor(18 − 12) / 2 = 15. At offset 0, y = 9.
    const std::string utf8 = util::Cp949::ToUtf8Lossy(m_text);
    SkinText line(cr, FaceUtf8(), kFontPixels);
    const SkinText::Size size = line.Measure(utf8);
    const int top = m_motion.DrawnOffset();
    const int areaHeight = bounds.height - top;
    const double x = std::floor((bounds.width - size.width) / 2);
    const double y = top + std::floor((areaHeight - size.height) / 2);
    SetSource(cr, kTextRgb);
    line.Draw(x, y, utf8);
}

int CScrollText::Height() const
{
    return Bounds().height;
}

void CScrollText::Notify(std::uint32_t msg)
{
    // The message is posted, so the parent handles it after this returns; with no parent it is
    // dropped.
    if (Parent() != 0) {
        g_platform->loop->PostMessage(Parent(), msg, 0, 0);
    }
}

// Over a link the pointer shows the hand and the line holds still, so it can be clicked.
void CScrollText::OnPointerMove()
{
    if (m_link.empty()) {
        m_window->SetCursor(platform::Window::Cursor::Arrow);
        return;
    }
    // A hold is posted on every move over a linked line.
    m_window->SetCursor(platform::Window::Cursor::Hand);
    Notify(kMsgHold);
}

void CScrollText::OnPress()
{
    if (m_link.starts_with("http://")) {
        m_pages.OpenInBrowser(m_link, kBrowserTarget);
    }
}

void CScrollText::Repaint()
{
    if (m_window) {
        m_window->Invalidate();
    }
}
