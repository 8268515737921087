#include "platform/gtk/GtkWebContext.h"

#include <algorithm>
#include <memory>

namespace platform {

namespace {

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

}  // namespace

GtkWebContext::GtkWebContext(const std::string& caFile) : context_(webkit_web_context_new_ephemeral())
{
    // app:// addresses are the pages' requests to the program: a navigation to one is vetoed before it gets
    // here, and whatever still asks for one (an image, a script) fails without a word.
    webkit_web_context_register_uri_scheme(context_, "app", &GtkWebContext::OnAppRequest, nullptr, nullptr);
    if (!caFile.empty()) {
        GError* failure = nullptr;
        authorities_ = g_tls_file_database_new(caFile.c_str(), &failure);
        if (failure != nullptr)
            g_error_free(failure);
    }
}

GtkWebContext::~GtkWebContext()
{
    if (authorities_ != nullptr)
        g_object_unref(authorities_);
    g_object_unref(context_);
}

void GtkWebContext::OnAppRequest(WebKitURISchemeRequest* request, gpointer)
{
    GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "app addresses have no content");
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
}

WebKitWebView* GtkWebContext::NewView(const std::string& group, WebKitUserContentManager* content)
{
    // Each view gets settings of its own: a view made related to another would otherwise share the other's.
    const GObjectPtr<WebKitSettings> settings(WEBKIT_SETTINGS(g_object_new(
        WEBKIT_TYPE_SETTINGS,
        // Machines without a usable GPU (and Xvfb) are as welcome as any.
        "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
        "enable-developer-extras", FALSE,
        // Local pages must not read other local files nor reach other origins.
        "allow-file-access-from-file-urls", FALSE,
        "allow-universal-access-from-file-urls", FALSE,
        nullptr)));

    WebKitWebView* related = nullptr;
    if (!group.empty()) {
        const auto member = std::find_if(views_.begin(), views_.end(),
                                         [&group](const auto& view) { return view.second == group; });
        if (member != views_.end())
            related = member->first;
    }
    gpointer view = related != nullptr
                        ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", settings.get(),
                                       "user-content-manager", content, nullptr)
                        : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings.get(),
                                       "user-content-manager", content, nullptr);
    auto* engineView = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
    views_.emplace_back(engineView, group);
    return engineView;
}

void GtkWebContext::Forget(WebKitWebView* view)
{
    std::erase_if(views_, [view](const auto& member) { return member.first == view; });
}

bool GtkWebContext::AcceptCertificate(GTlsCertificate* certificate, const std::string& host)
{
    if (authorities_ == nullptr || certificate == nullptr || host.empty())
        return false;
    const GObjectPtr<GSocketConnectable> identity(g_network_address_new(host.c_str(), 0));
    GError* failure = nullptr;
    const GTlsCertificateFlags problems =
        g_tls_database_verify_chain(authorities_, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                    identity.get(), nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &failure);
    if (failure != nullptr) {
        g_error_free(failure);
        return false;
    }
    if (problems != 0)
        return false;
    webkit_web_context_allow_tls_certificate_for_host(context_, certificate, host.c_str());
    return true;
}

}  // namespace platform
