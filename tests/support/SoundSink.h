#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace obk::test {
class ChildProcess;
}

// A private sink on this machine's sound server that plays nowhere, and what a program sent to it, read from its
// monitor: a test hears the program without a sound card and without hearing any other program.
class SoundSink {
public:
    static constexpr int kRate = 16000;

    SoundSink();
    ~SoundSink();
    SoundSink(const SoundSink&) = delete;
    SoundSink& operator=(const SoundSink&) = delete;

    // False when no sound server answers or the sink could not be made.
    bool IsReady() const { return !m_module.empty(); }
    // What a program needs in its environment to play into this sink.
    std::vector<std::string> PlayerEnvironment() const;
    // The sink's sound over the time given, mono, kRate samples a second.
    std::vector<std::int16_t> Record(std::chrono::milliseconds length, const std::string& scratchFile) const;

    // How long after start() the first sound reached the sink (within about 20 ms, plus the recorder's own
    // latency), or nothing when none came within the limit or start() failed. The sink is listened to before
    // start() is called.
    std::optional<std::chrono::milliseconds> TimeToSound(const std::function<bool()>& start,
                                                         std::chrono::milliseconds limit,
                                                         const std::string& scratchFile) const;

    // Root mean square, 0 (silence) to 1 (full scale).
    static double Loudness(const std::vector<std::int16_t>& samples);
    // The largest share of energy below about 200 Hz in any second of the samples: high for a beat on a kick
    // drum, low for a tune without one.
    static double LargestLowBandShare(const std::vector<std::int16_t>& samples);

private:
    bool StartRecorder(obk::test::ChildProcess& recorder, const std::string& scratchFile) const;

    std::string m_server;
    std::string m_name;
    std::string m_module;
    std::unique_ptr<obk::test::ChildProcess> m_keepAwake;
};
