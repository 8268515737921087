#include "tools/streamgen/StationCall.h"

#include <algorithm>
#include <cmath>

namespace streamgen {

namespace {

// How far the music steps back, and how long it takes to go and to come back.
constexpr float kDuckedLevel = 0.2F;
constexpr double kDuckSeconds = 0.3;
constexpr double kReturnSeconds = 0.6;

float CallScale(const std::vector<float>& call, float peak)
{
    float loudest = 0;
    for (const float sample : call) {
        loudest = std::max(loudest, std::abs(sample));
    }
    return loudest > 0 ? peak / loudest : 0;
}

// The music's level at a sample: full, down while the call is said, and sliding between the two.
float MusicLevel(double t, double callStart, double callEnd)
{
    double away = 0;
    if (t < callStart) {
        away = (callStart - t) / kDuckSeconds;
    } else if (t > callEnd) {
        away = (t - callEnd) / kReturnSeconds;
    }
    const double level = kDuckedLevel + (1.0 - kDuckedLevel) * std::min(1.0, away);
    return static_cast<float>(level);
}

}  // namespace

void StationCall::Mix(std::vector<float>& music, const std::vector<float>& call, int rate, double start, float peak)
{
    const float scale = CallScale(call, peak);
    const auto first = static_cast<std::size_t>(start * rate);
    const double end = start + static_cast<double>(call.size()) / rate;
    for (std::size_t i = 0; i < music.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        float sample = music[i] * MusicLevel(t, start, end);
        if (i >= first && i - first < call.size()) {
            sample += call[i - first] * scale;
        }
        music[i] = std::clamp(sample, -1.0F, 1.0F);
    }
}

}  // namespace streamgen
