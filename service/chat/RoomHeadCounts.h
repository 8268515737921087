#pragma once

#include <map>
#include <mutex>
#include <string>

namespace obk {

// How many members each room of a room server has, as its plexer thread last counted them, for the web side to
// read while the rooms go on. Keys are compared without regard to case, as the rooms' keys are. Any thread.
class RoomHeadCounts {
public:
    void Set(const std::string& roomKey, int headCount);
    // 0 for a room nobody is in, and for a key no room has.
    int Of(const std::string& roomKey) const;
    // Every room empty again, as when its server stops.
    void Clear();

private:
    mutable std::mutex m_mutex;
    // By the room key in upper case.
    std::map<std::string, int> m_counts;
};

}  // namespace obk
