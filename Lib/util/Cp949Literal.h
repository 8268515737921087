#pragma once

#include <mutex>
#include <string>

namespace util {

// A user-visible text written readably in UTF-8 in the source and handed out as CP949 bytes,
// converted once on first use.
class Cp949Literal {
public:
    explicit constexpr Cp949Literal(const char* utf8) : m_utf8(utf8) {}
    Cp949Literal(const Cp949Literal&) = delete;
    Cp949Literal& operator=(const Cp949Literal&) = delete;

    const std::string& Get() const;
    operator const std::string&() const { return Get(); }
    const char* Utf8() const { return m_utf8; }

private:
    const char* m_utf8;
    mutable std::once_flag m_once;
    mutable std::string m_cp949;
};

}  // namespace util
