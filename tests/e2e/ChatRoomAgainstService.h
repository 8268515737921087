#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/ProgramAgainstService.h"

// Two listeners' programs side by side against one stand-in, both in the same chat room. Each side panel is taken
// to an edge of the screen and the main windows between them, so that both chat pages and demo's input page can
// be seen and used at once.
class ChatRoomAgainstService : public ProgramAgainstService {
protected:
    using Pixels = std::vector<std::uint32_t>;

    // One listener's program, its pages where the test put them.
    struct Listener {
        std::unique_ptr<obk::test::ChildProcess> program;
        XScreen::Area panel;
        XScreen::Area chatPage;
        XScreen::Area inputPage;
    };

    static constexpr std::uint32_t kPageGround = 0xFFFFFF;
    static constexpr std::uint32_t kOwnLineGround = 0xEAF2FC;

    std::vector<std::string> ServiceOptions() const override;
    void SetUp() override;

    // demo and then mina log in and enter the room; their chat pages have shown the welcome and settled.
    void EnterBothListeners();
    // Clicks into the input page and types a line; Enter sends it. The keys go where the pointer is.
    void Say(const Listener& listener, const std::string& line);
    // The area once it has shown the same for a second; empty when it kept changing.
    std::optional<Pixels> SteadyCapture(const XScreen::Area& area);

    static std::size_t CountOf(const Pixels& pixels, std::uint32_t colour);
    // Text strokes: the pages' black and dark grey, not their coloured notices nor the grounds.
    static std::size_t DarkPixels(const Pixels& pixels);

    XScreen m_screen;
    Listener m_demo;
    Listener m_mina;

private:
    void StartListener(Listener& listener, const std::string& id, const std::string& password, int panelX,
                       int mainX);
    void EnterRoom(const Listener& listener, const std::string& id);
    std::optional<XScreen::Area> SettledWindow(const std::string& title, const std::vector<XScreen::Area>& others);
    std::optional<XScreen::Area> DragWindow(const std::string& title, const XScreen::Area& from, int toX);
    bool WaitForRequests(const std::string& path, int atLeast, std::chrono::milliseconds limit);
    std::optional<Pixels> WelcomedChatPage(const Listener& listener);

    XScreen::Area m_content;
    XScreen::Area m_tabMenu;
    XScreen::Area m_row;
    XScreen::Area m_inputPage;
    std::vector<XScreen::Area> m_panels;
    std::vector<XScreen::Area> m_mains;
};
