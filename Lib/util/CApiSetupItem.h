#pragma once

#include "Lib/util/CApiSerialObj.h"
#include "Lib/util/CApiString.h"

// One "key = value" entry of a setup file.
class CApiSetupItem : public CApiSerialObj {
public:
    CApiSetupItem() = default;
    CApiSetupItem(const CApiString& strKey, const CApiString& strValue) : m_strKey(strKey), m_strValue(strValue) {}

    // Both fields on one line: "m_strKey = key m_strValue = value".
    void Trace(CApiString* pStr) override;

    CApiString m_strKey;
    CApiString m_strValue;
};
