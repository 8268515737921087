/*
 * Creates browser views for the loop's windows. Each view gets the one shared web context and the
 * control layer of the window that its parent handle names.
 */
#include "platform/gtk/GtkWebSystem.h"

#include "platform/gtk/GtkLoopCore.h"
#include "platform/gtk/GtkMessageLoop.h"
#include "platform/gtk/GtkTopWindow.h"
#include "platform/gtk/GtkWebContext.h"
#include "platform/gtk/GtkWebView.h"

namespace platform {

GtkWebSystem::GtkWebSystem(GtkMessageLoop& loop, const std::string& caFile, const std::string& localRoot)
    : loop_(loop), context_(std::make_unique<GtkWebContext>(caFile, localRoot))
{
}

GtkWebSystem::~GtkWebSystem() = default;

std::unique_ptr<WebView> GtkWebSystem::CreateView(WindowHandle parent, const Rect& bounds,
                                                  const WebViewOptions& options, WebViewHandler& handler)
{
    // A handle that the loop's core does not find yields no view at all.
    GtkTopWindow* window = loop_.core_->Find(parent);
    if (window == nullptr)
        return nullptr;
    return std::make_unique<GtkWebView>(*context_, window->ControlLayer(), bounds, options, handler);
}

}  // namespace platform
