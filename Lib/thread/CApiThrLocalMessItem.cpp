#include "Lib/thread/CApiThrLocalMessItem.h"

// Makes a new thread-local message, owned by the returned item pointer.
CApiItemPtr<CApiThrLocalMessItem> CApiThrLocalMessItem::Create()
{
    return CApiItemPtr<CApiThrLocalMessItem>(new CApiThrLocalMessItem);
}
