/*
 * Keeps pointers to popups in fixed slots. Add takes the lowest empty slot, and Remove empties
 * every slot that holds the popup.
 */
#include "program/Tonlet/popups/PopupRegister.h"

#include <algorithm>

std::optional<std::size_t> PopupRegister::Add(CPopupDlg& popup)
{
    // Nothing checks for duplicates, so adding the same popup twice takes two slots.
    const auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (free == m_slots.end()) {
        return std::nullopt;
    }
    *free = &popup;
    return static_cast<std::size_t>(free - m_slots.begin());
}

void PopupRegister::Remove(const CPopupDlg& popup)
{
    // The const_cast only serves the comparison; the popup is not modified.
    std::replace(m_slots.begin(), m_slots.end(), const_cast<CPopupDlg*>(&popup), static_cast<CPopupDlg*>(nullptr));
}

CPopupDlg* PopupRegister::First() const
{
    const auto first = std::find_if(m_slots.begin(), m_slots.end(), [](CPopupDlg* popup) { return popup != nullptr; });
    return first == m_slots.end() ? nullptr : *first;
}

bool PopupRegister::Contains(const CPopupDlg& popup) const
{
    return std::find(m_slots.begin(), m_slots.end(), &popup) != m_slots.end();
}
