#pragma once

#include <string>

#include "platform/Platform.h"

// Every message box of the program: the caption is the program's, the two characters backslash and n become a
// line break, and the box stands over the main window (over the desktop before it exists).
platform::MessageBoxResult ShowMessage(const std::string& text, platform::MessageBoxButtons buttons);
// The same over another window and with another caption (the chat's boxes have their own).
platform::MessageBoxResult ShowMessageAs(platform::WindowHandle owner, const std::string& text, const std::string& caption,
                                         platform::MessageBoxButtons buttons);
