#pragma once

#include <glib.h>

#include <functional>
#include <vector>

namespace platform {

// Turns SIGTERM and SIGINT into a call on the user-interface thread, from the default main context.
class GtkTerminationSignals {
public:
    GtkTerminationSignals() = default;
    ~GtkTerminationSignals();

    GtkTerminationSignals(const GtkTerminationSignals&) = delete;
    GtkTerminationSignals& operator=(const GtkTerminationSignals&) = delete;

    // An empty handler gives the signals back their default action.
    void SetHandler(std::function<void()> handler);

private:
    static gboolean OnSignal(gpointer self);
    void RemoveSources();

    std::function<void()> handler_;
    std::vector<guint> sources_;
};

}  // namespace platform
