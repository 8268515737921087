#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Platform.h"

class CSkinDialog;

// Keeps the skinned windows that live on their own until their windows close, then deletes them. The deletion
// waits for the message loop, so a window may close itself from inside its own handlers; it must not start a
// modal loop of its own after that.
class ModelessDialogs : public platform::WindowHandler {
public:
    ModelessDialogs() = default;
    ~ModelessDialogs() override;
    ModelessDialogs(const ModelessDialogs&) = delete;
    ModelessDialogs& operator=(const ModelessDialogs&) = delete;

    // Takes the dialog; the answer stays valid until its window closes and the loop has run.
    template <class Dialog>
    Dialog& Adopt(std::unique_ptr<Dialog> dialog)
    {
        Dialog& kept = *dialog;
        Keep(std::move(dialog));
        return kept;
    }
    // Called by a dialog whose window has closed.
    void OnClosed(CSkinDialog& dialog);
    // Deletes every dialog at once: the end of the program.
    void DeleteAll();
    std::size_t Count() const { return m_open.size() + m_closed.size(); }

    platform::LResult OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    void Keep(std::unique_ptr<CSkinDialog> dialog);
    void DeleteClosed();

    std::vector<std::unique_ptr<CSkinDialog>> m_open;
    std::vector<std::unique_ptr<CSkinDialog>> m_closed;
    // Receives the message that deletes the closed dialogs; it exists only while there are dialogs, so it is
    // gone before the message loop is.
    std::unique_ptr<platform::Window> m_messages;
};
