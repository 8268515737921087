#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace streamgen {

class LoopTrack;

// The music under each channel's loop, so that a listener hears at once which channel plays: LarkFM a light
// melody over soft chords with a bird calling now and then, PulseFM a beat with a bass line and chord stabs.
// Both fit 128 beats into the loop, so the beat carries on across the seam.
class ChannelTune {
public:
    enum class Style { Lark, Pulse };

    static std::optional<Style> Named(std::string_view name);
    // The tune as samples, its loudest one at the given peak.
    static std::vector<float> Render(Style style, std::size_t samples, int rate, float peak);

private:
    static void PlayLark(LoopTrack& track, double beat);
    static void PlayPulse(LoopTrack& track, double beat);
};

}  // namespace streamgen
