#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/gtk/GtkMessageLoop.h"

// Lets the GTK loop run until the condition holds, for at most five seconds; answers the condition.
inline bool PumpGtkUntil(platform::GtkMessageLoop& loop, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        loop.RunUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}
