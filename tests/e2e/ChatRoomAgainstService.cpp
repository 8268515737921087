#include "tests/e2e/ChatRoomAgainstService.h"

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr const char* kMainTitle = "OBK코뿔소";
constexpr const char* kPanelTitle = "코뿔소 콘텐츠";
// A Wednesday noon: none of the listeners' programmes is on air, and none starts while a run lasts.
constexpr const char* kNoon = "20240515120000";
// The chat page's place in the chat window, which lies at the side panel's content element.
constexpr XScreen::Area kChatPage{2, 78, 317, 221};
// The input page starts this far left of the message element.
constexpr int kInputLeftShift = 20;
// The test display's width; the side panels go to its edges, the main windows between them.
constexpr int kScreenWidth = 1280;
constexpr int kDemoMainX = 460;
constexpr int kMinaMainX = 420;
// A spot of the main window and of the side panel that belongs to no control: a press there moves the window.
constexpr int kGripX = 150;
constexpr int kGripY = 20;

bool SamePlace(const XScreen::Area& a, const XScreen::Area& b)
{
    return a.x == b.x && a.y == b.y;
}

XScreen::Area Within(const XScreen::Area& outer, const XScreen::Area& inner)
{
    return {outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
}

}  // namespace

std::vector<std::string> ChatRoomAgainstService::ServiceOptions() const
{
    return {"--server-time", kNoon};
}

void ChatRoomAgainstService::SetUp()
{
    ProgramAgainstService::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(m_screen.IsOpen());
    const auto content = PackRectangle("skin1", "ID_O_Content");
    const auto tabMenu = PackRectangle("skin1", "ID_O_TabMenu");
    const auto row = PackRectangle("skin1", "ID_MTINTRO_TITLE_01");
    const auto message = PackRectangle("skin1", "ID_MT_MESSAGE");
    ASSERT_TRUE(content && tabMenu && row && message);
    m_content = *content;
    m_tabMenu = *tabMenu;
    m_row = *row;
    m_inputPage = {message->x - kInputLeftShift, message->y, message->width + kInputLeftShift, message->height};
}

void ChatRoomAgainstService::EnterBothListeners()
{
    ASSERT_NO_FATAL_FAILURE(StartListener(m_demo, "demo", "demo1234", 0, kDemoMainX));
    ASSERT_NO_FATAL_FAILURE(EnterRoom(m_demo, "demo"));
    ASSERT_NO_FATAL_FAILURE(
        StartListener(m_mina, "mina", "mina1234", kScreenWidth - m_demo.panel.width, kMinaMainX));
    ASSERT_NO_FATAL_FAILURE(EnterRoom(m_mina, "mina"));
    // mina's entry is told in demo's page too, so demo's page settles after mina's welcome.
    ASSERT_TRUE(WelcomedChatPage(m_mina).has_value()) << "mina's chat page shows no welcome";
    ASSERT_TRUE(WelcomedChatPage(m_demo).has_value()) << "demo's chat page shows no welcome";
}

void ChatRoomAgainstService::Say(const Listener& listener, const std::string& line)
{
    m_screen.Click(listener.inputPage.x + listener.inputPage.width / 2,
                   listener.inputPage.y + listener.inputPage.height / 2, 1);
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(m_screen.TypeText(line));
    m_screen.PressKey("Return");
}

std::optional<ChatRoomAgainstService::Pixels> ChatRoomAgainstService::SteadyCapture(const XScreen::Area& area)
{
    Pixels last = m_screen.Capture(area);
    for (int tries = 0; tries < 60; ++tries) {
        std::this_thread::sleep_for(1s);
        Pixels now = m_screen.Capture(area);
        if (now == last) {
            return now;
        }
        last = std::move(now);
    }
    return std::nullopt;
}

std::size_t ChatRoomAgainstService::CountOf(const Pixels& pixels, std::uint32_t colour)
{
    return static_cast<std::size_t>(std::count(pixels.begin(), pixels.end(), colour));
}

std::size_t ChatRoomAgainstService::DarkPixels(const Pixels& pixels)
{
    return static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(), [](std::uint32_t pixel) {
        return ((pixel >> 16) & 0xFF) < 0x70 && ((pixel >> 8) & 0xFF) < 0x70 && (pixel & 0xFF) < 0x70;
    }));
}

