#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace platform {

// The scheme of the program's own pages, served from its folder: "qxlocal://<pack>/<file>" is the file <file> of
// the pack <pack>. A view loads such addresses only when its allowed prefixes name them.
inline constexpr const char* kLocalPageScheme = "qxlocal";

// A typed argument of a page function: a number, or a CP949 text that reaches the page as the same characters.
using PageArgument = std::variant<std::int64_t, std::string>;

struct WebViewOptions {
    // Names under which the page may send requests to the program (window.webkit.messageHandlers.<name>); a
    // view without names has no such channel.
    std::vector<std::string> requestNames;
    // Addresses beside http, https and about:blank that this view may load: each an exact prefix.
    std::vector<std::string> allowedPrefixes;
    bool visible = true;
    // Views that name the same group share one web process; an empty group gives the view a process of its own.
    std::string processGroup;
};

// What a view tells its owner. Called on the user-interface thread; a handler must not destroy the view from
// inside a call (post a message instead).
//
// Addresses are CP949 texts: escapes that spell non-ASCII characters are decoded, ASCII escapes ("%26", "%3F")
// stay as they are for the query reader.
class WebViewHandler {
public:
    virtual ~WebViewHandler() = default;
    // Every navigation of every frame (links, scripts, refreshes, forms, the program's own Navigate), before
    // anything is requested. False cancels it; what passes is loaded only when its scheme is one the view allows.
    virtual bool OnBeforeNavigate(const std::string& address) = 0;
    // The main frame's navigation was committed.
    virtual void OnNavigateComplete(const std::string& address) = 0;
    // The main frame's document finished loading (or failed), with its title.
    virtual void OnDocumentComplete(const std::string& address, const std::string& title) = 0;
    virtual void OnTitleChange(const std::string& title) = 0;
    // The page asked for a new window; nothing has been opened.
    virtual void OnNewWindow(const std::string& address) = 0;
    // A page request under one of the view's request names.
    virtual void OnPageRequest(const std::string& name, const std::string& text) = 0;
};

// A browser view inside a window, at a rectangle of the window's client area. Destroying the object removes it.
class WebView {
public:
    virtual ~WebView() = default;

    // Goes through OnBeforeNavigate like every other navigation.
    virtual void Navigate(const std::string& address) = 0;
    virtual void Reload() = 0;
    // The main frame's address and title, as last committed and reported.
    virtual std::string Address() const = 0;
    virtual std::string Title() const = 0;
    virtual void SetBounds(const Rect& bounds) = 0;
    virtual Rect Bounds() const = 0;
    virtual void Show(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Calls a global function of the page with typed arguments; calls made before the page has loaded wait for
    // it and run in order. The result is ignored.
    virtual void CallPageFunction(const std::string& name, const std::vector<PageArgument>& arguments) = 0;
};

class WebSystem {
public:
    virtual ~WebSystem() = default;
    // Null when the window does not exist.
    virtual std::unique_ptr<WebView> CreateView(WindowHandle parent, const Rect& bounds,
                                                const WebViewOptions& options, WebViewHandler& handler) = 0;
};

// The address a view reports for what the engine gives (percent-encoded UTF-8): escapes forming non-ASCII
// characters become CP949 text, everything else stays as it is.
std::string WebAddressFromEngine(const std::string& utf8Address);
// The address the engine is given for a CP949 address: non-ASCII characters become percent-encoded UTF-8.
std::string WebAddressToEngine(const std::string& cp949Address);
// The address of a file of the program's own pages: "qxlocal://<pack>/<file>".
std::string LocalPageAddress(const std::string& pack, const std::string& file);
// Whether a view may load the address: http and https with a host, about:blank, or one of the prefixes.
bool IsLoadableWebAddress(const std::string& address, const std::vector<std::string>& allowedPrefixes);

}  // namespace platform
