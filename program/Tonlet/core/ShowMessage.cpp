/*
 * Shows message boxes through the platform loop after turning escaped line breaks into real ones,
 * with the program's caption or one the caller gives.
 */
#include "program/Tonlet/core/ShowMessage.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/Texts.h"

namespace {

// Turns each backslash followed by 'n' into a newline and copies every other byte, real newlines
// and a trailing lone backslash included; for example the four characters a, backslash, n, b
// become a, newline, b.
std::string ExpandLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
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
    return g_platform->loop->ShowMessageBox(g_hwndMain, ExpandLineBreaks(text), texts::kMessageCaption, buttons);
}

platform::MessageBoxResult ShowMessageAs(platform::WindowHandle owner, const std::string& text, const std::string& caption,
                                         platform::MessageBoxButtons buttons)
{
    return g_platform->loop->ShowMessageBox(owner, ExpandLineBreaks(text), caption, buttons);
}
