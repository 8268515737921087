/*
 * Keeps a downloaded list of refused words and tests texts against it. Load fills the list one
 * line at a time through FetchAnswerLines. ContainsBannedWord lowers ASCII letters in both the
 * text and the word, marks where each CP949 character begins, and accepts a hit only at such a
 * start. HasMarkup compares a text with a copy whose tags were stripped.
 */
#include "program/Tonlet/service/WordList.h"

#include "Lib/util/TextCase.h"
#include "program/Tonlet/service/AnswerLines.h"
#include "program/Tonlet/service/HttpFetch.h"

namespace {

bool IsLeadByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

// Where each character of a CP949 text starts; a lead byte at the very end stands alone.
std::vector<bool> CharacterStarts(std::string_view text)
{
    std::vector<bool> starts(text.size(), false);
    // A lead byte takes the byte after it as its trail, so bytes B0 A1 61 62 start characters at
    // 0, 2 and 3.
    for (std::size_t i = 0; i < text.size(); i += IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1) {
        starts[i] = true;
    }
    return starts;
}

bool OccursOnCharacterStart(std::string_view text, const std::vector<bool>& starts, std::string_view word)
{
    // Searching again from at + 1 also finds overlapping hits. In bytes B0 61 62 the word "ab"
    // sits at 1, a trail byte, so it is no match, while "b" at 2 is. An empty word would index
    // starts at text.size(), which is why callers skip it.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        if (starts[at]) {
            return true;
        }
    }
    return false;
}

}  // namespace

WordList::WordList(std::vector<std::string> words, std::string source)
    : m_words(std::move(words)), m_source(std::move(source))
{
}

bool WordList::Load(platform::HttpSession* session, const std::string& address)
{
    std::vector<std::string> words;
    const bool read = FetchAnswerLines(session, address, nullptr, true,
                                       [&words](const std::string& line) { words.push_back(line); });
    // Lines may already have been added before a failure; clearing keeps a partial list from being
    // used.
    if (!read) {
        words.clear();
    }
    m_words = std::move(words);
    m_source = address;
    return read;
}

std::optional<std::string> WordList::ContainsBannedWord(std::string_view text) const
{
    return ContainsBannedWord(m_words, text);
}

std::optional<std::string> WordList::ContainsBannedWord(const std::vector<std::string>& words, std::string_view text)
{
    const std::string folded = util::ToLowerAscii(text);
    const std::vector<bool> starts = CharacterStarts(folded);
    for (const std::string& word : words) {
        if (!word.empty() && OccursOnCharacterStart(folded, starts, util::ToLowerAscii(word))) {
            return word;
        }
    }
    return std::nullopt;
}

bool WordList::HasMarkup(std::string_view text)
{
    std::string stripped(text);
    bool insideMarkup = false;
    StripTags(stripped, insideMarkup);
    return stripped.size() + 1 < text.size();
}
