#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

// A browser view of the program: it catches the links by which pages drive the program and tells its parent
// window about them and about its loads.
//
// A link's message goes to the parent with lParam = the message number and, in wParam, a ticket for the link's
// parameters (`LinkTexts`); the one message that runs at once (the page's "ok") carries wParam 0 and finds its
// parameters in the last-link text. Loads report 0x8085 and 0x808B with wParam 1, and with the title check on also
// 0x8089 with wParam 1 when the page's title lacks "OBK".
class CTonletWeb : public platform::WebViewHandler {
public:
    // The chat pages' requests arrive under these names.
    static constexpr const char* kChatRequestNames[] = {"sendChatMsg", "makeDumb",  "makeAllDumb",
                                                        "addFriend",   "sendKiwi", "sendMemo"};

    explicit CTonletWeb(platform::WindowHandle parent);
    ~CTonletWeb() override;
    CTonletWeb(const CTonletWeb&) = delete;
    CTonletWeb& operator=(const CTonletWeb&) = delete;

    // Makes the view on the host window; false when there is no browser or no such window.
    bool Create(platform::WindowHandle host, const platform::Rect& bounds, const platform::WebViewOptions& options);
    platform::WebView* View() const { return m_view.get(); }

    void SetTitleCheck(bool on) { m_titleCheck = on; }
    int ErrorTitles() const { return m_errorTitles; }

    bool OnBeforeNavigate(const std::string& address) override;
    void OnNavigateComplete(const std::string& address) override;
    void OnDocumentComplete(const std::string& address, const std::string& title) override;
    void OnTitleChange(const std::string& title) override;
    void OnNewWindow(const std::string& address) override;
    void OnPageRequest(const std::string& name, const std::string& text) override;

private:
    void Raise(std::uint32_t message, const std::string& parameters);

    platform::WindowHandle m_parent;
    std::unique_ptr<platform::WebView> m_view;
    bool m_titleCheck = false;
    int m_errorTitles = 0;
};
