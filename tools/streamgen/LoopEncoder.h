#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace streamgen {

// Encodes a loop of mono samples into MP3 frames that play it over and over without a seam. The encoder hears
// the loop's end before its start and its start after its end, and only the frames that cover exactly one turn
// of the loop are kept. Every frame stands alone (no bit reservoir) and uses long blocks only, so the frame
// after the last one fits it as well as the frame it follows in the encoder's run.
class LoopEncoder {
public:
    // Samples in one MPEG-1 layer III frame; the loop must be a whole number of them.
    static constexpr std::size_t kFrameSamples = 1152;

    // Constant bitrate at an MPEG-1 sample rate (32, 44.1 or 48 kHz); empty, with the reason in error, on failure.
    static std::optional<std::string> Encode(const std::vector<float>& loop, int rate, int kilobits,
                                             std::string& error);
};

}  // namespace streamgen
