/*
 * Holds one skinned button: two or three images (normal, lit, disabled), a cairo surface made for
 * each at construction, a state, hover and press flags, a value, and an optional text of up to two
 * lines. The skin manager feeds it pointer events in its own coordinates and paints it into its
 * rectangle. A release after a press posts WM_SKIN_BUTTON with the element number and value to the
 * host window. A move while pressed, on a button with a text, posts WM_SKIN_DRAG.
 */
#include "program/Tonlet/skin/SkinButton.h"

#include <cstdlib>

#include "Lib/util/Util.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/skin/SkinText.h"

namespace {

const util::Cp949Literal kDefaultFace("돋움체");

// Splits 0xRRGGBB into cairo's 0..1 channels; for example, 0x3366FF gives 0.2, 0.4 and 1.0.
void SetSourceRgb(cairo_t* cr, std::uint32_t rgb)
{
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

}  // namespace

SkinButton::SkinButton(int element, bool threeState, std::vector<BmpImage> images, std::string tooltip)
    : m_element(element), m_threeState(threeState), m_images(std::move(images)), m_tooltip(std::move(tooltip)),
      m_fontFace(kDefaultFace.Get())
{
    // There is one surface per image, in the same order, so Paint finds an image's surface by its
    // index. A surface may be null when cairo cannot make it.
    for (const auto& image : m_images) {
        m_surfaces.push_back(image.CreateSurface());
    }
}

int SkinButton::SetState(int state)
{
    // Only 1, 3 and, for a three-state button, 2 are accepted. Any other value leaves the state as
    // it was and returns 0.
    if (state != kNormal && state != kSelected && !(state == kDisabled && m_threeState)) {
        return 0;
    }
    m_state = state;
    return 1;
}

void SkinButton::SetText(const std::string& text, bool centred)
{
    m_text = text;
    m_centred = centred;
}

void SkinButton::SetFont(int tenthsOfPoint, const std::string& face)
{
    m_fontTenths = tenthsOfPoint;
    m_fontFace = face;
}

void SkinButton::SetColours(std::uint32_t text, std::uint32_t background, std::uint32_t hoveredText, bool transparent)
{
    m_textColour = text;
    m_backgroundColour = background;
    m_hoveredTextColour = hoveredText;
    m_transparent = transparent;
}

bool SkinButton::OnPress(int x, int y)
{
    m_pressX = x;
    m_pressY = y;
    m_pressed = true;
    // The answer is false because m_pressed plays no part in CurrentImage, so a press alone never
    // changes the look.
    return false;
}

bool SkinButton::OnMove(int x, int y, int width, int height, platform::MessageLoop& loop, platform::WindowHandle host)
{
    const bool inside = x >= 0 && y >= 0 && x < width && y < height;
    // Moving out counts as leaving: both hover and press are dropped, so a release outside posts
    // no button message.
    if (!inside) {
        return OnLeave();
    }
    if (m_pressed && !m_text.empty()) {
        // The drag message carries the offset from the press point, not from the last move.
        loop.PostMessage(host, WM_SKIN_DRAG, static_cast<platform::WParam>(m_element),
                         PackDragMovement(x - m_pressX, y - m_pressY));
    }
    // Only the first move inside asks for a repaint.
    const bool changed = !m_hovered;
    m_hovered = true;
    return changed;
}

bool SkinButton::OnLeave()
{
    const bool changed = m_hovered || m_pressed;
    m_hovered = false;
    m_pressed = false;
    return changed;
}

bool SkinButton::OnRelease(platform::MessageLoop& loop, platform::WindowHandle host)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // A disabled button swallows the click. The press is still cleared and the answer is still
    // true.
    if (wasPressed && m_state != kDisabled) {
        loop.PostMessage(host, WM_SKIN_BUTTON, static_cast<platform::WParam>(m_element), m_value);
    }
    return true;
}

const BmpImage& SkinButton::CurrentImage() const
{
    // m_images[2] exists only for a three-state button, which is why the disabled image is picked
    // only then. Selected or hovered picks the lit image.
    if (m_threeState && m_state == kDisabled) {
        return m_images[2];
    }
    return (m_state == kSelected || m_hovered) ? m_images[1] : m_images[0];
}

void SkinButton::Paint(cairo_t* cr, const platform::Rect& rect) const
{
    if (!m_visible || rect.width <= 0 || rect.height <= 0) {
        return;
    }
    const BmpImage& image = CurrentImage();
    // The image's position in m_images is recovered from its address to pick the matching surface.
    const size_t index = static_cast<size_t>(&image - m_images.data());
    cairo_save(cr);
    cairo_translate(cr, rect.x, rect.y);
    // Without a surface the image is skipped, but the text is still drawn.
    if (m_surfaces[index] && image.Width() > 0 && image.Height() > 0) {
        // The image is stretched onto the button's rectangle.
        cairo_save(cr);
        // Example: a 40x20 image on an 80x30 rectangle is scaled by 2.0 across and 1.5 down.
        cairo_scale(cr, static_cast<double>(rect.width) / image.Width(), static_cast<double>(rect.height) / image.Height());
        cairo_set_source_surface(cr, m_surfaces[index].get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    if (!m_text.empty()) {
        const bool lit = m_state == kSelected || m_hovered;
        // Points at the screen's 96 dots per inch.
        SkinText text(cr, util::Cp949::ToUtf8Lossy(m_fontFace), m_fontTenths / 10.0 * 96.0 / 72.0);
        const double lineHeight = text.LineHeight();
        const std::string utf8 = util::Cp949::ToUtf8Lossy(m_text);
        size_t start = 0;
        // At most two lines are drawn, and text after a second line break is dropped. The lines
        // start 2 and 2 + lineHeight + 3 pixels from the top: with a line height of 15, at 2 and
        // 20.
        for (int line = 0; line < 2 && start <= utf8.size(); ++line) {
            const size_t end = utf8.find('\n', start);
            const std::string part = utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const SkinText::Size size = text.Measure(part);
            const double x = m_centred ? (rect.width - size.width) / 2.0 : 0.0;
            const double top = 2.0 + line * (lineHeight + 3.0);
            // An opaque text gets a background box behind it, as wide as the measured line and one
            // line high.
            if (!m_transparent) {
                SetSourceRgb(cr, m_backgroundColour);
                cairo_rectangle(cr, x, top, size.width, lineHeight);
                cairo_fill(cr);
            }
            SetSourceRgb(cr, lit ? m_hoveredTextColour : m_textColour);
            text.Draw(x, top, part);
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    cairo_restore(cr);
}
