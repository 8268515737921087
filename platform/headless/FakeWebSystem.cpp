/*
 * The system keeps raw pointers to its living views; each is added on creation and removed by the
 * view's destructor. A view loads in steps: Load asks the handler, checks the scheme rule and
 * leaves the address pending. CommitLoad makes it current and FinishLoad completes it, so a test
 * decides when the handler hears of each stage.
 */
#include "platform/headless/FakeWebSystem.h"

#include <algorithm>

namespace platform {

std::unique_ptr<WebView> FakeWebSystem::CreateView(WindowHandle parent, const Rect& bounds,
                                                   const WebViewOptions& options, WebViewHandler& handler)
{
    // A zero parent yields no view, and nothing is registered.
    if (parent == 0) {
        return nullptr;
    }
    auto view = std::make_unique<FakeWebView>(*this, parent, bounds, options, handler);
    m_views.push_back(view.get());
    return view;
}

std::vector<FakeWebView*> FakeWebSystem::ViewsOn(WindowHandle parent) const
{
    std::vector<FakeWebView*> views;
    std::copy_if(m_views.begin(), m_views.end(), std::back_inserter(views),
                 [parent](const FakeWebView* view) { return view->Parent() == parent; });
    return views;
}

FakeWebView* FakeWebSystem::ViewShowing(const std::string& addressPrefix) const
{
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it) {
        const std::vector<std::string>& loads = (*it)->Loads();
        // Only the last load is compared, even while it is still pending; an empty prefix matches
        // any view that has loaded something.
        if (!loads.empty() && loads.back().compare(0, addressPrefix.size(), addressPrefix) == 0) {
            return *it;
        }
    }
    return nullptr;
}

void FakeWebSystem::Forget(const FakeWebView& view)
{
    std::erase(m_views, &view);
}

FakeWebView::FakeWebView(FakeWebSystem& system, WindowHandle parent, const Rect& bounds, WebViewOptions options,
                         WebViewHandler& handler)
    : m_system(system),
      m_parent(parent),
      m_bounds(bounds),
      m_options(std::move(options)),
      m_handler(handler),
      m_visible(m_options.visible)
{
}

FakeWebView::~FakeWebView()
{
    m_system.Forget(*this);
}

void FakeWebView::Navigate(const std::string& address)
{
    Load(address);
}

// A reload passes the handler like any navigation, as it does in the engine.
void FakeWebView::Reload()
{
    // m_address is set only on commit, so a reload before any load has committed does nothing.
    if (!m_address.empty()) {
        Load(m_address);
    }
}

void FakeWebView::CallPageFunction(const std::string& name, const std::vector<PageArgument>& arguments)
{
    m_calls.push_back({name, arguments});
}

bool FakeWebView::Load(const std::string& address)
{
    // The handler is asked first; when it cancels, the scheme rule is not consulted, and either
    // refusal leaves a pending load untouched.
    if (!m_handler.OnBeforeNavigate(address) || !IsLoadableWebAddress(address, m_options.allowedPrefixes)) {
        m_refused.push_back(address);
        return false;
    }
    m_loads.push_back(address);
    // A new load replaces one that is still pending and undoes its commit.
    m_pendingAddress = address;
    m_pending = true;
    m_committed = false;
    return true;
}

bool FakeWebView::CommitLoad()
{
    // A second commit of the same load returns false, so the handler hears it only once.
    if (!m_pending || m_committed) {
        return false;
    }
    m_committed = true;
    m_address = m_pendingAddress;
    m_handler.OnNavigateComplete(m_address);
    return true;
}

bool FakeWebView::FinishLoad(const std::string& title)
{
    if (!m_pending) {
        return false;
    }
    if (!m_committed) {
        // Committing first keeps the handler's order: navigation complete, then title, then
        // document complete.
        CommitLoad();
    }
    m_pending = false;
    m_committed = false;
    ChangeTitle(title);
    m_handler.OnDocumentComplete(m_address, m_title);
    return true;
}

bool FakeWebView::Click(const std::string& address)
{
    return Load(address);
}

void FakeWebView::RequestFromPage(const std::string& name, const std::string& text)
{
    const auto& names = m_options.requestNames;
    // Names the options do not list are dropped without telling the handler.
    if (std::find(names.begin(), names.end(), name) != names.end()) {
        m_handler.OnPageRequest(name, text);
    }
}

void FakeWebView::OpenNewWindow(const std::string& address)
{
    m_handler.OnNewWindow(address);
}

void FakeWebView::ChangeTitle(const std::string& title)
{
    m_title = title;
    m_handler.OnTitleChange(title);
}

}  // namespace platform
