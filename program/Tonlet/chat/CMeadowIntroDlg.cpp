/*
 * Shows the chat intro: a skinned window holding the service's intro web page and up to kRows
 * programme rows, each made of a title button and a head-count button. Refresh fetches
 * head-counts, takes the rows from MeadowRoom and redraws them. Pressing a row's title or count
 * posts an enter request to the side panel, with the room key kept in g_linkTexts under a ticket.
 * When the list is empty, the add button sends the user to the main window's programmes tab.
 */
#include "program/Tonlet/chat/CMeadowIntroDlg.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/core/LinkTexts.h"
#include "program/Tonlet/core/ShowMessage.h"
#include "program/Tonlet/core/Texts.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/ServiceLists.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinManager.h"
#include "program/Tonlet/skin/SkinMessages.h"
#include "program/Tonlet/web/CWebPanel.h"

namespace {

constexpr int kRows = static_cast<int>(MeadowRoom::kIntroRows);

}  // namespace

CMeadowIntroDlg::CMeadowIntroDlg() = default;

CMeadowIntroDlg::~CMeadowIntroDlg() = default;

bool CMeadowIntroDlg::Open(platform::WindowHandle sidePanel, const platform::Rect& bounds)
{
    m_sidePanel = sidePanel;
    platform::WindowOptions options;
    options.parent = sidePanel;
    options.child = true;
    options.bounds = bounds;
    if (!Create(options) ||
        !ApplySkin(g_settings.m_selectedSkinId, kWindowNumber, kDefaultGroup, SkinManager::kTransparentGreen)) {
        return false;
    }
    SetDraggable(false);
    SetHandCursor(true);
    platform::Rect page;
    // The page is optional. With no kWeb element in the skin, or when the panel cannot be created,
    // m_page stays null and the rows still show.
    if (g_skinManager.GetElementRect(kWeb, page, kWindowNumber)) {
        m_page = std::make_unique<CWebPanel>("MTINTRO");
        if (m_page->Create(Handle(), page, sidePanel)) {
            m_page->Navigate(g_descriptor.Get("mtalk.introurl"));
        } else {
            m_page.reset();
        }
    }
    Refresh();
    GetWindow()->Show(true);
    return true;
}

void CMeadowIntroDlg::Place(const platform::Rect& bounds)
{
    if (GetWindow() != nullptr) {
        const platform::Rect own = GetWindow()->Bounds();
        GetWindow()->SetBounds({bounds.x, bounds.y, own.width, own.height});
    }
}

void CMeadowIntroDlg::Refresh()
{
    // Head-counts are fetched before IntroRows is read, so the rows carry the fresh counts.
    g_serviceLists.FetchHeadCounts(g_session);
    m_rows = MeadowRoom::IntroRows();
    ShowRows();
}

void CMeadowIntroDlg::ShowRows()
{
    // Every one of the kRows slots is visited so that unused slots get hidden. With 3 rows, slots
    // 3 and up are hidden.
    for (int i = 0; i < kRows; ++i) {
        const bool shown = i < static_cast<int>(m_rows.size());
        if (shown) {
            const MeadowRoom::IntroRow& row = m_rows[static_cast<std::size_t>(i)];
            g_skinManager.SetButtonText(kFirstTitle + i, row.title, false, kWindowNumber);
            g_skinManager.SetButtonText(kFirstCount + i, row.count, true, kWindowNumber);
        }
        g_skinManager.ShowButton(kFirstTitle + i, shown, kWindowNumber);
        g_skinManager.ShowButton(kFirstCount + i, shown, kWindowNumber);
    }
    // The no-programmes and add buttons show only when there are no rows.
    g_skinManager.ShowButton(kNoProgrammes, m_rows.empty(), kWindowNumber);
    g_skinManager.ShowButton(kAddProgrammes, m_rows.empty(), kWindowNumber);
    if (GetWindow() != nullptr) {
        GetWindow()->Invalidate();
    }
}

platform::LResult CMeadowIntroDlg::OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam)
{
    if (msg == WM_SKIN_BUTTON) {
        OnSkinButton(static_cast<int>(wParam));
        return 0;
    }
    return CSkinDialog::OnDialogMessage(msg, wParam, lParam);
}

void CMeadowIntroDlg::OnSkinButton(int element)
{
    if (element == kAddProgrammes) {
        ShowMessage(texts::kChatAddMyProgram.Get(), platform::MessageBoxButtons::Ok);
        // Tells the user first, then posts the main window's own button message for its programmes
        // tab.
        g_platform->loop->PostMessage(g_hwndMain, WM_SKIN_BUTTON, kMainMyProgrammes, 0);
        return;
    }
    int row = -1;
    // A row's title and its count map to the same index; for example, kFirstCount + 2, which is
    // 5834, is row 2.
    if (element >= kFirstTitle && element < kFirstTitle + kRows) {
        row = element - kFirstTitle;
    } else if (element >= kFirstCount && element < kFirstCount + kRows) {
        row = element - kFirstCount;
    }
    // A slot beyond the current rows posts nothing.
    if (row >= 0 && row < static_cast<int>(m_rows.size())) {
        g_platform->loop->PostMessage(m_sidePanel, kMsgEnterRoom,
                                      g_linkTexts.Keep("=NULL=&" + m_rows[static_cast<std::size_t>(row)].key), 0);
    }
}
