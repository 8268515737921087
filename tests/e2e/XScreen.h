#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The X display the program runs on, as a listener sees and uses it: windows found by title, what they show,
// and the pointer and keyboard, through the XTEST extension.
class XScreen {
public:
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool IsOpen() const { return m_display != nullptr; }
    // A viewable window whose title is the UTF-8 text given; its area on the screen.
    std::optional<Area> FindWindow(const std::string& title);
    // The colours of an area of the screen, 0xRRGGBB row by row.
    std::vector<std::uint32_t> Capture(const Area& area);
    void MoveTo(int x, int y);
    void Click(int x, int y, int button);
    // A key by its X name ("Up", "Return").
    void PressKey(const char* keyName);

private:
    void* m_display = nullptr;
};
