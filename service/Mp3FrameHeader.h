#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace obk {

// The four bytes that open an MPEG audio layer III frame: enough to step from frame to frame and to know how long
// each one plays. Free-format frames and the other layers never come out of the stand-in's encoder and are not
// taken.
class Mp3FrameHeader {
public:
    static constexpr std::size_t kBytes = 4;

    // Empty unless the bytes begin with a valid header.
    static std::optional<Mp3FrameHeader> Parse(std::string_view bytes);

    // The whole frame, header included.
    std::size_t FrameBytes() const { return m_frameBytes; }
    int Samples() const { return m_samples; }
    int SampleRate() const { return m_sampleRate; }

private:
    Mp3FrameHeader(std::size_t frameBytes, int samples, int sampleRate)
        : m_frameBytes(frameBytes), m_samples(samples), m_sampleRate(sampleRate)
    {
    }

    std::size_t m_frameBytes;
    int m_samples;
    int m_sampleRate;
};

}  // namespace obk
