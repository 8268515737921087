#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {

// What every browser view shares: one web context that keeps nothing on disk (no history, cache or cookies of
// addresses that carry the listener's session), the app scheme that answers nothing, the program's own pages
// under the local scheme, the authorities trusted for https pages, and which views share a web process.
class GtkWebContext {
public:
    // Marks that the engine is inside a signal handler of a view, for as long as it lives.
    class Dispatch {
    public:
        explicit Dispatch(GtkWebContext& context) : context_(context) { ++context_.dispatchDepth_; }
        ~Dispatch() { --context_.dispatchDepth_; }
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        GtkWebContext& context_;
    };

    // `localRoot` holds the packs of the local scheme's pages; empty leaves the scheme unanswered.
    GtkWebContext(const std::string& caFile, const std::string& localRoot);
    ~GtkWebContext();

    GtkWebContext(const GtkWebContext&) = delete;
    GtkWebContext& operator=(const GtkWebContext&) = delete;

    // A new engine view with settings of its own and the content manager given, in the web process of the
    // group's oldest living view, or in a new one for an empty or new group. The caller owns the reference and
    // calls Forget before it lets it go.
    WebKitWebView* NewView(const std::string& group, WebKitUserContentManager* content);
    void Forget(WebKitWebView* view);

    // Whether the certificate the host showed comes from a trusted authority; then the engine accepts it for
    // the host from now on.
    bool AcceptCertificate(GTlsCertificate* certificate, const std::string& host);

    // Engine views must not be destroyed while the engine is inside one of their signals.
    bool Dispatching() const { return dispatchDepth_ > 0; }

private:
    static void OnAppRequest(WebKitURISchemeRequest* request, gpointer);
    static void OnLocalRequest(WebKitURISchemeRequest* request, gpointer self);

    WebKitWebContext* context_;
    GTlsDatabase* authorities_ = nullptr;
    std::string localRoot_;
    // The living views with their groups, oldest first.
    std::vector<std::pair<WebKitWebView*, std::string>> views_;
    int dispatchDepth_ = 0;
};

}  // namespace platform
