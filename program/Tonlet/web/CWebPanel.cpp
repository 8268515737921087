/*
 * Hosts one named browser view and routes what its pages raise. Create makes a hidden message
 * window and gives its handle to CTonletWeb as the view's parent, so each link and load report the
 * view raises arrives in OnMessage. There, popup links open a modal page popup through the popups
 * that every panel shares, chosen messages go on to the panel's parent, and the rest stop.
 * Navigate first passes every address through SessionAddress, which adds the listener's session to
 * the service's own addresses. Until Create succeeds, Navigate, Refresh, Place and Show do
 * nothing.
 */
#include "program/Tonlet/web/CWebPanel.h"

#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/AnswerText.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/web/LinkRouter.h"
#include "program/Tonlet/web/MessageWindow.h"
#include "program/Tonlet/web/PagePopups.h"
#include "program/Tonlet/web/WebMessages.h"

namespace {

// Shared by every panel and set through SetPopups. While it is null, OpenPopup opens nothing and
// returns false.
PagePopups* g_pagePopups = nullptr;

// A popup link's message and the fixed title its popup gets.
struct PopupLink {
    std::uint32_t message;
    const util::Cp949Literal* title;  // null: the page names it
};

// OnMessage checks this table before IsForwarded, so these messages open a popup and never reach
// the parent.
const PopupLink kPopupLinks[] = {
    {webmsg::kMemoRead, &texts::kPopupMemoReceived},
    {webmsg::kMemoSentRead, &texts::kPopupMemoSent},
    {webmsg::kFriendDelete, &texts::kPopupFriendDelete},
    {webmsg::kFriendSearch, &texts::kPopupFriendSearch},
    {webmsg::kFriendSelect, &texts::kPopupMyProgramFriends},
    {webmsg::kGiftExchange, &texts::kPopupGiftExchange},
    {webmsg::kPopup, nullptr},
};

// Linear search that returns null for any message not listed.
const PopupLink* FindPopupLink(std::uint32_t msg)
{
    for (const PopupLink& link : kPopupLinks) {
        if (link.message == msg) {
            return &link;
        }
    }
    return nullptr;
}

// The load reports and every link of the table go on, except the play links and the chat pages' requests,
// which end at the panel.
bool IsForwarded(std::uint32_t msg)
{
    if (msg == webmsg::kUnused8083 || msg == webmsg::kNavigated || msg == webmsg::kUnused8087 ||
        msg == webmsg::kTitleChecked) {
        return true;
    }
    if (msg == 0 || msg == webmsg::kPlayStart || msg == webmsg::kPlayStop) {
        return false;
    }
    // Any other message goes on only when it is in the link table. The first row with that number
    // decides, and rows whose prefix starts with the 11 characters "javascript:" (the chat
    // requests) are kept back.
    for (const LinkRouter::Row& row : LinkRouter::Table()) {
        if (row.message == msg) {
            return std::string_view(row.prefix).substr(0, 11) != "javascript:";
        }
    }
    // A message that is neither listed above nor in the table ends at the panel, for example
    // kHighlightTab.
    return false;
}

// Builds the three form-encoded session parameters; uid and userid carry the same encoded user id.
std::string SessionQuery()
{
    const std::string user = FormEncode(g_userId);
    return "otpkey=" + FormEncode(g_sessionKey) + "&uid=" + user + "&userid=" + user;
}

}  // namespace

CWebPanel::CWebPanel(std::string name) : m_name(std::move(name))
{
}

CWebPanel::~CWebPanel() = default;

bool CWebPanel::Create(platform::WindowHandle host, const platform::Rect& bounds, platform::WindowHandle parent,
                       const platform::WebViewOptions& options)
{
    // A second Create on a live panel keeps the existing view and reports success.
    if (Exists()) {
        return true;
    }
    // The view's messages need a window of their own to arrive at, apart from the host's other panels.
    m_window = CreateMessageWindow(host, m_name, *this);
    if (!m_window) {
        return false;
    }
    m_parent = parent;
    // The view's parent is the message window, not the given parent, so its messages pass through
    // OnMessage first.
    m_web = std::make_unique<CTonletWeb>(m_window->Handle());
    // A title check set before Create is stored in m_titleCheck and applied here.
    m_web->SetTitleCheck(m_titleCheck);
    // One web process for all of the program's pages takes half the memory and time of one a view.
    platform::WebViewOptions shared = options;
    shared.processGroup = kProcessGroup;
    if (!m_web->Create(host, bounds, shared)) {
        // On failure both are released, so Exists stays false and Handle returns 0.
        m_web.reset();
        m_window.reset();
        return false;
    }
    return true;
}

