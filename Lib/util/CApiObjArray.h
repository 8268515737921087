#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiListRead.h"
#include "Lib/util/CApiPtrArray.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiSerialObj.h"
#include "Lib/util/CApiString.h"

// An array that owns its records: removing an element deletes it. It travels as an int32 count followed by each
// record's own fields.
template <typename T>
    requires std::derived_from<T, CApiSerialObj> && std::default_initializable<T>
class CApiObjArray : public CApiSerialObj {
public:
    CApiObjArray() = default;
    ~CApiObjArray() override { RemoveAll(); }
    CApiObjArray(const CApiObjArray&) = delete;
    CApiObjArray& operator=(const CApiObjArray&) = delete;

    int GetSize() const { return m_clsItems.GetSize(); }
    T* GetAt(int nIndex) const { return m_clsItems.GetAt(nIndex); }
    T* operator[](int nIndex) const { return m_clsItems.GetAt(nIndex); }
    int Find(const T* pItem) const { return m_clsItems.Find(pItem); }

    // Takes the record over; its index, or -1 (the record is deleted) when the array cannot grow.
    int Add(std::unique_ptr<T> pItem)
    {
        if (!API_ASSERT(pItem != nullptr)) {
            return -1;
        }
        const int nIndex = m_clsItems.Add(pItem.get());
        if (nIndex >= 0) {
            pItem.release();
        }
        return nIndex;
    }

    bool RemoveAt(int nIndex)
    {
        if (!API_ASSERT(0 <= nIndex && nIndex < GetSize())) {
            return false;
        }
        T* pItem = m_clsItems.GetAt(nIndex);
        m_clsItems.RemoveAt(nIndex);
        delete pItem;
        return true;
    }

    void RemoveAll()
    {
        for (int nIndex = 0; nIndex < m_clsItems.GetSize(); ++nIndex) {
            delete m_clsItems.GetAt(nIndex);
        }
        m_clsItems.RemoveAll();
    }

    // Reading replaces the contents. The count comes from the peer, so it is trusted only as far as the bytes
    // that are left can back it (every record takes at least one byte): a negative or larger count reads nothing,
    // and reading stops at the first record that fails. A record that fails is dropped.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override
    {
        if (bWrite) {
            clsSerial.WriteInt(GetSize());
            for (int nIndex = 0; nIndex < GetSize(); ++nIndex) {
                m_clsItems.GetAt(nIndex)->Serialize(true, clsSerial);
            }
            return;
        }
        RemoveAll();
        std::int32_t nCount = 0;
        if (!ApiReadListCount(clsSerial, nCount)) {
            return;
        }
        for (std::int32_t nIndex = 0; nIndex < nCount; ++nIndex) {
            if (!ApiListElementLeft(clsSerial)) {
                return;
            }
            auto pItem = std::make_unique<T>();
            pItem->Serialize(false, clsSerial);
            if (clsSerial.IsError() || Add(std::move(pItem)) < 0) {
                return;
            }
        }
    }

    // Without a text the lines go to the trace buffer.
    void Trace(CApiString* pStr) override
    {
        for (int nIndex = 0; nIndex < GetSize(); ++nIndex) {
            char szLine[32];
            std::snprintf(szLine, sizeof szLine, "Index = %d\r\n", nIndex);
            if (pStr != nullptr) {
                *pStr += szLine;
            } else {
                ApiTraceGlobal(szLine);
            }
            m_clsItems.GetAt(nIndex)->Trace(pStr);
        }
    }

private:
    CApiPtrArray<T> m_clsItems;
};
