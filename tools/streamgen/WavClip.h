#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace streamgen {

// A recording read from a WAV file of 16-bit PCM, as espeak-ng writes its speech; only the first channel is kept.
class WavClip {
public:
    // Empty, with the reason in error, when the file is not such a WAV file.
    static std::optional<WavClip> Load(const std::string& path, std::string& error);

    // The samples at another rate, each between -1 and 1.
    std::vector<float> Resampled(int rate) const;

private:
    WavClip(int rate, std::vector<float> samples) : m_rate(rate), m_samples(std::move(samples)) {}

    int m_rate;
    std::vector<float> m_samples;
};

}  // namespace streamgen
