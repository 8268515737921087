// The real program's browser views against the real stand-in: the side panel shows the service's pages, and a
// click on a tab of its tab menu page does what the tab's link says.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <thread>

#include "tests/e2e/ProgramAgainstService.h"

namespace {

using namespace std::chrono_literals;

class WebPanelsAgainstService : public ProgramAgainstService {
protected:
    bool WaitForRequest(const std::string& path, int before, std::chrono::milliseconds limit)
    {
        for (auto waited = 0ms; waited < limit; waited += 200ms) {
            if (Requests(path) > before) {
                return true;
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
};

TEST_F(WebPanelsAgainstService, TheSidePanelShowsTheServicesPagesAndItsTabLinksWork)
{
    XScreen screen;
    ASSERT_TRUE(screen.IsOpen());
    // The engine's sandbox cannot start in a container that runs tests as root; the program never sets this.
    const auto program = Launch(m_announced["descriptor"], {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"});
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(LogInAsDemo(screen)) << "the login dialog did not open";

    const std::optional<XScreen::Area> panel = WaitForWindow(screen, "코뿔소 콘텐츠");
    ASSERT_TRUE(panel.has_value()) << "the side panel did not show";
    EXPECT_TRUE(WaitForRequest("/page/newsflash.html", 0, 30s)) << "the news view loads its page";
    EXPECT_TRUE(WaitForRequest("/page/tabmenu.html", 0, 30s)) << "the tab menu loads its page";
    EXPECT_TRUE(WaitForRequest("/program/mutable.html", 0, 30s)) << "the scheduled tab opens first: the play list";
    EXPECT_TRUE(WaitForRequest("/page/title.html", 0, 30s)) << "the title view shows the programme";

    // The third tab of the tab menu's page (30 pixels a tab) is the chat: its link opens the chat's intro.
    const std::optional<XScreen::Area> tabMenu = PackRectangle("skin1", "ID_O_TabMenu");
    ASSERT_TRUE(tabMenu.has_value());
    const std::optional<XScreen::Area> shown = WaitForWindow(screen, "코뿔소 콘텐츠");
    ASSERT_TRUE(shown.has_value());
    const int before = Requests("/chat/intro.html");
    bool opened = false;
    for (int tries = 0; tries < 10 && !opened; ++tries) {
        std::this_thread::sleep_for(1s);
        screen.Click(shown->x + tabMenu->x + tabMenu->width / 2, shown->y + tabMenu->y + 77, 1);
        opened = WaitForRequest("/chat/intro.html", before, 3s);
    }
    EXPECT_TRUE(opened) << "the chat tab's link opened the chat's intro page in the side panel";
    EXPECT_TRUE(WaitForRequest("/log/chat", 0, 5s)) << "the chat tab's use is logged";

    program->Signal(SIGTERM);
    EXPECT_EQ(ExitCode(*program), 0);
}

}  // namespace
