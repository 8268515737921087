#pragma once

#include <memory>

#include "Lib/util/CApiPtrArray.h"
#include "Lib/util/CApiSerialObj.h"
#include "Lib/util/CApiString.h"

class CApiSerial;

// A list of texts that owns them. It travels as an int32 count followed by each text NUL-terminated.
class CApiStringArray : public CApiSerialObj {
public:
    CApiStringArray() = default;
    ~CApiStringArray() override;
    CApiStringArray(const CApiStringArray&) = delete;
    CApiStringArray& operator=(const CApiStringArray&) = delete;

    int GetSize() const { return m_clsItems.GetSize(); }
    CApiString* GetAt(int nIndex) const { return m_clsItems.GetAt(nIndex); }
    CApiString* operator[](int nIndex) const { return m_clsItems.GetAt(nIndex); }
    int Find(const CApiString* pItem) const { return m_clsItems.Find(pItem); }

    // Takes the text over; its index, or -1 (the text is deleted) when the array cannot grow.
    int Add(std::unique_ptr<CApiString> pItem);
    // Adds a copy of the text.
    int Add(const char* pText);
    bool RemoveAt(int nIndex);
    void RemoveAll();

    // Reading replaces the contents; a negative count, or one larger than the bytes left, reads nothing, and
    // reading stops at the first text that fails.
    void Serialize(bool bWrite, CApiSerial& clsSerial) override;
    // "Index = n" and then the text, each on its own line; without a text the lines go to the trace buffer.
    void Trace(CApiString* pStr) override;

private:
    CApiPtrArray<CApiString> m_clsItems;
};
