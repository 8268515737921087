/*
 * Adapts the platform web view's callbacks for a parent window. Navigations that LinkRouter
 * recognises as links are cancelled and turned into messages, and page script requests are raised
 * the same way. Load completion and the title check are posted to the parent, new windows go to
 * the desktop browser, and engine error titles are counted. Raise leaves the parameters in
 * g_lastLinkText and either sends the message at once or posts it with a ticket.
 */
#include "program/Tonlet/web/CTonletWeb.h"

#include "Lib/util/TextCase.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/web/LinkRouter.h"
#include "program/Tonlet/web/WebMessages.h"

namespace {

// The engine's own error pages name themselves so.
bool IsErrorTitle(const std::string& title)
{
    return util::StartsWithNoCase(title, "res:") || util::StartsWithNoCase(title, "Internet");
}

}  // namespace

CTonletWeb::CTonletWeb(platform::WindowHandle parent) : m_parent(parent)
{
}

CTonletWeb::~CTonletWeb() = default;

bool CTonletWeb::Create(platform::WindowHandle host, const platform::Rect& bounds,
                        const platform::WebViewOptions& options)
{
    if (g_platform == nullptr || g_platform->web == nullptr) {
        return false;
    }
    m_view = g_platform->web->CreateView(host, bounds, options, *this);
    return m_view != nullptr;
}

bool CTonletWeb::OnBeforeNavigate(const std::string& address)
{
    // The error-title count restarts with each navigation.
    m_errorTitles = 0;
    const LinkRouter::Route route = LinkRouter::Match(address);
    // Ordinary addresses load. Every recognised link is cancelled, even one that raises no
    // message.
    if (!route.IsLink()) {
        return true;
    }
    // The chat pages' requests come through their own channel, never as addresses.
    if (route.Message() != 0 && !util::StartsWithNoCase(address, "javascript:")) {
        Raise(route.Message(), route.parameters);
    }
    return false;
}

void CTonletWeb::OnNavigateComplete(const std::string&)
{
    g_platform->loop->PostMessage(m_parent, webmsg::kNavigated, 1, 0);
}

void CTonletWeb::OnDocumentComplete(const std::string&, const std::string& title)
{
    g_platform->loop->PostMessage(m_parent, webmsg::kDocumentDone, 1, 0);
    if (m_titleCheck) {
        // A title without "OBK" counts as foreign and is posted as wParam 1.
        const bool foreign = title.find("OBK") == std::string::npos;
        g_platform->loop->PostMessage(m_parent, webmsg::kTitleChecked, foreign ? 1 : 0, 0);
    }
}

void CTonletWeb::OnTitleChange(const std::string& title)
{
    if (IsErrorTitle(title)) {
        ++m_errorTitles;
    }
}

// Nothing opens inside the program; a web page goes to the desktop's browser as the page gave it, without the
// listener's session.
void CTonletWeb::OnNewWindow(const std::string& address)
{
    if (platform::IsWebUrl(address) && g_platform->urlOpener != nullptr) {
        g_platform->urlOpener->Open(address);
    }
}

void CTonletWeb::OnPageRequest(const std::string& name, const std::string& text)
{
    const LinkRouter::Route route = LinkRouter::Match(text);
    // Raised only when the text calls the named function: for name "openTab" it must start with
    // "javascript:openTab(".
    if (route.Message() != 0 && util::StartsWithNoCase(text, "javascript:" + name + "(")) {
        Raise(route.Message(), route.parameters);
    }
}

void CTonletWeb::Raise(std::uint32_t message, const std::string& parameters)
{
    const auto lParam = static_cast<platform::LParam>(message);
    // A sent message is handled before SendMessage returns, so the handler reads g_lastLinkText
    // directly and wParam is 0. A posted one carries its parameters under a ticket, because
    // g_lastLinkText can change before it is handled. lParam carries the message number in both
    // cases.
    if (LinkRouter::IsSentAtOnce(message)) {
        g_lastLinkText = parameters;
        g_platform->loop->SendMessage(m_parent, message, 0, lParam);
        return;
    }
    g_lastLinkText = parameters;
    g_platform->loop->PostMessage(m_parent, message, g_linkTexts.Keep(parameters), lParam);
}