// Starts a listener's program in a folder of its own, logs in, and takes its side panel to the x given and its
// main window to the other x, away from the windows already on the screen.
void ChatRoomAgainstService::StartListener(Listener& listener, const std::string& id, const std::string& password,
                                           int panelX, int mainX)
{
    const int tabMenusBefore = Requests("/page/tabmenu.html");
    // The engine's sandbox cannot start in a container that runs tests as root; the program never sets this.
    listener.program =
        LaunchIn(m_root + "/" + id, m_announced["descriptor"], {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"});
    ASSERT_NE(listener.program, nullptr);
    ASSERT_TRUE(LogIn(m_screen, id, password)) << id << ": the login dialog did not open";
    ASSERT_TRUE(WaitForRequests("/page/tabmenu.html", tabMenusBefore + 1, 60s)) << id << ": no tab menu";
    const std::optional<XScreen::Area> panel = SettledWindow(kPanelTitle, m_panels);
    ASSERT_TRUE(panel.has_value()) << id << ": the side panel did not show";
    const std::optional<XScreen::Area> main = SettledWindow(kMainTitle, m_mains);
    ASSERT_TRUE(main.has_value()) << id << ": the main window did not show";

    const std::optional<XScreen::Area> placedPanel = DragWindow(kPanelTitle, *panel, panelX);
    ASSERT_TRUE(placedPanel.has_value()) << id << ": the side panel did not follow the drag";
    const std::optional<XScreen::Area> placedMain = DragWindow(kMainTitle, *main, mainX);
    ASSERT_TRUE(placedMain.has_value()) << id << ": the main window did not follow the drag";
    m_panels.push_back(*placedPanel);
    m_mains.push_back(*placedMain);
    listener.panel = *placedPanel;
    const XScreen::Area chatWindow = Within(listener.panel, m_content);
    listener.chatPage = Within(chatWindow, kChatPage);
    listener.inputPage = Within(chatWindow, m_inputPage);
}

// The chat tab of the side panel's tab menu page (the third, 30 pixels a tab), then the intro's second row. Both
// listeners have the same programmes; demo runs the first one's room, where demo's lines are an administrator's
// and go to the notice page, so the room is the second one's.
void ChatRoomAgainstService::EnterRoom(const Listener& listener, const std::string& id)
{
    const int introsBefore = Requests("/chat/intro.html");
    bool opened = false;
    for (int tries = 0; tries < 10 && !opened; ++tries) {
        std::this_thread::sleep_for(1s);
        m_screen.Click(listener.panel.x + m_tabMenu.x + m_tabMenu.width / 2, listener.panel.y + m_tabMenu.y + 77, 1);
        opened = WaitForRequests("/chat/intro.html", introsBefore + 1, 3s);
    }
    ASSERT_TRUE(opened) << id << ": the chat tab did not open the chat's intro";
    // Entered once the room has taken the listener: the chat window then asks for the listener's friends. A click
    // again goes only to an intro that missed the first; the chat window has its nick strip there.
    const std::string friends = "/tonlet/chatfriends.txt userid=" + id + "&";
    const XScreen::Area row = Within(Within(listener.panel, m_content), m_row);
    bool entered = false;
    for (int tries = 0; tries < 3 && !entered; ++tries) {
        std::this_thread::sleep_for(1s);
        m_screen.Click(row.x + row.width / 2, row.y + row.height / 2, 1);
        entered = WaitForRequests(friends, 1, 15s);
    }
    ASSERT_TRUE(entered) << id << ": the intro's row did not enter its room";
}

// A window with the title at none of the places given, once it has stayed in one place for three looks.
std::optional<XScreen::Area> ChatRoomAgainstService::SettledWindow(const std::string& title,
                                                                   const std::vector<XScreen::Area>& others)
{
    std::optional<XScreen::Area> last;
    for (int tries = 0, steady = 0; tries < 300; ++tries) {
        std::this_thread::sleep_for(200ms);
        std::optional<XScreen::Area> found;
        for (const XScreen::Area& window : m_screen.FindWindows(title)) {
            if (std::none_of(others.begin(), others.end(),
                             [&window](const XScreen::Area& other) { return SamePlace(window, other); })) {
                found = window;
            }
        }
        steady = found && last && SamePlace(*found, *last) ? steady + 1 : 0;
        last = found;
        if (steady == 3) {
            return found;
        }
    }
    return std::nullopt;
}

// Drags a window by its grip; where it ended, among the windows of its title.
std::optional<XScreen::Area> ChatRoomAgainstService::DragWindow(const std::string& title, const XScreen::Area& from,
                                                                int toX)
{
    m_screen.Drag(from.x + kGripX, from.y + kGripY, toX + kGripX, from.y + kGripY);
    for (int tries = 0; tries < 50; ++tries) {
        std::this_thread::sleep_for(100ms);
        for (const XScreen::Area& window : m_screen.FindWindows(title)) {
            if (window.x == toX && window.y == from.y) {
                return window;
            }
        }
    }
    return std::nullopt;
}

bool ChatRoomAgainstService::WaitForRequests(const std::string& path, int atLeast, std::chrono::milliseconds limit)
{
    for (auto waited = 0ms; waited < limit; waited += 200ms) {
        if (Requests(path) >= atLeast) {
            return true;
        }
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

// The chat page once the room's welcome line has been written into it and it has settled.
std::optional<ChatRoomAgainstService::Pixels> ChatRoomAgainstService::WelcomedChatPage(const Listener& listener)
{
    for (int tries = 0; tries < 150; ++tries) {
        const Pixels page = m_screen.Capture(listener.chatPage);
        if (!page.empty() && CountOf(page, kPageGround) < page.size()) {
            return SteadyCapture(listener.chatPage);
        }
        std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
}
