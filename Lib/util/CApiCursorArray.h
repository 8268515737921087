#pragma once

#include "Lib/util/CApiPtrArray.h"

// A pointer array that hands its elements out in turn, for spreading work over a fixed set of targets. It owns
// nothing.
template <typename T>
class CApiCursorArray : public CApiPtrArray<T> {
public:
    // The element at the cursor, which then moves on and wraps to 0 after the last element; nullptr when empty.
    T* GetNext()
    {
        const int nSize = this->GetSize();
        if (nSize == 0) {
            return nullptr;
        }
        // Removals may have left the cursor past the end.
        if (m_nCursor >= nSize) {
            m_nCursor = 0;
        }
        T* pItem = this->GetAt(m_nCursor);
        m_nCursor = m_nCursor + 1 < nSize ? m_nCursor + 1 : 0;
        return pItem;
    }

private:
    int m_nCursor = 0;
};
