#include "Lib/thread/CApiLocalCallItem.h"

#include <utility>

void CApiLocalCallItem::OnRelease()
{
    // Taken first: the function may post this very kind of item again, and must not find this one armed.
    if (ApiLocalCallFunc pfnFunc = std::exchange(m_pfnFunc, nullptr)) {
        pfnFunc(m_pOuter, m_pUser);
    }
}
