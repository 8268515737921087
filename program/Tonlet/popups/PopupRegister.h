#pragma once

#include <array>
#include <cstddef>
#include <optional>

class CPopupDlg;

// Every popup window that exists, in the first free of a hundred slots: the tray brings them to the front in slot
// order and the exit ends the first one. A popup beyond the hundred stays out of the register.
class PopupRegister {
public:
    static constexpr std::size_t kSlots = 100;

    // The slot taken, none when all are.
    std::optional<std::size_t> Add(CPopupDlg& popup);
    void Remove(const CPopupDlg& popup);
    // The popups of the occupied slots up to the first empty one, in slot order.
    template <typename Visit>
    void ForEachLeading(Visit visit) const
    {
        for (CPopupDlg* popup : m_slots) {
            if (popup == nullptr) {
                return;
            }
            visit(*popup);
        }
    }
    // The popup of the first occupied slot.
    CPopupDlg* First() const;
    bool Contains(const CPopupDlg& popup) const;

private:
    std::array<CPopupDlg*, kSlots> m_slots{};
};
