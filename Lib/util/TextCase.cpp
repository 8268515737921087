/*
 * Folding and comparing walk the bytes once. A byte from 0x81 to 0xFE starts a two-byte pair,
 * which is copied or compared unchanged. The lower and upper functions share one walker and differ
 * only in the fold they apply to the other bytes.
 */
#include "Lib/util/TextCase.h"

namespace util {
namespace {

bool IsLeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares the first n bytes of a and b (both at least n long) with double-byte awareness.
bool EqualPrefix(std::string_view a, std::string_view b, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(a[i]);
        // A lead byte in the last position has no trail within n, so it is compared as a single
        // byte.
        if (IsLeadByte(c) && i + 1 < n) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                return false;
            }
            i += 2;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
        ++i;
    }
    return true;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The sizes are checked first, so EqualPrefix can index both views up to n.
    return a.size() == b.size() && EqualPrefix(a, b, a.size());
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualPrefix(text, prefix, prefix.size());
}

namespace {

template <typename Fold>
std::string FoldLetters(std::string_view text, Fold fold)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        // For example, bytes B0 41 keep the 41 unchanged because it is the trail of a pair, while
        // a lone 41 is folded.
        if (IsLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        out[i] = fold(out[i]);
    }
    return out;
}

}  // namespace

std::string ToLowerAscii(std::string_view text)
{
    return FoldLetters(text, FoldAscii);
}

std::string ToUpperAscii(std::string_view text)
{
    return FoldLetters(text, [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
}

}  // namespace util
