/*
 * Makes a hidden one-pixel popup window, owned by the given window and left off the taskbar, whose
 * messages go to the handler the caller passes.
 */
#include "program/Tonlet/web/MessageWindow.h"

#include "program/Tonlet/core/Globals.h"

std::unique_ptr<platform::Window> CreateMessageWindow(platform::WindowHandle owner, const std::string& name,
                                                      platform::WindowHandler& handler)
{
    platform::WindowOptions window;
    window.parent = owner;
    window.title = name;
    window.bounds = {0, 0, 1, 1};
    window.showInTaskbar = false;
    window.popup = true;
    return g_platform->loop->CreateWindow(window, handler);
}
