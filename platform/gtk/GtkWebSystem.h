#pragma once

#include <memory>
#include <string>

#include "platform/WebView.h"

namespace platform {

class GtkMessageLoop;
class GtkWebContext;

// Browser views on WebKitGTK, placed on the control layers of the loop's windows. All views share one web
// context that keeps nothing on disk. It must outlive its views and be outlived by the loop.
class GtkWebSystem final : public WebSystem {
public:
    // `caFile` names certificate authorities trusted beside the system's for https pages (the service's own);
    // empty for none. `localRoot` is the folder of the program's own pages (the packs of "qxlocal://<pack>/..."
    // addresses); empty for none.
    explicit GtkWebSystem(GtkMessageLoop& loop, const std::string& caFile = {}, const std::string& localRoot = {});
    ~GtkWebSystem() override;

    GtkWebSystem(const GtkWebSystem&) = delete;
    GtkWebSystem& operator=(const GtkWebSystem&) = delete;

    std::unique_ptr<WebView> CreateView(WindowHandle parent, const Rect& bounds, const WebViewOptions& options,
                                        WebViewHandler& handler) override;

private:
    GtkMessageLoop& loop_;
    std::unique_ptr<GtkWebContext> context_;
};

}  // namespace platform
