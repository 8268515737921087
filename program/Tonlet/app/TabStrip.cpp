#include "program/Tonlet/app/TabStrip.h"

bool TabStrip::Scroll(bool down)
{
    if (IsScrolling()) {
        return false;
    }
    // The down arrow brings later rows into view, so the menu moves up.
    m_direction = down ? -1 : 1;
    m_pixelOffset += m_direction * (m_rowHeight - kPixelSteps);
    m_stepsLeft = kPixelSteps;
    return true;
}

bool TabStrip::Step()
{
    if (!IsScrolling()) {
        return true;
    }
    m_pixelOffset += m_direction;
    if (--m_stepsLeft > 0) {
        return false;
    }
    m_rowOffset += m_direction;
    return true;
}
