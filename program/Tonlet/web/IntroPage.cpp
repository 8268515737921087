/*
 * Keeps one web panel as the chat intro: OpenIntro replaces any earlier one and loads the
 * descriptor's "mtalk.introurl", closing destroys it, and Place moves it while it exists.
 */
#include "program/Tonlet/web/IntroPage.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

void IntroPage::OpenIntro(platform::WindowHandle sidePanel, const platform::Rect& bounds)
{
    m_intro = std::make_unique<CWebPanel>("MTINTRO");
    // The side panel is both host and parent; on failure the panel is dropped, so Place does
    // nothing.
    if (!m_intro->Create(sidePanel, bounds, sidePanel)) {
        m_intro.reset();
        return;
    }
    m_intro->Navigate(g_descriptor.Get("mtalk.introurl"));
}

void IntroPage::CloseIntroAndChat()
{
    m_intro.reset();
}

void IntroPage::Place(const platform::Rect& bounds)
{
    if (m_intro) {
        m_intro->Place(bounds);
    }
}
