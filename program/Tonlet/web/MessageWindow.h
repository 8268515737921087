#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

// A window that is never shown, where the messages of one part of a skinned window arrive apart from the rest.
std::unique_ptr<platform::Window> CreateMessageWindow(platform::WindowHandle owner, const std::string& name,
                                                      platform::WindowHandler& handler);
