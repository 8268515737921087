/*
 * Routes SIGTERM and SIGINT through GLib unix-signal sources to a stored handler; SetHandler adds
 * both sources once while a handler is set and removes them when cleared, and the destructor
 * removes them so no callback reaches a destroyed object.
 */
#include "platform/gtk/GtkTerminationSignals.h"

#include <glib-unix.h>

#include <csignal>

namespace platform {

GtkTerminationSignals::~GtkTerminationSignals()
{
    RemoveSources();
}

void GtkTerminationSignals::SetHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
    if (!handler_) {
        RemoveSources();
        return;
    }
    if (sources_.empty()) {
        for (const int signal : {SIGTERM, SIGINT})
            sources_.push_back(g_unix_signal_add(signal, &GtkTerminationSignals::OnSignal, this));
    }
}

gboolean GtkTerminationSignals::OnSignal(gpointer self)
{
    // A copy, because the handler may replace itself.
    const std::function<void()> handler = static_cast<GtkTerminationSignals*>(self)->handler_;
    if (handler)
        handler();
    // Keeps each source installed, so later signals reach the handler too.
    return G_SOURCE_CONTINUE;
}

void GtkTerminationSignals::RemoveSources()
{
    for (const guint source : sources_)
        g_source_remove(source);
    sources_.clear();
}

}  // namespace platform
