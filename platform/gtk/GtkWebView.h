#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/WebView.h"

namespace platform {

class GtkWebContext;

// A WebKitWebView on a window's control layer. Every navigation of every frame passes the handler and the
// view's scheme rule before anything is requested; new windows are reported and never opened.
class GtkWebView final : public WebView {
public:
    GtkWebView(GtkWebContext& context, GtkFixed* layer, const Rect& bounds, WebViewOptions options,
               WebViewHandler& handler);
    ~GtkWebView() override;

    GtkWebView(const GtkWebView&) = delete;
    GtkWebView& operator=(const GtkWebView&) = delete;

    void Navigate(const std::string& address) override;
    void Reload() override;
    std::string Address() const override { return address_; }
    std::string Title() const override { return title_; }
    void SetBounds(const Rect& bounds) override;
    Rect Bounds() const override { return bounds_; }
    void Show(bool visible) override;
    bool IsVisible() const override;
    void CallPageFunction(const std::string& name, const std::vector<PageArgument>& arguments) override;

private:
    struct VariantUnref {
        void operator()(GVariant* variant) const { g_variant_unref(variant); }
    };
    struct PageCall {
        std::string body;
        std::unique_ptr<GVariant, VariantUnref> arguments;
    };
    // One request name of the page, the detail of the content manager's signal it arrives by.
    struct RequestChannel {
        GtkWebView* view;
        std::string name;
    };
    // The question for the title of a finished document; the answer may come after the view has gone.
    struct TitleQuery {
        std::weak_ptr<GtkWebView*> view;
        std::uint64_t load;
    };

    // Every signal handler runs its own part first and calls the handler last: the handler may destroy the
    // view, after which nothing of it may be touched.
    static gboolean OnDecidePolicy(WebKitWebView* engineView, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* OnCreate(WebKitWebView* engineView, WebKitNavigationAction* action, gpointer self);
    static void OnLoadChanged(WebKitWebView* engineView, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView* engineView, WebKitLoadEvent event, gchar* uri, GError* error,
                                 gpointer self);
    static gboolean OnTlsErrors(WebKitWebView* engineView, gchar* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags errors, gpointer self);
    static void OnTitle(WebKitWebView* engineView, GParamSpec*, gpointer self);
    static void OnScriptMessage(WebKitUserContentManager* content, WebKitJavascriptResult* result,
                                gpointer channel);
    static void OnDocumentTitle(GObject* engineView, GAsyncResult* result, gpointer query);
    static void OnDestroyed(GtkWidget* widget, gpointer self);

    void Connect(gpointer instance, const char* signal, GCallback callback, gpointer data);
    void Run(const PageCall& call);
    std::string EngineAddress() const;
    void Finished();

    GtkWebContext& context_;
    WebViewOptions options_;
    WebViewHandler& handler_;
    WebKitUserContentManager* content_;
    WebKitWebView* view_;
    // Expires with the view, for the answers still on their way.
    const std::shared_ptr<GtkWebView*> alive_;
    std::vector<std::pair<gpointer, gulong>> handlers_;
    std::vector<std::unique_ptr<RequestChannel>> channels_;
    Rect bounds_;
    std::string address_;
    std::string title_;
    // Calls wait here until a page has finished loading.
    std::vector<PageCall> pendingCalls_;
    bool pageReady_ = false;
    // Counts the loads started, so that an answer about an earlier one is known as such.
    std::uint64_t load_ = 0;
    // How the current load failed, when it did.
    bool loadFailed_ = false;
    bool loadReplaced_ = false;
    std::string failedAddress_;
    // The engine's address of a page whose certificate was just accepted: its load again was already let
    // through once.
    std::string approvedAddress_;
    // The window took the widget with it.
    bool widgetGone_ = false;
};

}  // namespace platform
