#pragma once

#include <cstdint>
#include <vector>

class CApiString;

// A zero-filled buffer of a fixed size for a text the module copies out. The module writes into it only when it
// answers success and may leave it as it was otherwise, so the text is taken only then.
class CApiMidTextBuf {
public:
    explicit CApiMidTextBuf(int nSize);

    char* Data() { return m_vecText.data(); }
    std::int32_t Size() const { return static_cast<std::int32_t>(m_vecText.size()); }
    // The text into str when nResult is non-zero, else str is emptied; answers nResult.
    int Take(int nResult, CApiString& str);

private:
    std::vector<char> m_vecText;
};
