#pragma once

#include "program/Tonlet/panels/BoardPanels.h"

// Serves the main window until the real one is built: it shows nothing and answers every question with "no".
class NullBoardPanels : public BoardPanels {
public:
    void ShowBoardPanel(int) override {}
    void HideBoardPanels() override {}
    void ReloadBoardSkins() override {}
    void RestoreBoardTabHighlight() override {}
    void ShowWritingControls(bool) override {}
};
