#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// Words that may not be published, in the order the service lists them, with the address they came from. Words
// are kept as read: a lower-case word and a capitalised one are both folded when a text is searched, so neither
// can be slipped past by changing case.
class WordList {
public:
    WordList() = default;
    WordList(std::vector<std::string> words, std::string source);

    // Reads one word a line (markup, trailing blanks, empty and "//" lines dropped). The list becomes what was
    // read and its source the address; when the download fails the list stays empty, so nothing is refused for
    // words. False then.
    bool Load(platform::HttpSession* session, const std::string& address);

    // The first word of the list that occurs in the CP949 text, ASCII letters folded on both sides and the match
    // starting where a character of the text starts (a trail byte followed by letters is no word).
    std::optional<std::string> ContainsBannedWord(std::string_view text) const;
    static std::optional<std::string> ContainsBannedWord(const std::vector<std::string>& words, std::string_view text);

    // Whether the text holds markup: taking the tags out shortens it by two bytes or more, so a lone "<" at the
    // end is no markup. The whole text is looked at, however long.
    static bool HasMarkup(std::string_view text);

    const std::vector<std::string>& Words() const { return m_words; }
    const std::string& Source() const { return m_source; }

private:
    std::vector<std::string> m_words;
    std::string m_source;
};
