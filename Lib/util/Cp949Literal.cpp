/*
 * Converts the UTF-8 text to CP949 once under std::call_once, then returns the cached bytes on
 * every call.
 */
#include "Lib/util/Cp949Literal.h"

#include "Lib/util/Cp949.h"

namespace util {

const std::string& Cp949Literal::Get() const
{
    std::call_once(m_once, [this] { m_cp949 = Cp949::FromUtf8Lossy(m_utf8); });
    return m_cp949;
}

}  // namespace util