std::optional<std::string> CWebPanel::SessionAddress(const std::string& address)
{
    // about:blank passes unchanged, so it can blank a view.
    if (address == "about:blank") {
        return address;
    }
    if (!platform::IsWebUrl(address)) {
        return std::nullopt;
    }
    // An address that already carries "otpkey=", or that is not the service's own, loads as given.
    if (address.find("otpkey=") != std::string::npos || !g_descriptor.IsServiceAddress(address)) {
        return address;
    }
    // For a service address ending "page?a=1#top", page ends at "page?a=1" and rest is "#top",
    // giving "page?a=1&otpkey=…&uid=…&userid=…#top". Without '?' the session starts with '?', and
    // without '#' rest is empty.
    const std::size_t fragment = address.find('#');
    const std::string page = address.substr(0, fragment);
    const std::string rest = fragment == std::string::npos ? std::string() : address.substr(fragment);
    return page + (page.find('?') == std::string::npos ? "?" : "&") + SessionQuery() + rest;
}

void CWebPanel::SetPopups(PagePopups* popups)
{
    g_pagePopups = popups;
}

PagePopups* CWebPanel::Popups()
{
    return g_pagePopups;
}

bool CWebPanel::Navigate(const std::string& address)
{
    const std::optional<std::string> withSession = SessionAddress(address);
    // A refused address returns false even when the view exists, and nothing loads.
    if (!withSession || !Exists()) {
        return false;
    }
    m_web->View()->Navigate(*withSession);
    return true;
}

void CWebPanel::Refresh()
{
    // Without a view, Refresh, Place and Show do nothing.
    if (Exists()) {
        m_web->View()->Reload();
    }
}

void CWebPanel::Place(const platform::Rect& bounds)
{
    if (Exists()) {
        m_web->View()->SetBounds(bounds);
    }
}

void CWebPanel::Show(bool shown)
{
    if (Exists()) {
        m_web->View()->Show(shown);
    }
}

bool CWebPanel::IsShown() const
{
    return Exists() && m_web->View()->IsVisible();
}

void CWebPanel::SetTitleCheck(bool on)
{
    // Stored even without a view, so a later Create applies it.
    m_titleCheck = on;
    if (m_web) {
        m_web->SetTitleCheck(on);
    }
}

platform::LResult CWebPanel::OnMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    // Popup links are handled here before IsForwarded is consulted, and the view gets 0.
    if (FindPopupLink(msg) != nullptr) {
        OpenPopup(msg, wParam);
        return 0;
    }
    if (!IsForwarded(msg)) {
        return 0;
    }
    // The page's "ok" runs at once, so the text it set is read before another link can change it.
    if (msg == webmsg::kOk) {
        // The parent's answer becomes this message's result; posted messages return 0 at once.
        return g_platform->loop->SendMessage(m_parent, msg, wParam, lParam);
    }
    g_platform->loop->PostMessage(m_parent, msg, wParam, lParam);
    return 0;
}

// The link carries a whole page address after its first "?", with the popup's style in its "app" parameter.
bool CWebPanel::OpenPopup(std::uint32_t msg, platform::WParam ticket)
{
    // The ticket is taken before g_lastLinkText is read, and the text is copied into a local
    // address.
    g_linkTexts.Take(ticket);
    const std::string address = g_lastLinkText;
    // Without popups or link text, nothing opens and the link is reported as not handled.
    if (g_pagePopups == nullptr || address.empty()) {
        return false;
    }
    std::string style;
    GetQueryParam(address, "app", style);
    std::string title;
    // link cannot be null here, because OnMessage calls this only for listed messages. A fixed
    // title wins; for kPopup the page's "pop_title" is used when GetQueryParam returns 1 and the
    // title is non-empty, otherwise the default title.
    if (const PopupLink* link = FindPopupLink(msg); link->title != nullptr) {
        title = link->title->Get();
    } else if (GetQueryParam(address, "pop_title", title) != 1 || title.empty()) {
        title = texts::kPopupDefaultTitle.Get();
    }
    // The panel's message window owns the popup; per PagePopups this returns only after the popup
    // has closed.
    g_pagePopups->OpenPagePopup(Handle(), style, title, address);
    // After a received memo is read, kOk is posted to the parent with wParam 1 (reload the opener)
    // and lParam set to the message number, as a link would carry it.
    if (msg == webmsg::kMemoRead) {
        g_platform->loop->PostMessage(m_parent, webmsg::kOk, 1, webmsg::kOk);
    }
    return true;
}
