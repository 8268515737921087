#include "Lib/middle/CApiMidTextBuf.h"

#include "Lib/util/CApiString.h"

CApiMidTextBuf::CApiMidTextBuf(int nSize) : m_vecText(nSize > 0 ? static_cast<size_t>(nSize) : 1, '\0') {}

int CApiMidTextBuf::Take(int nResult, CApiString& str)
{
    if (nResult == 0) {
        str.Empty();
        return nResult;
    }
    // A module that filled the buffer to its end without a terminator still yields a bounded text.
    m_vecText.back() = '\0';
    str = m_vecText.data();
    return nResult;
}
