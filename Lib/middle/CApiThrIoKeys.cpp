/*
 * Keeps up to enCount key texts, each in its own zero-filled block, and hands them back by slot
 * index; adding any key also sets the mode to enModeKeys.
 */
#include "Lib/middle/CApiThrIoKeys.h"

#include <cstring>
#include <string_view>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiString.h"
#include "Lib/util/Cp949.h"

bool CApiThrIoKeys::AddKey(const char* pText, int nSize)
{
    if (!API_ASSERT(m_nCount < enCount) || !API_ASSERT(nSize > 0)) {
        return false;
    }
    CApiMemItem& clsKey = m_aclsKey[m_nCount];
    if (!clsKey.Alloc(nSize)) {
        return false;
    }
    // Cleared first so the kept bytes, at most nSize - 1, are always followed by a terminator; a
    // null pText is kept as an empty key.
    std::memset(clsKey.GetData(), 0, static_cast<size_t>(nSize));
    CApiString strKey(pText != nullptr ? pText : "");
    strKey.Trim();
    const std::string_view strKept = util::Cp949::CutToBytes(strKey.View(), static_cast<size_t>(nSize) - 1);
    std::memcpy(clsKey.GetData(), strKept.data(), strKept.size());
    ++m_nCount;
    m_nMode = enModeKeys;
    return true;
}

const char* CApiThrIoKeys::GetKey(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(m_aclsKey[nIndex].GetData());
}
