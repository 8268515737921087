/*
 * Formats the entry as one CRLF-ended line and appends it to the given text, or sends it to the
 * trace buffer when there is none.
 */
#include "Lib/util/CApiSetupItem.h"

#include "Lib/util/ApiCommon.h"

void CApiSetupItem::Trace(CApiString* pStr)
{
    CApiString strLine("m_strKey = ");
    strLine += m_strKey;
    strLine += " m_strValue = ";
    strLine += m_strValue;
    strLine += "\r\n";
    if (pStr != nullptr) {
        *pStr += strLine;
    } else {
        ApiTraceGlobal(strLine);
    }
}
