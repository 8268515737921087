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
    // Every viewable window with that title, as two programs show the same windows.
    std::vector<Area> FindWindows(const std::string& title);
    // The colours of an area of the screen, 0xRRGGBB row by row.
    std::vector<std::uint32_t> Capture(const Area& area);
    void MoveTo(int x, int y);
    void Click(int x, int y, int button);
    // A press of the first button here, the pointer taken there in steps, and the release, as a hand drags.
    void Drag(int fromX, int fromY, int toX, int toY);
    // A key by its X name ("Up", "Return").
    void PressKey(const char* keyName);
    // Lower-case letters, digits and spaces, a key each; false, with nothing typed, for any other character.
    bool TypeText(const std::string& text);
    // The area as a PNG file; false when it could not be written.
    bool SavePng(const Area& area, const std::string& path);

private:
    void* m_display = nullptr;
};
