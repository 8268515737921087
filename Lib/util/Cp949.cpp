/*
 * Converts between CP949 and UTF-8 with iconv, using one thread-local descriptor per direction,
 * and cuts CP949 text on character boundaries. Convert feeds the input through a fixed buffer and
 * appends each chunk. On bytes iconv rejects, it either gives up or substitutes '?'. The public
 * functions only choose the direction and the mode.
 */
#include "Lib/util/Cp949.h"

#include <cerrno>
#include <iconv.h>

namespace util {
namespace {

// One converter per direction and thread: iconv descriptors carry shift state and are not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        // iconv_open returns (iconv_t)-1 on failure, so there is nothing to close then.
        if (m_cd != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; on an invalid or unmappable sequence either stops (strict) or writes '?'
    // and skips one byte.
    std::optional<std::string> Convert(std::string_view in, bool strict)
    {
        // An unavailable conversion gives no result, which the lossy functions turn into an empty
        // string.
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            return std::nullopt;
        }
        // Resets shift state left over from an earlier call on this thread.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        // A guess at the output size that limits reallocation.
        out.reserve(in.size() * 3 / 2 + 8);
        // iconv takes non-const input pointers but only reads through them.
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[512];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            // Whatever iconv produced is kept before its result is checked.
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (rc != static_cast<size_t>(-1)) {
                continue;
            }
            // E2BIG means only that the 512-byte buffer filled; the next turn empties it and
            // continues.
            if (errno == E2BIG) {
                continue;
            }
            if (strict) {
                return std::nullopt;
            }
            out.push_back('?');
            // Skips the one rejected byte and resets the state so conversion resumes after it.
            ++src;
            --srcLeft;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

Converter& ToUtf8Converter()
{
    // Made on first use in each thread and closed when that thread ends.
    thread_local Converter converter("UTF-8", "CP949");
    return converter;
}

Converter& FromUtf8Converter()
{
    thread_local Converter converter("CP949", "UTF-8");
    return converter;
}

}  // namespace

std::optional<std::string> Cp949::ToUtf8(std::string_view cp949)
{
    return ToUtf8Converter().Convert(cp949, true);
}

std::optional<std::string> Cp949::FromUtf8(std::string_view utf8)
{
    return FromUtf8Converter().Convert(utf8, true);
}

std::string Cp949::ToUtf8Lossy(std::string_view cp949)
{
    return ToUtf8Converter().Convert(cp949, false).value_or(std::string());
}

std::string Cp949::FromUtf8Lossy(std::string_view utf8)
{
    return FromUtf8Converter().Convert(utf8, false).value_or(std::string());
}

std::string_view Cp949::CutToBytes(std::string_view cp949, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < cp949.size()) {
        const auto c = static_cast<unsigned char>(cp949[end]);
        // A lead byte 0x81 to 0xFE counts two bytes unless it is the last byte. Example: "A"
        // followed by a two-byte character with maxBytes 2 keeps only "A".
        const std::size_t width = (c >= 0x81 && c <= 0xFE && end + 1 < cp949.size()) ? 2 : 1;
        if (end + width > maxBytes) {
            break;
        }
        end += width;
    }
    return cp949.substr(0, end);
}

}  // namespace util
