/*
 * Ends a message item's life and copies its addresses to and from a serial record. Release runs
 * the kind's own last step, then returns the item to the pool that adopted it, or deletes one made
 * without a pool.
 */
#include "Lib/thread/CApiBaseMessItem.h"

#include "Lib/thread/CApiItemPool.h"
#include "Lib/util/ApiTrace.h"
#include "Lib/util/CApiSerial.h"

void CApiBaseMessItem::Release()
{
    // Runs before the item is freed, so a subclass's final action, such as a local call's
    // function, still sees every field intact.
    OnRelease();
    if (m_pPool != nullptr) {
        m_pPool->Free(this);
        return;
    }
    delete this;
}

void CApiBaseMessItem::Serialize(bool bWrite, CApiSerial& clsSerial)
{
    if (bWrite) {
        clsSerial.WriteObj(m_clsDest).WriteObj(m_clsSource);
        return;
    }
    clsSerial.ReadObj(m_clsDest).ReadObj(m_clsSource);
}

void CApiBaseMessItem::Trace(CApiString* pStr)
{
    ApiTraceField(pStr, "m_nType", m_nType);
    m_clsDest.Trace(pStr);
    m_clsSource.Trace(pStr);
}
