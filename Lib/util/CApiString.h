#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A byte string (the program's texts are CP949) in one heap block: a 4-byte block size, the characters and a
// NUL. Blocks grow along 64, 128, 256, ...; the empty string owns nothing and points at one shared empty text.
class CApiString {
public:
    CApiString();
    CApiString(const char* text);  // NOLINT: texts convert implicitly, as the library's callers expect
    CApiString(const char* text, int length);
    CApiString(const CApiString& other);
    CApiString& operator=(const CApiString& other);
    CApiString& operator=(const char* text);
    ~CApiString();

    // Replaces the contents with length bytes of text, which must not hold a NUL; false (and empty) otherwise.
    bool SetString(const char* text, int length);
    void Empty();
    // Appends; false when the result would be too long or the text is this string itself.
    bool Append(const char* text, int length);
    bool Append(const CApiString& other);
    CApiString& operator+=(const char* text);
    CApiString& operator+=(const CApiString& other);
    // Takes the other's block; the other becomes empty.
    void Attach(CApiString& other);

    int GetLength() const;
    const char* GetData() const { return m_pData; }
    operator const char*() const { return m_pData; }
    std::string_view View() const { return {m_pData, static_cast<size_t>(GetLength())}; }
    bool IsEmpty() const { return m_pData[0] == '\0'; }
    // The size of the block holding the text (0 for the empty string).
    int GetBlockSize() const;

    // Removes the bytes 0x09 to 0x0D and 0x20 from the ends.
    void TrimLeft();
    void TrimRight();
    void Trim();
    // The offset of the first ch at or after nStart, or -1.
    int Find(char ch, int nStart = 0) const;
    // Byte order; the case-insensitive form folds ASCII letters only and keeps double-byte characters apart.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    bool operator==(const CApiString& other) const { return Compare(other.m_pData) == 0; }

    void FormatInt(int value);
    void FormatUInt(unsigned value);

    // The smallest block of the 64, 128, 256, ... series that holds a text of this length, or -1 when none does.
    static int BlockSizeFor(int length);

private:
    bool IsNil() const;
    int32_t* Header() const;

    char* m_pData;
};
