#pragma once

#include <memory>

#include "program/Tonlet/web/CWebPanel.h"
#include "program/Tonlet/web/MeadowWindows.h"

// The chat's intro as the service's page alone, for as long as the program has no chat windows of its own.
class IntroPage : public MeadowWindows {
public:
    void OpenIntro(platform::WindowHandle sidePanel, const platform::Rect& bounds) override;
    void CloseIntroAndChat() override;
    bool HoldsChat() const override { return false; }
    void Place(const platform::Rect& bounds) override;

private:
    std::unique_ptr<CWebPanel> m_intro;
};
