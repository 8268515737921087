#pragma once

// The board, memo, friend and gift panels in the main window's board area.
class BoardPanels {
public:
    virtual ~BoardPanels() = default;

    virtual void ShowBoardPanel(int tab) = 0;
    virtual void HideBoardPanels() = 0;
    virtual void ReloadBoardSkins() = 0;
    virtual void RestoreBoardTabHighlight() = 0;
    virtual void ShowWritingControls(bool shown) = 0;
};
