/*
 * Shows a message box with the program's caption, owned by the application's main window, or by no
 * window before the application exists. A backslash followed by n in the text becomes a real line
 * break.
 */
#include "program/Tonlet/ShowMessage.h"

#include "program/Tonlet/CTonletApp.h"
#include "program/Tonlet/Globals.h"
#include "program/Tonlet/Texts.h"

namespace {

std::string ExpandLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or one before any other character, is copied as it stands.
        // For example, "a", backslash, "n", "b" becomes "a", line break, "b".
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

platform::MessageBoxResult ShowMessage(const std::string& text, platform::MessageBoxButtons buttons)
{
    const platform::WindowHandle owner = g_theApp != nullptr ? g_theApp->m_hwndMain : 0;
    return g_platform->loop->ShowMessageBox(owner, ExpandLineBreaks(text), texts::kMessageCaption, buttons);
}
