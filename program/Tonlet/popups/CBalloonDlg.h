#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "program/Tonlet/popups/BalloonLinks.h"
#include "program/Tonlet/popups/BalloonText.h"
#include "program/Tonlet/skin/CSkinDialog.h"

// The notification balloon: skin window 47 of the selected pack with up to four lines of plain text, shown at the
// bottom right of the screen above every window without taking the focus. A left press anywhere but on its close
// button acts on its link; the close button, the end of its 30 seconds and most links dismiss it. A dismissed
// balloon is hidden at once and waits for its keeper to delete it, since no window may go inside its own handler.
class CBalloonDlg : public CSkinDialog {
public:
    static constexpr int kWindowNumber = 47;
    enum Element { kCloseButton = 5352, kFirstLine = 5353 };
    enum Timer : std::uint32_t {
        kTimerLife = 19,
        // A page opened in the browser leaves the balloon up a moment longer.
        kTimerAfterPage = 20,
    };
    static constexpr std::uint32_t kLifeMs = 30000;
    static constexpr std::uint32_t kAfterPageMs = 100;

    // Carries out what a click asks, except the balloon's own closing.
    using Perform = std::function<void(const BalloonLinks::Action&)>;
    using Dismissed = std::function<void()>;

    CBalloonDlg(Perform perform, Dismissed dismissed);

    // False when the skin cannot be loaded (the listener is told) or the window cannot be made.
    bool Open(const BalloonText::Lines& lines, const std::string& link);
    const BalloonText::Lines& Lines() const { return m_lines; }
    const std::string& Link() const { return m_link; }
    bool IsDismissed() const { return m_dismissed; }

    void OnPaint(cairo_t* cr) override;

protected:
    platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    void Place();
    void OnPress(int x, int y);
    void Dismiss();
    void DrawLines(cairo_t* cr) const;

    Perform m_perform;
    Dismissed m_onDismissed;
    BalloonText::Lines m_lines;
    std::array<platform::Rect, BalloonText::kLines> m_lineRects{};
    std::string m_link;
    bool m_acted = false;
    bool m_dismissed = false;
};
