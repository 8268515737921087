#pragma once

#include <optional>
#include <string>
#include <vector>

namespace obk::test {

// Reads answers the way the client does: CR LF ended lines, fields ended by ";".
class AnswerLines {
public:
    // The lines without their CR LF; empty when a line is not ended by CR LF or holds a stray CR or LF.
    static std::optional<std::vector<std::string>> Split(const std::string& body);
    // The fields of "a;b;c;"; empty when the line does not end with ";".
    static std::optional<std::vector<std::string>> Fields(const std::string& line);
};

}  // namespace obk::test
