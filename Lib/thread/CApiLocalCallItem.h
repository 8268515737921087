#pragma once

#include "Lib/thread/CApiBaseMessItem.h"

// A function run by a local call, with the outer instance and the caller's pointer.
using ApiLocalCallFunc = void (*)(void* pOuter, void* pUser);

// A local call (type 107): its function runs when the item is released, which is on the destination plexer's
// thread once the item has been delivered there. An item that cannot be delivered is released at once, so its
// function always runs exactly once: on the thread that posted it when the plexer is unknown or has stopped.
class CApiLocalCallItem : public CApiBaseMessItem {
public:
    CApiLocalCallItem() : CApiBaseMessItem(enTypeLocalCall) {}

    void* m_pOuter = nullptr;
    void* m_pUser = nullptr;
    ApiLocalCallFunc m_pfnFunc = nullptr;

protected:
    ~CApiLocalCallItem() override = default;

    void OnRelease() override;
};
