#pragma once

#include <memory>
#include <mutex>

namespace obk {

// How many live streams may play at once. Each holds a request thread of a web server for as long as it plays,
// and the pages must keep threads to be answered on.
class ListenerPlaces {
public:
    explicit ListenerPlaces(int most) : m_free(most) {}

    // A place held for as long as the last copy of the answer lives; null when every place is taken.
    static std::shared_ptr<void> Take(const std::shared_ptr<ListenerPlaces>& places);

private:
    std::mutex m_mutex;
    int m_free;
};

}  // namespace obk
