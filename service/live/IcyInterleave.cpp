#include "service/live/IcyInterleave.h"

#include <algorithm>

namespace obk {

namespace {

constexpr std::size_t kUnit = 16;
// The length byte counts units; the text around the title takes the rest of the largest block.
constexpr std::size_t kMostTitleBytes = 255 * kUnit - 16;

// UTF-8 continuation bytes are 10xxxxxx; a cut before one would split a character.
std::string_view CutAtCharacter(std::string_view utf8, std::size_t limit)
{
    if (utf8.size() <= limit) {
        return utf8;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xc0) == 0x80) {
        --end;
    }
    return utf8.substr(0, end);
}

}  // namespace

void IcyInterleave::Add(std::string_view audio, const std::function<std::string()>& title, std::string& out)
{
    while (!audio.empty()) {
        const std::size_t part = std::min(audio.size(), m_untilBlock);
        out.append(audio.substr(0, part));
        audio.remove_prefix(part);
        m_untilBlock -= part;
        if (m_untilBlock > 0) {
            continue;
        }
        m_untilBlock = kInterval;
        std::string now = title();
        if (m_titled && now == m_lastTitle) {
            out += '\0';
            continue;
        }
        out += Block(now);
        m_lastTitle = std::move(now);
        m_titled = true;
    }
}

std::string IcyInterleave::Block(std::string_view title)
{
    std::string text = "StreamTitle='";
    text.append(CutAtCharacter(title, kMostTitleBytes));
    text += "';";
    const std::size_t units = (text.size() + kUnit - 1) / kUnit;
    text.resize(units * kUnit, '\0');
    return static_cast<char>(units) + text;
}

}  // namespace obk
