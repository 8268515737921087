/*
 * Splits an answer body into CR LF ended lines, and a line into fields each ended by ";". It
 * answers no value whenever the text breaks those shapes.
 */
#include "tests/support/AnswerLines.h"

namespace obk::test {

std::optional<std::vector<std::string>> AnswerLines::Split(const std::string& body)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // An empty body gives an empty list. A last line without its CR LF fails the whole split.
    while (start < body.size()) {
        const std::size_t end = body.find("\r\n", start);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        std::string line = body.substr(start, end - start);
        // A stray CR or LF inside a line, as in "a\nb\r\n", rejects the body.
        if (line.find_first_of("\r\n") != std::string::npos) {
            return std::nullopt;
        }
        lines.push_back(std::move(line));
        start = end + 2;
    }
    return lines;
}

std::optional<std::vector<std::string>> AnswerLines::Fields(const std::string& line)
{
    if (line.empty() || line.back() != ';') {
        return std::nullopt;
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The line ends with ";", so find never gives npos inside the loop: "a;;b;" yields "a", "" and
    // "b".
    while (start < line.size()) {
        const std::size_t end = line.find(';', start);
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

}  // namespace obk::test
