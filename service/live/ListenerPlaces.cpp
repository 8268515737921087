/*
 * Counts free places under a mutex and hands each place out as a shared_ptr.
 */
#include "service/live/ListenerPlaces.h"

namespace obk {

std::shared_ptr<void> ListenerPlaces::Take(const std::shared_ptr<ListenerPlaces>& places)
{
    {
        std::lock_guard lock(places->m_mutex);
        if (places->m_free == 0) {
            return nullptr;
        }
        --places->m_free;
    }
    // The deleter gives the place back; holding places inside it keeps the counter alive while any
    // place is out.
    return std::shared_ptr<void>(places.get(), [places](void*) {
        std::lock_guard lock(places->m_mutex);
        ++places->m_free;
    });
}

}  // namespace obk
