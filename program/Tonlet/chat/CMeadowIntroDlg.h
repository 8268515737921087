#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "program/Tonlet/chat/MeadowRoom.h"
#include "program/Tonlet/skin/CSkinDialog.h"

class CWebPanel;

// The chat's intro in the side panel's content area: the service's intro page and the listener's programmes with
// how many listeners are in their rooms; a programme's row asks the side panel to enter its room.
class CMeadowIntroDlg : public CSkinDialog {
public:
    static constexpr int kWindowNumber = 64;
    static constexpr int kWeb = 5821;
    static constexpr int kFirstTitle = 5822;
    static constexpr int kNoProgrammes = 5830;
    static constexpr int kAddProgrammes = 5831;
    static constexpr int kFirstCount = 5832;
    // The main window's "My programmes" tab.
    static constexpr int kMainMyProgrammes = 5059;
    static constexpr std::uint32_t kMsgEnterRoom = 0x80D3;

    CMeadowIntroDlg();
    ~CMeadowIntroDlg() override;

    // On the side panel at the rectangle; its page's links and the room requests go to the side panel.
    bool Open(platform::WindowHandle sidePanel, const platform::Rect& bounds);
    void Place(const platform::Rect& bounds);
    // Lists the programmes again, with fresh head-counts.
    void Refresh();
    const std::vector<MeadowRoom::IntroRow>& Rows() const { return m_rows; }

protected:
    platform::LResult OnDialogMessage(std::uint32_t msg, platform::WParam wParam, platform::LParam lParam) override;

private:
    void ShowRows();
    void OnSkinButton(int element);

    platform::WindowHandle m_sidePanel = 0;
    std::unique_ptr<CWebPanel> m_page;
    std::vector<MeadowRoom::IntroRow> m_rows;
};
