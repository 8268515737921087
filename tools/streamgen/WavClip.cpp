#include "tools/streamgen/WavClip.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>

namespace streamgen {

namespace {

constexpr std::uint16_t kPcm = 1;

std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i > 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
    }
    return value;
}

struct Format {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
};

// The format and the sample bytes, found among the RIFF chunks in any order. A data chunk whose size runs past
// the end of the file, as a writer that never went back to fix it leaves it, is taken up to the end.
bool ReadChunks(std::string_view file, Format& format, std::string_view& data)
{
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE") {
        return false;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::string_view id = file.substr(at, 4);
        const std::size_t size = Little(file, at + 4, 4);
        const std::string_view body = file.substr(at + 8, size);
        if (id == "fmt " && body.size() >= 16 && Little(body, 0, 2) == kPcm) {
            format = {static_cast<std::uint16_t>(Little(body, 2, 2)), Little(body, 4, 4),
                      static_cast<std::uint16_t>(Little(body, 14, 2))};
            haveFormat = true;
        } else if (id == "data") {
            data = body;
            return haveFormat;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace

std::optional<WavClip> WavClip::Load(const std::string& path, std::string& error)
{
    std::ifstream stream(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    Format format;
    std::string_view data;
    if (!ReadChunks(file, format, data) || format.bits != 16 || format.channels == 0 || format.rate == 0) {
        error = path + " is not a WAV file of 16-bit PCM";
        return std::nullopt;
    }
    const std::size_t step = 2U * format.channels;
    std::vector<float> samples;
    samples.reserve(data.size() / step);
    for (std::size_t at = 0; at + step <= data.size(); at += step) {
        samples.push_back(static_cast<float>(static_cast<std::int16_t>(Little(data, at, 2))) / 32768.0F);
    }
    return WavClip(static_cast<int>(format.rate), std::move(samples));
}

std::vector<float> WavClip::Resampled(int rate) const
{
    if (m_samples.empty()) {
        return {};
    }
    // Straight lines between the samples: speech gains nothing from a finer filter at these rates.
    const double step = static_cast<double>(m_rate) / rate;
    const auto count = static_cast<std::size_t>(static_cast<double>(m_samples.size() - 1) / step) + 1;
    std::vector<float> resampled(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double position = static_cast<double>(i) * step;
        const auto below = static_cast<std::size_t>(position);
        const std::size_t above = std::min(below + 1, m_samples.size() - 1);
        const auto fraction = static_cast<float>(position - static_cast<double>(below));
        resampled[i] = m_samples[below] + (m_samples[above] - m_samples[below]) * fraction;
    }
    return resampled;
}

}  // namespace streamgen
