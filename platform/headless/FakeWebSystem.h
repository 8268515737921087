#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WebView.h"

namespace platform {

class FakeWebView;

// Hands out views that record what the program asks of them and replay what a page would do. It must outlive
// its views.
class FakeWebSystem : public WebSystem {
public:
    FakeWebSystem() = default;
    FakeWebSystem(const FakeWebSystem&) = delete;
    FakeWebSystem& operator=(const FakeWebSystem&) = delete;

    std::unique_ptr<WebView> CreateView(WindowHandle parent, const Rect& bounds, const WebViewOptions& options,
                                        WebViewHandler& handler) override;

    // The living views, oldest first.
    const std::vector<FakeWebView*>& Views() const { return m_views; }
    // The living views on a window, oldest first.
    std::vector<FakeWebView*> ViewsOn(WindowHandle parent) const;
    // The newest living view whose last load starts with the prefix; null when none.
    FakeWebView* ViewShowing(const std::string& addressPrefix) const;

private:
    friend class FakeWebView;
    void Forget(const FakeWebView& view);

    std::vector<FakeWebView*> m_views;
};

// A view without an engine. A load that the handler and the scheme rule let through is recorded and stays
// pending until the test finishes it; clicks, page requests and new windows come from the test.
class FakeWebView : public WebView {
public:
    FakeWebView(FakeWebSystem& system, WindowHandle parent, const Rect& bounds, WebViewOptions options,
                WebViewHandler& handler);
    ~FakeWebView() override;
    FakeWebView(const FakeWebView&) = delete;
    FakeWebView& operator=(const FakeWebView&) = delete;

    void Navigate(const std::string& address) override;
    void Reload() override;
    std::string Address() const override { return m_address; }
    std::string Title() const override { return m_title; }
    void SetBounds(const Rect& bounds) override { m_bounds = bounds; }
    Rect Bounds() const override { return m_bounds; }
    void Show(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    void CallPageFunction(const std::string& name, const std::vector<PageArgument>& arguments) override;

    struct Call {
        std::string name;
        std::vector<PageArgument> arguments;
    };

    WindowHandle Parent() const { return m_parent; }
    const WebViewOptions& Options() const { return m_options; }
    // Every address that was loaded (passed the handler and the scheme rule), in order; reloads repeat it.
    const std::vector<std::string>& Loads() const { return m_loads; }
    // Addresses the handler cancelled or the scheme rule refused, in order.
    const std::vector<std::string>& Refused() const { return m_refused; }
    // Page functions called, in order; calls wait in the page until it has loaded, as with the engine.
    const std::vector<Call>& Calls() const { return m_calls; }
    bool LoadPending() const { return m_pending; }

    // The pending load commits and finishes with the title; false when nothing is pending.
    bool FinishLoad(const std::string& title);
    // Only commits the pending load (a page that never completes); false when nothing is pending.
    bool CommitLoad();
    // A navigation the page starts (a click, a script, a form): through the handler like the engine's.
    bool Click(const std::string& address);
    void RequestFromPage(const std::string& name, const std::string& text);
    void OpenNewWindow(const std::string& address);
    void ChangeTitle(const std::string& title);

private:
    bool Load(const std::string& address);

    FakeWebSystem& m_system;
    WindowHandle m_parent;
    Rect m_bounds;
    WebViewOptions m_options;
    WebViewHandler& m_handler;
    bool m_visible;
    std::string m_address;
    std::string m_pendingAddress;
    bool m_pending = false;
    bool m_committed = false;
    std::string m_title;
    std::vector<std::string> m_loads;
    std::vector<std::string> m_refused;
    std::vector<Call> m_calls;
};

}  // namespace platform
