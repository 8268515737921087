/*
 * Loads a channel's audio file into memory and indexes it. Load reads the whole file, walks it
 * frame by frame with Mp3FrameHeader, and keeps each frame's start offset plus one final end
 * offset. Frame then returns any frame for an ever-growing index wrapped around the loop, and
 * FramesIn turns elapsed clock time into a frame count, so the two together pick a frame from
 * time.
 */
#include "service/live/Mp3Loop.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "service/Mp3FrameHeader.h"

namespace obk {

namespace {

// A minute of audio at a high bitrate is far less; anything larger is not a loop the build made.
constexpr std::streamoff kMostFileBytes = 16 << 20;

bool ReadFile(const std::string& path, std::string& bytes)
{
    // Opened at the end so tellg gives the size before any byte is read; a file that cannot be
    // opened, or is over kMostFileBytes (16 MiB), is refused.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file || file.tellg() > kMostFileBytes) {
        return false;
    }
    file.seekg(0);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

std::shared_ptr<const Mp3Loop> Mp3Loop::Load(const std::string& path, std::string& error)
{
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        error = "cannot read " + path;
        return nullptr;
    }
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    std::optional<Mp3FrameHeader> first;
    while (at < bytes.size()) {
        const std::optional<Mp3FrameHeader> header = Mp3FrameHeader::Parse(std::string_view(bytes).substr(at));
        // Every frame must parse, end inside the file, and match the first frame's sample rate and
        // samples per frame; a partial last frame or a stray byte fails the whole load.
        if (!header || at + header->FrameBytes() > bytes.size() ||
            (first && (header->SampleRate() != first->SampleRate() || header->Samples() != first->Samples()))) {
            error = path + " is not whole MP3 frames of one sample rate (at byte " + std::to_string(at) + ")";
            return nullptr;
        }
        if (!first) {
            first = header;
        }
        starts.push_back(at);
        at += header->FrameBytes();
    }
    if (!first) {
        error = path + " holds no audio";
        return nullptr;
    }
    // This end offset makes FrameCount starts.size() - 1 and lets Frame measure the last frame
    // like any other.
    starts.push_back(at);
    return std::shared_ptr<const Mp3Loop>(
        new Mp3Loop(std::move(bytes), std::move(starts), first->Samples(), first->SampleRate()));
}

Mp3Loop::Mp3Loop(std::string bytes, std::vector<std::size_t> starts, int samples, int sampleRate)
    : m_bytes(std::move(bytes)), m_starts(std::move(starts)), m_samplesPerFrame(samples), m_sampleRate(sampleRate)
{
}

std::string_view Mp3Loop::Frame(std::uint64_t index) const
{
    // With 100 frames, index 250 gives frame 50.
    const std::size_t frame = static_cast<std::size_t>(index % FrameCount());
    return std::string_view(m_bytes).substr(m_starts[frame], m_starts[frame + 1] - m_starts[frame]);
}

std::uint64_t Mp3Loop::FramesIn(std::chrono::microseconds time) const
{
    // Seconds and the rest apart: microseconds since the epoch times the rate would not fit in 64 bits.
    const auto micros = static_cast<std::uint64_t>(time.count() < 0 ? 0 : time.count());
    const auto rate = static_cast<std::uint64_t>(m_sampleRate);
    // With a rate of 44100 and 1,500,000 µs: 1 × 44100 + 500000 × 44100 / 1000000 = 66150 samples,
    // which is 57 frames of 1152 samples.
    const std::uint64_t samples = micros / 1'000'000U * rate + micros % 1'000'000U * rate / 1'000'000U;
    return samples / static_cast<std::uint64_t>(m_samplesPerFrame);
}

}  // namespace obk
