/*
 * Implements the main window's browser views: a title panel and an advertisement panel placed on
 * skin elements of the main window, and a side content panel made on demand. CreateChildViews must
 * run first, since it records the main window that OpenSidePanel later opens the side panel on.
 * Placement reads element rectangles from the skin manager for the remembered window number and
 * board state. Side-panel calls do nothing while no side panel exists, and messages to it are
 * posted to its window.
 */
#include "program/Tonlet/web/TonletWebPanels.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/ServerClock.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/TabMenuItems.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/skin/WindowDock.h"
#include "program/Tonlet/web/LinkRouter.h"

namespace {

// Indexes into a programme's fields: 10 holds its play-list page address, 11 its messages page
// address.
constexpr std::size_t kPlayListField = 10;
constexpr std::size_t kMessagesField = 11;
// Full alpha, used above 98 percent.
constexpr int kOpaque = 255;
// The title that marks the play-list item of the tab menu.
const util::Cp949Literal kPlayListTab("선곡표");

}  // namespace

TonletWebPanels::~TonletWebPanels()
{
    DestroySidePanel();
}

// Takes no message, so the main window handles all of them.
bool TonletWebPanels::OnMainWindowMessage(std::uint32_t, platform::WParam, platform::LParam)
{
    return false;
}

void TonletWebPanels::CreateChildViews(platform::WindowHandle window)
{
    m_mainWindow = window;
    // Both views use the main window as host and parent and start with empty bounds until
    // PlaceChildViews sizes them; the title view loads nothing yet.
    m_title.Create(window, {}, window);
    // The ad loads the descriptor's "textad1" only when its view was made.
    if (m_ad.Create(window, {}, window)) {
        m_ad.Navigate(g_descriptor.Get("textad1"));
    }
    // Re-applies the last layout, which starts as window 0 without the board area.
    PlaceChildViews(m_windowNumber, m_boardArea);
}

void TonletWebPanels::PlaceChildViews(int windowNumber, bool boardArea)
{
    // Remembered so CreateChildViews and PlaceView reuse them later.
    m_windowNumber = windowNumber;
    m_boardArea = boardArea;
    PlaceView(m_title, kTitleElement);
    PlaceView(m_ad, boardArea ? kAdWithBoard : kAdWithoutBoard);
}

// A layout without the element hides the view.
void TonletWebPanels::PlaceView(CWebPanel& panel, int element)
{
    platform::Rect rect;
    // shown is false when the skin has no rectangle for the element in this window; the view then
    // keeps its old bounds.
    const bool shown = g_skinManager.GetElementRect(element, rect, m_windowNumber);
    if (shown) {
        panel.Place(rect);
    }
    panel.Show(shown);
}

void TonletWebPanels::ClearProgrammeDisplay()
{
    // about:blank passes SessionAddress unchanged, so this blanks the title view.
    m_title.Navigate("about:blank");
}

void TonletWebPanels::ShowTitlePage(const std::string& address)
{
    m_title.Navigate(address);
}

void TonletWebPanels::ReloadPlaylistTab()
{
    // Only a shown side panel is reloaded.
    if (!m_sidePanel || !m_sidePanel->IsShown()) {
        return;
    }
    const TabMenuItems::Item* item = g_tabMenuItems.Find(m_sidePanel->CurrentItem());
    // The reload is a posted press of the item's skin button, using the item's id, which makes the
    // side panel open the tab again.
    if (item != nullptr && item->title == kPlayListTab.Get()) {
        PostToSidePanel(WM_SKIN_BUTTON, static_cast<platform::WParam>(item->id), 0);
    }
}

std::string TonletWebPanels::ProgrammePageAddress(bool playList)
{
    // Without a current programme on the channel at server time, the address is empty.
    const auto programme = g_broadcastPlan.CurrentProgram(g_currentChannel, g_serverClock.Now());
    return programme ? programme->fields[playList ? kPlayListField : kMessagesField] : std::string();
}

bool TonletWebPanels::SidePanelShown() const
{
    return m_sidePanel && m_sidePanel->IsShown();
}

bool TonletWebPanels::OpenSidePanel()
{
    if (m_sidePanel) {
        return true;
    }
    // The panel is kept only once Open succeeds, so a failed open leaves no side panel and a later
    // call tries again.
    auto panel = std::make_unique<CContentPanel>(m_meadow);
    if (!panel->Open(m_mainWindow)) {
        return false;
    }
    m_sidePanel = std::move(panel);
    return true;
}

void TonletWebPanels::ShowSidePanel(bool shown)
{
    if (m_sidePanel) {
        m_sidePanel->Show(shown);
    }
}

void TonletWebPanels::DestroySidePanel()
{
    m_sidePanel.reset();
}

void TonletWebPanels::PlaceSidePanel()
{
    // Placed beside the dock's leader; without a leader it stays where it is.
    if (m_sidePanel && g_windowDock.Leader() != nullptr) {
        m_sidePanel->PlaceBeside(*g_windowDock.Leader());
    }
}

int TonletWebPanels::SidePanelWidth() const
{
    // Also 0 while the side panel has no window.
    return m_sidePanel && m_sidePanel->GetWindow() != nullptr ? m_sidePanel->GetWindow()->Bounds().width : 0;
}

void TonletWebPanels::PrepareSidePanel()
{
    if (m_sidePanel) {
        m_sidePanel->PrepareContent();
    }
}

void TonletWebPanels::ReloadSidePanelSkin()
{
    if (m_sidePanel) {
        m_sidePanel->ReloadSkin();
    }
}

bool TonletWebPanels::SidePanelHoldsChat() const
{
    return m_sidePanel && m_sidePanel->HoldsChat();
}

void TonletWebPanels::PostToSidePanel(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    if (m_sidePanel) {
        // Posted, so the side panel handles it after the caller returns.
        g_platform->loop->PostMessage(m_sidePanel->Handle(), msg, wParam, lParam);
    }
}

// A whole link of the schedule: the side panel gets its message with the link's parameters, as a page's link
// would give them.
void TonletWebPanels::OpenSidePanelTab(const std::string& link)
{
    // The parameters are kept in g_linkTexts and their ticket goes as wParam, the form page links
    // use. A non-link or the catch-all row gives 0, and nothing is posted.
    const LinkRouter::Route route = LinkRouter::Match(link);
    if (route.Message() != 0) {
        PostToSidePanel(route.Message(), g_linkTexts.Keep(route.parameters), 0);
    }
}

void TonletWebPanels::SidePanelTopMost(bool on)
{
    // Like the main window, the panel shows as it is put above the others or back among them.
    if (m_sidePanel) {
        m_sidePanel->SetTopMost(on);
        m_sidePanel->Show(true);
    }
}

void TonletWebPanels::SidePanelTransparency(int percent)
{
    if (!m_sidePanel) {
        return;
    }
    // Above 98 the panel is fully opaque; otherwise alpha runs from 30 at 0 to 30 + 98*225/100 =
    // 250 at 98, and 50 gives 142.
    if (percent > 98) {
        m_sidePanel->SetAlpha(kOpaque);
    } else {
        m_sidePanel->SetAlpha(30 + percent * 225 / 100);
    }
}

int TonletWebPanels::TabMenuItemCount() const
{
    // Counts only the offered items.
    return static_cast<int>(g_tabMenuItems.Offered().size());
}
