#pragma once

#include <vector>

namespace streamgen {

// The spoken station call over the music: the music steps back while the call is said and comes up again after.
class StationCall {
public:
    // Mixes the call into the music from the given second on, the call at its own peak level; the loop must be
    // long enough to hold it.
    static void Mix(std::vector<float>& music, const std::vector<float>& call, int rate, double start, float peak);
};

}  // namespace streamgen
