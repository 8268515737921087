#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace obk {

// A channel's audio: a file of whole MP3 frames, made to be played over and over, so that the first frame follows
// the last without a seam. All its frames play equally long, which lets the wall clock say which frame is due.
class Mp3Loop {
public:
    // Null, with the reason in error, unless the file is frames from its first byte to its last, all of one
    // sample rate.
    static std::shared_ptr<const Mp3Loop> Load(const std::string& path, std::string& error);

    std::size_t FrameCount() const { return m_starts.size() - 1; }
    // Counted on from any frame: index FrameCount() is the first frame again.
    std::string_view Frame(std::uint64_t index) const;
    // How many frames have played after the given time, counted from the clock's epoch.
    std::uint64_t FramesIn(std::chrono::microseconds time) const;

private:
    Mp3Loop(std::string bytes, std::vector<std::size_t> starts, int samples, int sampleRate);

    std::string m_bytes;
    // Where each frame begins, and the end of the last one.
    std::vector<std::size_t> m_starts;
    int m_samplesPerFrame;
    int m_sampleRate;
};

}  // namespace obk
