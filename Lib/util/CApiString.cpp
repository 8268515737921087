/*
 * Implements a heap string whose block starts with a 4-byte size header, followed by the text and
 * its NUL. m_pData points just past the header, so Header reads the size back. Every empty string
 * points at the shared g_nil and owns nothing, which is why Empty frees only when IsNil is false.
 * SetString builds the new block in a temporary and then Attach takes it over. Append writes in
 * place when the block has room, and otherwise copies into the next block of the series.
 */
#include "Lib/util/CApiString.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/TextCase.h"

namespace {

constexpr int kHeaderBytes = 4;
constexpr int kFirstBlock = 64;
// The text of every empty string; Empty never frees it.
char g_nil[1] = {'\0'};

bool IsTrimmed(char c)
{
    // Space, plus tab, line feed, vertical tab, form feed and carriage return (0x09 to 0x0D).
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

}  // namespace

int CApiString::BlockSizeFor(int length)
{
    // The upper bound keeps length + header + NUL from overflowing int.
    if (length < 0 || length > INT_MAX - kHeaderBytes - 1) {
        return -1;
    }
    // Example: length 60 needs 65 bytes, so the loop doubles 64 once to 128; length 59 needs
    // exactly 64 and stays there.
    const int needed = length + kHeaderBytes + 1;
    int block = kFirstBlock;
    while (block < needed) {
        // Stops before a doubling could pass INT_MAX.
        if (block > INT_MAX / 2) {
            return -1;
        }
        block *= 2;
    }
    return block;
}

CApiString::CApiString() : m_pData(g_nil) {}

CApiString::CApiString(const char* text) : m_pData(g_nil)
{
    if (text != nullptr) {
        SetString(text, static_cast<int>(std::strlen(text)));
    }
}

CApiString::CApiString(const char* text, int length) : m_pData(g_nil)
{
    SetString(text, length);
}

CApiString::CApiString(const CApiString& other) : m_pData(g_nil)
{
    SetString(other.m_pData, other.GetLength());
}

CApiString& CApiString::operator=(const CApiString& other)
{
    if (this != &other) {
        SetString(other.m_pData, other.GetLength());
    }
    return *this;
}

CApiString& CApiString::operator=(const char* text)
{
    if (text == nullptr) {
        // A text that is already this string's data leaves it as it is.
        Empty();
    } else if (text != m_pData) {
        SetString(text, static_cast<int>(std::strlen(text)));
    }
    return *this;
}

CApiString::~CApiString()
{
    Empty();
}

bool CApiString::IsNil() const
{
    return m_pData == g_nil;
}

int32_t* CApiString::Header() const
{
    return reinterpret_cast<int32_t*>(m_pData - kHeaderBytes);
}

int CApiString::GetLength() const
{
    return static_cast<int>(std::strlen(m_pData));
}

int CApiString::GetBlockSize() const
{
    return IsNil() ? 0 : *Header();
}

void CApiString::Empty()
{
    if (!IsNil()) {
        // The allocation begins at the header, 4 bytes before m_pData.
        std::free(m_pData - kHeaderBytes);
        m_pData = g_nil;
    }
}

bool CApiString::SetString(const char* text, int length)
{
    // A negative length, or a null text with a positive length, leaves the string empty and
    // answers false.
    if (!API_ASSERT(length >= 0) || (length > 0 && !API_ASSERT(text != nullptr))) {
        Empty();
        return false;
    }
    // An embedded NUL would make GetLength, which counts with strlen, disagree with the bytes
    // stored.
    if (length > 0 && !API_ASSERT_TEXT(std::memchr(text, '\0', static_cast<size_t>(length)) == nullptr, "p[i] != 0")) {
        Empty();
        return false;
    }
    // Zero length leaves fresh as the shared empty text, so the old block is freed and nothing is
    // allocated.
    CApiString fresh;
    if (length > 0) {
        const int block = BlockSizeFor(length);
        if (!API_ASSERT(block > 0)) {
            Empty();
            return false;
        }
        auto* raw = static_cast<char*>(std::malloc(static_cast<size_t>(block)));
        if (!API_ASSERT(raw != nullptr)) {
            Empty();
            return false;
        }
        *reinterpret_cast<int32_t*>(raw) = block;
        fresh.m_pData = raw + kHeaderBytes;
        std::memcpy(fresh.m_pData, text, static_cast<size_t>(length));
        fresh.m_pData[length] = '\0';
    }
    // Attach frees the old block only after the copy, so text may lie inside this string's own
    // block.
    Attach(fresh);
    return true;
}

bool CApiString::Append(const char* text, int length)
{
    // Length 0 answers true without change; a negative length answers false.
    if (!API_ASSERT(length >= 0) || length == 0) {
        return length == 0;
    }
    if (!API_ASSERT_TEXT(m_pData != text, "m_pData != p") || !API_ASSERT(text != nullptr)) {
        return false;
    }
    const int current = GetLength();
    if (!API_ASSERT(length <= INT_MAX - current - kHeaderBytes - 1)) {
        return false;
    }
    // Room left after the header, the text and its NUL; the empty string has none. Example: a
    // 64-byte block holding 20 characters leaves 64 - 20 - 4 - 1 = 39.
    const int freeSpace = IsNil() ? 0 : *Header() - current - kHeaderBytes - 1;
    if (freeSpace >= length) {
        std::memcpy(m_pData + current, text, static_cast<size_t>(length));
        m_pData[current + length] = '\0';
        return true;
    }
    // Both parts move to the smallest block that fits them, and the old block is freed only after
    // copying.
    const int block = BlockSizeFor(current + length);
    auto* raw = block > 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(block))) : nullptr;
    // A failed allocation keeps the old contents and answers false.
    if (!API_ASSERT(raw != nullptr)) {
        return false;
    }
    *reinterpret_cast<int32_t*>(raw) = block;
    char* data = raw + kHeaderBytes;
    std::memcpy(data, m_pData, static_cast<size_t>(current));
    std::memcpy(data + current, text, static_cast<size_t>(length));
    data[current + length] = '\0';
    Empty();
    m_pData = data;
    return true;
}

