#pragma once

#include <cstdint>

// The tab strip of the full layout while the side panel is closed: it scrolls the tab menu a row at a time, a
// quick jump and then a few single pixels, and knows which arrows can still scroll.
class TabStrip {
public:
    static constexpr std::uint32_t kTimer = 53;
    static constexpr std::uint32_t kStepMs = 50;
    // Rows the strip shows at once.
    static constexpr int kVisibleRows = 10;

    // The row height is that of a tab button.
    TabStrip(int itemCount, int rowHeight) : m_itemCount(itemCount), m_rowHeight(rowHeight) {}

    // An arrow was clicked; false while a scroll still runs. The first jump happens at once; the caller then
    // calls Step every kStepMs until it answers true.
    bool Scroll(bool down);
    bool Step();
    bool IsScrolling() const { return m_stepsLeft > 0; }

    int RowOffset() const { return m_rowOffset; }
    // How far the menu is moved up (negative) or down, in pixels.
    int PixelOffset() const { return m_pixelOffset; }
    bool UpEnabled() const { return m_rowOffset < 0; }
    bool DownEnabled() const { return m_itemCount + m_rowOffset >= kVisibleRows; }

private:
    static constexpr int kPixelSteps = 3;

    int m_itemCount;
    int m_rowHeight;
    int m_rowOffset = 0;
    int m_pixelOffset = 0;
    int m_stepsLeft = 0;
    int m_direction = 0;
};
