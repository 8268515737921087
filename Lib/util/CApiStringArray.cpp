/*
 * Keeps owned CApiString pointers in a pointer array and deletes them on removal and destruction.
 * Add takes ownership only once the array has stored the pointer. Serialize writes the count and
 * then each text. On reading, it rebuilds the list one element at a time until the count is met or
 * the stream fails.
 */
#include "Lib/util/CApiStringArray.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiListRead.h"
#include "Lib/util/CApiSerial.h"

CApiStringArray::~CApiStringArray()
{
    RemoveAll();
}

int CApiStringArray::Add(std::unique_ptr<CApiString> pItem)
{
    if (!API_ASSERT(pItem != nullptr)) {
        return -1;
    }
    // Ownership passes only on success; otherwise pItem deletes the text when it goes out of
    // scope.
    const int nIndex = m_clsItems.Add(pItem.get());
    if (nIndex >= 0) {
        pItem.release();
    }
    return nIndex;
}

int CApiStringArray::Add(const char* pText)
{
    return Add(std::make_unique<CApiString>(pText));
}

bool CApiStringArray::RemoveAt(int nIndex)
{
    if (!API_ASSERT(0 <= nIndex && nIndex < GetSize())) {
        return false;
    }
    // Fetched before the slot is removed, so the text can still be deleted.
    CApiString* pItem = m_clsItems.GetAt(nIndex);
    m_clsItems.RemoveAt(nIndex);
    delete pItem;
    return true;
}

void CApiStringArray::RemoveAll()
{
    for (int nIndex = 0; nIndex < m_clsItems.GetSize(); ++nIndex) {
        // Every text is deleted before the slots are cleared.
        delete m_clsItems.GetAt(nIndex);
    }
    m_clsItems.RemoveAll();
}

void CApiStringArray::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteInt(GetSize());
        for (int nIndex = 0; nIndex < GetSize(); ++nIndex) {
            clsSerial.WriteString(*m_clsItems.GetAt(nIndex));
        }
        return;
    }
    // Reading always starts from an empty array.
    RemoveAll();
    std::int32_t nCount = 0;
    if (!ApiReadListCount(clsSerial, nCount)) {
        return;
    }
    for (std::int32_t nIndex = 0; nIndex < nCount; ++nIndex) {
        // Each element is read only while the stream still holds data for it.
        if (!ApiListElementLeft(clsSerial)) {
            return;
        }
        auto pItem = std::make_unique<CApiString>();
        clsSerial.ReadString(*pItem);
        // A failed read or add ends reading; the texts read so far stay in the array.
        if (clsSerial.IsError() || Add(std::move(pItem)) < 0) {
            return;
        }
    }
}

void CApiStringArray::Trace(CApiString* pStr)
{
    for (int nIndex = 0; nIndex < GetSize(); ++nIndex) {
        char szLine[32];
        std::snprintf(szLine, sizeof szLine, "Index = %d\r\n", nIndex);
        const CApiString& str = *m_clsItems.GetAt(nIndex);
        if (pStr != nullptr) {
            *pStr += szLine;
            *pStr += str;
            *pStr += "\r\n";
        } else {
            ApiTraceGlobal(szLine);
            ApiTraceGlobal((std::string(str.View()) + "\r\n").c_str());
        }
    }
}
