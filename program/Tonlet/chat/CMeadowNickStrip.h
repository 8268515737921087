#pragma once

#include "platform/Platform.h"
#include "program/Tonlet/skin/CSkinDialog.h"

// The strip of the chat window that shows which emoticon goes before the listener's nickname: "none" and the
// twelve emoticons, one of them marked.
class CMeadowNickStrip : public CSkinDialog {
public:
    static constexpr int kWindowNumber = 63;
    static constexpr int kFirstEmoticon = 5800;
    static constexpr int kNone = 5812;
    static constexpr int kEmoticonCount = 12;

    // On the chat window, at the rectangle of its strip element.
    bool Open(platform::WindowHandle chatWindow, const platform::Rect& bounds);
    // Marks the emoticon of the index, or "none" for any other index.
    void Mark(int index);
    // The element that shows as marked.
    int Marked() const { return m_marked; }

private:
    int m_marked = kNone;
};
