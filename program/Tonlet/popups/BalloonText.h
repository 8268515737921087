#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The four lines a notification balloon shows of a text. The balloon list writes its line breaks as a backslash
// followed by "n"; the program's own notices carry real ones. Both break a line.
class BalloonText {
public:
    static constexpr std::size_t kLines = 4;
    using Lines = std::array<std::string, kLines>;

    // The first four lines, the rest dropped. An empty line keeps its place, so two breaks in a row leave a blank
    // line: the author chose the spacing. "\r\n" counts as one break.
    static Lines Split(std::string_view text);
};
