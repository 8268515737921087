/*
 * Loads a text file of named byte strings once and serves them by name. Blank lines and lines
 * starting with # are skipped. Every other line is a name, a bar, then hex digits that may be
 * split by spaces. A file that cannot be opened, a line without a bar, and a request for an
 * unknown name each print a message and abort.
 */
#include "tests/vectors/WireVectors.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::map<std::string, std::vector<std::uint8_t>> Load()
{
    std::map<std::string, std::vector<std::uint8_t>> vectors;
    std::ifstream file(VELOMIRA_WIRE_VECTORS);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", VELOMIRA_WIRE_VECTORS);
        std::abort();
    }
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const size_t bar = line.find('|');
        if (bar == std::string::npos) {
            std::fprintf(stderr, "bad vector line: %s\n", line.c_str());
            std::abort();
        }
        std::string name = line.substr(0, bar);
        // Trailing spaces are trimmed from the name. A name made only of spaces becomes empty,
        // because npos + 1 wraps to 0.
        name.erase(name.find_last_not_of(' ') + 1);
        std::vector<std::uint8_t> bytes;
        std::string digits;
        for (const char c : line.substr(bar + 1)) {
            if (c != ' ') {
                digits += c;
            }
        }
        // Digits are read two at a time, so the spaces removed above may fall anywhere between
        // them.
        for (size_t i = 0; i + 1 < digits.size(); i += 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
        }
        // A name given twice keeps the bytes of its last line.
        vectors[name] = bytes;
    }
    return vectors;
}

}  // namespace

const std::map<std::string, std::vector<std::uint8_t>>& WireVectors()
{
    // Loaded on the first call only. Static local initialization runs once, even when several
    // threads call at the same time.
    static const auto vectors = Load();
    return vectors;
}

const std::vector<std::uint8_t>& WireVector(const std::string& name)
{
    const auto& vectors = WireVectors();
    const auto found = vectors.find(name);
    if (found == vectors.end()) {
        std::fprintf(stderr, "no wire vector %s\n", name.c_str());
        std::abort();
    }
    return found->second;
}
