#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "program/Tonlet/skin/CSkinDialog.h"

class CTonletWeb;

// An advertisement window: one page of the service in a frame of the "skin11" pack, hidden until its page has
// loaded. Three kinds share it: the login advertisement and the timed one live on their own beside the main
// window, the logout advertisement runs modally and holds up the logout or exit that shows it.
class CAdWnd : public CSkinDialog {
public:
    enum class Kind { Login, Logout, Timed };
    enum class Placement { LeftOfMain, CentredAboveMain };

    struct Style {
        const char* skinId;
        int windowNumber;
        int webElement;
        int closeElement;
        std::uint32_t transparentRgb;
        // Names the window, so that the listener's desktop and the end-to-end tests can tell the kinds apart.
        const char* viewName;
        Placement placement;
        bool modal;
    };

    // The timed advertisement goes this long after its page has shown.
    static constexpr std::uint32_t kTimerLife = 37;
    static constexpr std::uint32_t kLifeMs = 50000;
    // A modal advertisement whose page has not loaded by then ends unseen: nothing may hold up a logout or an
    // exit behind a window that never showed.
    static constexpr std::uint32_t kTimerPageLimit = 36;
    static constexpr std::uint32_t kPageLimitMs = 15000;
    // What the modal run answers.
    static constexpr int kEndClosed = 1;
    static constexpr int kEndPageLimit = 2;
    // Posted to the keeper when a window on its own has closed, wParam the kind: the keeper deletes it.
    static constexpr std::uint32_t kMsgClosed = 0x0402;
    // The view covers the page element and this much more to its left and above it.
    static constexpr int kViewMargin = 2;
    // Between the login advertisement's right edge and the main window, and between the timed one and the main
    // window's top.
    static constexpr int kGapLeft = 20;
    static constexpr int kGapAbove = 10;

    static const Style& StyleOf(Kind kind);
    // Where a window of the size goes beside the main window's rectangle: its top-left corner.
    static platform::Point PlaceBeside(Placement placement, const platform::Rect& main, int width, int height);

    // The keeper hears kMsgClosed; 0 hears nothing.
    CAdWnd(Kind kind, platform::WindowHandle keeper);
    ~CAdWnd() override;

    // Makes the hidden window with its view, owned by the owner and placed beside the main window when there is
    // one; false when the skin cannot be loaded (the listener has been told) or the view cannot be made.
    bool Open(platform::WindowHandle owner, const std::optional<platform::Rect>& mainWindow);
    // Loads the page; false for anything but an http or https address. The window shows when the page has loaded.
    bool Navigate(const std::string& address);
    // The modal kind: runs until the close element or the page limit ends it; the answer is kEndClosed,
    // kEndPageLimit, or -1 when something else ended it.
    int Run();
    void Place(const platform::Rect& mainWindow);
    // Hiding holds a window whose page is still loading hidden when the page comes; showing shows it once the
    // page is there.
    void Show(bool shown);

    Kind GetKind() const { return m_kind; }
    bool PageLoaded() const { return m_pageLoaded; }
    bool IsShown() const;
    // Closed by its close element or its life's end, on its way to the keeper.
    bool IsClosing() const { return m_closing; }
    CTonletWeb* Web() const { return m_web.get(); }

protected:
    platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    bool CreateView();
    void OnPageLoaded();
    void OnTimer(std::uint32_t id);
    void Close();

    Kind m_kind;
    const Style& m_style;
    platform::WindowHandle m_keeper;
    std::unique_ptr<CTonletWeb> m_web;
    bool m_pageLoaded = false;
    bool m_held = false;
    bool m_closing = false;
};
