/*
 * Owns dialogs that delete themselves. Keep stores a dialog in m_open, and the dialog's Close
 * calls OnClosed, which moves it to m_closed and posts a message to a hidden helper window. When
 * the loop delivers that message, the closed dialogs are deleted. The helper window is made with
 * the first dialog and dropped once no dialogs remain.
 */
#include "program/Tonlet/skin/ModelessDialogs.h"

#include <algorithm>

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/skin/CSkinDialog.h"

namespace {

constexpr std::uint32_t kMsgDeleteClosed = 0x0401;

}  // namespace

ModelessDialogs::~ModelessDialogs()
{
    DeleteAll();
}

void ModelessDialogs::Keep(std::unique_ptr<CSkinDialog> dialog)
{
    if (!m_messages) {
        platform::WindowOptions options;
        options.showInTaskbar = false;
        m_messages = g_platform->loop->CreateWindow(options, *this);
    }
    dialog->SetOwner(this);
    m_open.push_back(std::move(dialog));
}

void ModelessDialogs::OnClosed(CSkinDialog& dialog)
{
    // A dialog that is not kept in m_open is ignored, so a second report does nothing.
    const auto found = std::find_if(m_open.begin(), m_open.end(), [&](const auto& kept) { return kept.get() == &dialog; });
    if (found == m_open.end()) {
        return;
    }
    // The dialog is not deleted here, because OnClosed runs inside that dialog's own Close.
    m_closed.push_back(std::move(*found));
    m_open.erase(found);
    if (m_messages) {
        g_platform->loop->PostMessage(m_messages->Handle(), kMsgDeleteClosed, 0, 0);
    }
}

void ModelessDialogs::DeleteClosed()
{
    // A dialog's destructor may close another dialog; take the list first.
    std::vector<std::unique_ptr<CSkinDialog>> closing;
    closing.swap(m_closed);
    closing.clear();
    // The destructors may have put newly closed dialogs into m_closed, and their own posted
    // message deletes them later. That is why the helper window is dropped only when both lists
    // are empty.
    if (m_open.empty() && m_closed.empty()) {
        m_messages.reset();
    }
}

void ModelessDialogs::DeleteAll()
{
    // Destroying dialogs can run code that adopts or closes others, so the swap repeats until both
    // lists stay empty.
    while (!m_open.empty() || !m_closed.empty()) {
        std::vector<std::unique_ptr<CSkinDialog>> all;
        all.swap(m_open);
        for (auto& closed : m_closed) {
            all.push_back(std::move(closed));
        }
        m_closed.clear();
        all.clear();
    }
    // The helper window goes last, after every dialog.
    m_messages.reset();
}

platform::LResult ModelessDialogs::OnMessage(std::uint32_t msg, platform::WParam, platform::LParam)
{
    if (msg == kMsgDeleteClosed) {
        DeleteClosed();
    }
    return 0;
}
