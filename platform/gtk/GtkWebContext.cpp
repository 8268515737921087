#include "platform/gtk/GtkWebContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>

#include "platform/WebView.h"

namespace platform {

namespace {

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

// The program's pages are small; anything larger is not one of them.
constexpr std::size_t kLocalFileCap = 1024 * 1024;

// Closes the descriptor it holds when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Hidden names, "." and ".." among them, are never pages; escapes are never decoded, so they never pass.
bool IsPlainName(const std::string& segment)
{
    return !segment.empty() && segment[0] != '.' && std::all_of(segment.begin(), segment.end(), &IsNameCharacter);
}

// The pack and the file's path below it, one name each, for "qxlocal://<pack>/<path>"; nothing when a part is
// not a plain name.
std::optional<std::vector<std::string>> LocalSegments(const std::string& uri)
{
    const std::string prefix = std::string(kLocalPageScheme) + "://";
    if (!uri.starts_with(prefix))
        return std::nullopt;
    const std::string path = uri.substr(prefix.size(), uri.find_first_of("?#") - prefix.size());
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        segments.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    if (segments.size() < 2 || !std::all_of(segments.begin(), segments.end(), &IsPlainName))
        return std::nullopt;
    return segments;
}

// The content type of a page's file, or null for a kind the pages do not use.
const char* LocalContentType(const std::string& name)
{
    struct Kind {
        const char* extension;
        const char* type;
    };
    static constexpr Kind kKinds[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".png", "image/png"},
    };
    for (const Kind& kind : kKinds) {
        if (name.ends_with(kind.extension) && name.size() > std::char_traits<char>::length(kind.extension))
            return kind.type;
    }
    return nullptr;
}

// The whole content of a regular file below the root, reached without following a symbolic link anywhere
// below it; nothing for anything else or anything too large.
std::optional<std::string> ReadLocalFile(const std::string& root, const std::vector<std::string>& segments)
{
    Descriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; folder && i + 1 < segments.size(); ++i)
        folder = Descriptor(
            ::openat(folder.Get(), segments[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder)
        return std::nullopt;
    // Not blocking: a pipe put there must not hold the interface up.
    const Descriptor file(
        ::openat(folder.Get(), segments.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > kLocalFileCap)
        return std::nullopt;
    std::string content;
    char buffer[16384];
    while (true) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(count));
        // The file may have grown since it was measured.
        if (content.size() > kLocalFileCap)
            return std::nullopt;
    }
    return content;
}

void FailRequest(WebKitURISchemeRequest* request, const char* why)
{
    GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
}

}  // namespace

GtkWebContext::GtkWebContext(const std::string& caFile, const std::string& localRoot)
    : context_(webkit_web_context_new_ephemeral()), localRoot_(localRoot)
{
    // app:// addresses are the pages' requests to the program: a navigation to one is vetoed before it gets
    // here, and whatever still asks for one (an image, a script) fails without a word.
    webkit_web_context_register_uri_scheme(context_, "app", &GtkWebContext::OnAppRequest, nullptr, nullptr);
    if (!localRoot_.empty()) {
        webkit_web_context_register_uri_scheme(context_, kLocalPageScheme, &GtkWebContext::OnLocalRequest, this,
                                               nullptr);
        // Secure, so that its pages are a secure context; local, so that no web page may link to, embed or
        // fetch them.
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
        webkit_security_manager_register_uri_scheme_as_secure(security, kLocalPageScheme);
        webkit_security_manager_register_uri_scheme_as_local(security, kLocalPageScheme);
    }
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

void GtkWebContext::OnLocalRequest(WebKitURISchemeRequest* request, gpointer self)
{
    const auto& context = *static_cast<const GtkWebContext*>(self);
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    const auto segments = LocalSegments(uri == nullptr ? "" : uri);
    const char* type = segments ? LocalContentType(segments->back()) : nullptr;
    const auto content = type != nullptr ? ReadLocalFile(context.localRoot_, *segments) : std::nullopt;
    if (!content) {
        FailRequest(request, "no such page of the program");
        return;
    }
    GBytes* bytes = g_bytes_new(content->data(), content->size());
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    const GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(content->size())));
    webkit_uri_scheme_response_set_content_type(response.get(), type);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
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
