/*
 * Draws the nickname emoticon strip as a skinned child of the chat window and keeps one element
 * marked.
 */
#include "program/Tonlet/chat/CMeadowNickStrip.h"

#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "program/Tonlet/skin/SkinButton.h"
#include "program/Tonlet/skin/SkinManager.h"

bool CMeadowNickStrip::Open(platform::WindowHandle chatWindow, const platform::Rect& bounds)
{
    platform::WindowOptions options;
    options.parent = chatWindow;
    options.child = true;
    options.bounds = bounds;
    if (!Create(options) || !ApplySkin(g_settings.m_selectedSkinId, kWindowNumber, kDefaultGroup,
                                       SkinManager::kTransparentGreen)) {
        return false;
    }
    SetDraggable(false);
    GetWindow()->SetBounds(bounds);
    GetWindow()->Show(true);
    return true;
}

void CMeadowNickStrip::Mark(int index)
{
    // All 13 elements, from kFirstEmoticon to kNone, go back to normal first, so only one element
    // shows as selected.
    for (int element = kFirstEmoticon; element <= kNone; ++element) {
        g_skinManager.SetButtonState(element, SkinButton::kNormal, kWindowNumber);
    }
    // Index 3 marks 5803; -1 or 12 marks kNone.
    m_marked = index >= 0 && index < kEmoticonCount ? kFirstEmoticon + index : kNone;
    g_skinManager.SetButtonState(m_marked, SkinButton::kSelected, kWindowNumber);
    g_skinManager.ShowButton(m_marked, true, kWindowNumber);
    if (GetWindow() != nullptr) {
        GetWindow()->Invalidate();
    }
}
