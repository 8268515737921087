#include "program/Tonlet/popups/BalloonText.h"

// Byte by byte: the second byte of a CP949 double-byte character is never a backslash or a line break.
BalloonText::Lines BalloonText::Split(std::string_view text)
{
    Lines lines;
    std::size_t line = 0;
    std::size_t i = 0;
    while (i < text.size() && line < kLines) {
        std::size_t breakLength = 0;
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            breakLength = 2;
        } else if (text[i] == '\r') {
            breakLength = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        } else if (text[i] == '\n') {
            breakLength = 1;
        }
        if (breakLength > 0) {
            ++line;
            i += breakLength;
        } else {
            lines[line] += text[i];
            ++i;
        }
    }
    return lines;
}
