#include "program/Tonlet/popups/ScrollMotion.h"

void ScrollMotion::Restart(int controlHeight)
{
    m_offset = controlHeight + kEntryBelow;
    m_drawn = m_offset;
}

ScrollMotion::Step ScrollMotion::Advance(int controlHeight, int lineHeight)
{
    Step step = Step::None;
    if (m_offset == 0) {
        step = Step::Pause;
    } else if (m_offset + lineHeight < -kExitAbove) {
        Restart(controlHeight);
        step = Step::Next;
    }
    m_drawn = m_offset;
    --m_offset;
    return step;
}
