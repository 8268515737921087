#pragma once

#include "program/Tonlet/viewer/RadioViewer.h"

// Serves the main window until the real one is built: it shows nothing and answers every question with "no".
class NullRadioViewer : public RadioViewer {
public:
    void TakeViewerChannel(const std::string&) override {}
    bool ViewerExists() const override { return false; }
    bool OpenViewer(int, int, const std::string&, int, bool) override { return false; }
    void CloseViewer() override {}
    void ShowViewer(bool) override {}
    void PlaceViewer(int) override {}
    void SetViewerSkin(int) override {}
    std::string LastVideoPage() const override { return {}; }
    bool IsOnDemandLoaded() const override { return false; }
    void StartOnDemand() override {}
    void ReleaseOnDemand() override {}
};