bool CApiString::Append(const CApiString& other)
{
    return Append(other.m_pData, other.GetLength());
}

CApiString& CApiString::operator+=(const char* text)
{
    if (text != nullptr) {
        Append(text, static_cast<int>(std::strlen(text)));
    }
    return *this;
}

CApiString& CApiString::operator+=(const CApiString& other)
{
    Append(other);
    return *this;
}

void CApiString::Attach(CApiString& other)
{
    if (this == &other) {
        return;
    }
    Empty();
    m_pData = other.m_pData;
    other.m_pData = g_nil;
}

void CApiString::TrimLeft()
{
    int skip = 0;
    // Stops at the NUL, which is not a trimmed byte.
    while (IsTrimmed(m_pData[skip])) {
        ++skip;
    }
    if (skip > 0) {
        // The rest is copied out before assigning, because assignment replaces the block it lies
        // in.
        const CApiString rest(m_pData + skip);
        *this = rest;
    }
}

void CApiString::TrimRight()
{
    int length = GetLength();
    while (length > 0 && IsTrimmed(m_pData[length - 1])) {
        --length;
    }
    // A string of only trimmed bytes gives up its block.
    if (length == 0) {
        Empty();
    } else if (length < GetLength()) {
        // Cut in place; the block keeps its size.
        m_pData[length] = '\0';
    }
}

void CApiString::Trim()
{
    // Trimming the right first means TrimLeft copies no trailing blanks.
    TrimRight();
    TrimLeft();
}

int CApiString::Find(char ch, int nStart) const
{
    // nStart equal to the length finds nothing and is not an error; ch 0 is refused, since strchr
    // would find the terminator.
    if (!API_ASSERT(nStart >= 0 && ch != 0) || nStart > GetLength()) {
        return -1;
    }
    const char* found = std::strchr(m_pData + nStart, ch);
    return found == nullptr ? -1 : static_cast<int>(found - m_pData);
}

int CApiString::Compare(const char* text) const
{
    // A null text compares as the empty text; strcmp's result is folded to -1, 0 or 1.
    const int result = std::strcmp(m_pData, text != nullptr ? text : "");
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CApiString::CompareNoCase(const char* text) const
{
    // Both sides are compared as upper-cased copies, so ASCII letters match regardless of case.
    const std::string a = util::ToUpperAscii(m_pData);
    const std::string b = util::ToUpperAscii(text != nullptr ? text : "");
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void CApiString::FormatInt(int value)
{
    // 32 bytes hold any int or unsigned in decimal with its sign and NUL.
    char scratch[32];
    std::snprintf(scratch, sizeof scratch, "%d", value);
    *this = scratch;
}

void CApiString::FormatUInt(unsigned value)
{
    char scratch[32];
    std::snprintf(scratch, sizeof scratch, "%u", value);
    *this = scratch;
}
