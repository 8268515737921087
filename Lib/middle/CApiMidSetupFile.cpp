/*
 * Wraps the module's setup-file handle. Each method checks the handle and forwards the call to
 * g_moduleExports. Reads reset their output first (0, an empty string or an empty array), so a
 * failed or skipped call never leaves earlier data behind. Strings come back through fixed
 * CApiMidTextBuf buffers sized by the enums. GetMany instead receives a serialized CApiStringArray
 * and decodes it with CApiSerial. The NoLock reads are meant to sit between Lock and UnLock, which
 * this wrapper forwards without tracking the pairing.
 */
#include "Lib/middle/CApiMidSetupFile.h"

#include <vector>

#include "Lib/middle/ApiModuleBinding.h"
#include "Lib/middle/CApiMidTextBuf.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"
#include "Lib/util/CApiStringArray.h"

bool CApiMidSetupFile::HasHandle() const
{
    return API_ASSERT(m_hSetupFile != NULL);
}

void CApiMidSetupFile::Lock()
{
    if (HasHandle()) {
        g_moduleExports.SetupFile_Lock(m_hSetupFile);
    }
}

void CApiMidSetupFile::UnLock()
{
    if (HasHandle()) {
        g_moduleExports.SetupFile_UnLock(m_hSetupFile);
    }
}

void CApiMidSetupFile::SetFileName(const char* pPath)
{
    if (HasHandle()) {
        g_moduleExports.SetupFile_SetFileName(m_hSetupFile, pPath);
    }
}

void CApiMidSetupFile::DeleteAll()
{
    if (HasHandle()) {
        g_moduleExports.SetupFile_DeleteAll(m_hSetupFile);
    }
}

int CApiMidSetupFile::ReloadFile()
{
    return HasHandle() ? g_moduleExports.SetupFile_ReloadFile(m_hSetupFile) : 0;
}

int CApiMidSetupFile::GetIntVal(const char* pKey, std::int32_t& nValue)
{
    // Reset so that a missing key, or no handle, yields 0 rather than the caller's old value.
    nValue = 0;
    return HasHandle() ? g_moduleExports.SetupFile_GetIntVal(m_hSetupFile, pKey, &nValue) : 0;
}

int CApiMidSetupFile::GetStringVal(const char* pKey, CApiString& strValue)
{
    strValue.Empty();
    if (!HasHandle()) {
        return 0;
    }
    // The module answers 1 for a key whose value does not fit and leaves the buffer as it found it: zero-filled.
    CApiMidTextBuf clsText(enStringSize);
    return clsText.Take(g_moduleExports.SetupFile_GetStringVal(m_hSetupFile, pKey, clsText.Data(), clsText.Size()),
                        strValue);
}

int CApiMidSetupFile::GetMany(const char* pPrefix, CApiStringArray& arValues)
{
    arValues.RemoveAll();
    if (!HasHandle()) {
        return 0;
    }
    std::vector<char> vecList(enManySize, '\0');
    // nLength goes in as the buffer's capacity and is read back as the length of the list.
    std::int32_t nLength = enManySize;
    const int nResult = g_moduleExports.SetupFile_GetMany(m_hSetupFile, pPrefix, vecList.data(), &nLength);
    // The length is checked against 1..enManySize before any byte is decoded. For example, an
    // answer of 1 with nLength 1025 returns 0 with an empty array.
    if (nResult == 0 || nLength <= 0 || nLength > enManySize) {
        return 0;
    }
    CApiSerial clsList;
    clsList.SetBuffer(vecList.data(), nLength);
    clsList.ReadObj(arValues);
    // A list cut short is discarded as a whole, so the caller never sees part of it.
    if (clsList.IsError()) {
        arValues.RemoveAll();
        return 0;
    }
    return nResult;
}

int CApiMidSetupFile::GetIntNoLock(const char* pKey, std::int32_t& nValue)
{
    nValue = 0;
    return HasHandle() ? g_moduleExports.SetupFile_GetIntNoLock(m_hSetupFile, pKey, &nValue) : 0;
}

int CApiMidSetupFile::GetStringNoLock(const char* pKey, CApiString& strValue)
{
    strValue.Empty();
    if (!HasHandle()) {
        return 0;
    }
    CApiMidTextBuf clsText(enStringSize);
    return clsText.Take(g_moduleExports.SetupFile_GetStringNoLock(m_hSetupFile, pKey, clsText.Data(), clsText.Size()),
                        strValue);
}

int CApiMidSetupFile::GetRawData(CApiString& strText)
{
    strText.Empty();
    if (!HasHandle()) {
        return 0;
    }
    CApiMidTextBuf clsText(enRawSize);
    std::int32_t nLength = clsText.Size();
    // The length written back is not consulted; Take bounds the text by forcing the buffer's last
    // byte to 0.
    return clsText.Take(g_moduleExports.SetupFile_GetRawData(m_hSetupFile, clsText.Data(), &nLength), strText);
}

int CApiMidSetupFile::SaveRawData(const char* pText)
{
    return HasHandle() ? g_moduleExports.SetupFile_SaveRawData(m_hSetupFile, pText) : 0;
}
