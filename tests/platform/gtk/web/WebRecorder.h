/*
 * Turns every callback a web view makes into one string in events, kept in the order it arrives,
 * so a test can both wait on them and print them when an assertion fails. Of, Has and Completed
 * read that list, and Listed formats it with one event per line. NullWindowHandler answers every
 * window message with 0 and draws nothing.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Window.h"
#include "platform/WebView.h"

namespace webtest {

// What a view told its owner, in order, each as "kind address-or-text".
class Recorder : public platform::WebViewHandler {
public:
    // Lets through what the test allows; everything is allowed unless it says otherwise.
    std::function<bool(const std::string&)> allow = [](const std::string&) { return true; };
    std::vector<std::string> events;

    // The event is stored before allow is asked, so a refused address still shows as "before
    // <address>".
    bool OnBeforeNavigate(const std::string& address) override
    {
        events.push_back("before " + address);
        return allow(address);
    }
    void OnNavigateComplete(const std::string& address) override { events.push_back("commit " + address); }
    void OnDocumentComplete(const std::string& address, const std::string& title) override
    {
        events.push_back("complete " + address + " | " + title);
    }
    void OnTitleChange(const std::string& title) override { events.push_back("title " + title); }
    void OnNewWindow(const std::string& address) override { events.push_back("new " + address); }
    void OnPageRequest(const std::string& name, const std::string& text) override
    {
        events.push_back("request " + name + " " + text);
    }

    // The events of one kind, without their kind.
    std::vector<std::string> Of(const std::string& kind) const
    {
        std::vector<std::string> found;
        for (const std::string& event : events) {
            if (event.starts_with(kind + " "))
                found.push_back(event.substr(kind.size() + 1));
        }
        return found;
    }
    bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    // Whether the address's document has completed.
    bool Completed(const std::string& address) const
    {
        const auto completes = Of("complete");
        return std::any_of(completes.begin(), completes.end(),
                           [&](const std::string& c) { return c.starts_with(address + " |"); });
    }
};

class NullWindowHandler : public platform::WindowHandler {
public:
    platform::LResult OnMessage(std::uint32_t, platform::WParam, platform::LParam) override { return 0; }
    void OnPaint(cairo_t*) override {}
};

// Each event goes on its own indented line, ready to be streamed after a failed assertion.
inline std::string Listed(const std::vector<std::string>& events)
{
    std::string text;
    for (const std::string& event : events)
        text += "\n  " + event;
    return text;
}

}  // namespace webtest
