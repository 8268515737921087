/*
 * Creates a private null sink on the sound server that pactl reaches, gives a player the
 * environment that sends its output there, and records the sink's monitor with parec for
 * measuring. The constructor finds the server address and loads a sink under a name unique to this
 * process and object; the destructor unloads that sink module. Record turns a recording into mono
 * 16-bit samples. Loudness and LargestLowBandShare reduce those samples to a level and to the
 * largest share of energy below the low-band cutoff in any one-second piece.
 */
#include "tests/e2e/SoundSink.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <thread>

#include "tests/service/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using obk::test::ChildProcess;

constexpr const char* kPactl = "/usr/bin/pactl";
constexpr const char* kParec = "/usr/bin/parec";
constexpr double kLowBandHz = 200.0;

// Always runs pactl; the result is empty when it cannot start, does not end within 10 s, or exits
// with a nonzero status.
std::optional<std::string> Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    ChildProcess child;
    if (!child.Start(kPactl, arguments, environment)) {
        return std::nullopt;
    }
    std::optional<std::string> output = child.ReadToEnd(10s);
    const std::optional<int> status = child.Wait(10s);
    if (!status || *status != 0) {
        return std::nullopt;
    }
    return output;
}

std::string Trimmed(std::string text)
{
    // Drops trailing newlines and spaces, so the module index printed by pactl can be passed back
    // to it as an argument.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// The address of the server pactl reaches, so that a program with other runtime folders reaches it too.
std::string ServerAddress()
{
    // LC_ALL=C keeps the "Server String: " label untranslated, so the search below can find it.
    const std::optional<std::string> info = Run({"info"}, {"LC_ALL=C"});
    const std::string label = "Server String: ";
    const size_t at = info ? info->find(label) : std::string::npos;
    if (at == std::string::npos) {
        return "";
    }
    const size_t end = info->find('\n', at);
    std::string address = info->substr(at + label.size(), end - at - label.size());
    // A socket path such as "/run/user/1000/pulse/native" becomes
    // "unix:/run/user/1000/pulse/native", the form PULSE_SERVER takes.
    return address.starts_with("/") ? "unix:" + address : address;
}

double LowBandShare(std::vector<std::int16_t>::const_iterator begin, std::vector<std::int16_t>::const_iterator end)
{
    // Two one-pole low-pass filters in a row.
    const double pole = std::exp(-2.0 * std::numbers::pi * kLowBandHz / SoundSink::kRate);
    double first = 0.0;
    double second = 0.0;
    double low = 0.0;
    double all = 0.0;
    for (auto sample = begin; sample != end; ++sample) {
        first = (1.0 - pole) * *sample + pole * first;
        second = (1.0 - pole) * first + pole * second;
        low += second * second;
        all += static_cast<double>(*sample) * *sample;
    }
    // The result is the filtered energy over the total energy; an all-zero piece gives 0 instead
    // of dividing by zero.
    return all > 0.0 ? low / all : 0.0;
}

}  // namespace

SoundSink::SoundSink() : m_server(ServerAddress())
{
    // Without a server, the name and module stay empty.
    if (m_server.empty()) {
        return;
    }
    // The process id together with a shared counter keeps sink names apart, both between sinks in
    // one test process and between test processes running at once.
    static std::atomic<int> made{0};
    m_name = "velomira_test_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
    const std::optional<std::string> module =
        Run({"load-module", "module-null-sink", "sink_name=" + m_name}, {"PULSE_SERVER=" + m_server});
    if (module) {
        m_module = Trimmed(*module);
    }
}

SoundSink::~SoundSink()
{
    if (IsReady()) {
        Run({"unload-module", m_module}, {"PULSE_SERVER=" + m_server});
    }
}

std::vector<std::string> SoundSink::PlayerEnvironment() const
{
    return {"PULSE_SERVER=" + m_server, "PULSE_SINK=" + m_name};
}

std::vector<std::int16_t> SoundSink::Record(std::chrono::milliseconds length, const std::string& scratchFile) const
{
    std::vector<std::int16_t> samples;
    ChildProcess recorder;
    // Recording from the sink's ".monitor" source captures what the player plays into the sink, as
    // mono little-endian 16-bit samples at kRate.
    if (!IsReady() ||
        !recorder.Start(kParec,
                        {"-d", m_name + ".monitor", "--raw", "--format=s16le", "--channels=1",
                         "--rate=" + std::to_string(kRate), "--latency-msec=50", scratchFile},
                        {"PULSE_SERVER=" + m_server})) {
        return samples;
    }
    std::this_thread::sleep_for(length);
    // SIGINT ends parec after the wanted length has passed, and the wait gives it time to finish
    // writing the scratch file.
    recorder.Signal(SIGINT);
    recorder.Wait(10s);
    std::ifstream file(scratchFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An odd trailing byte is dropped by the halving.
    samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // The low byte comes first, so the bytes 0x34 and 0x12 give the sample 0x1234.
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

double SoundSink::Loudness(const std::vector<std::int16_t>& samples)
{
    if (samples.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (const std::int16_t sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    // This is the root mean square over 32768, so a full-scale signal gives about 1.
    return std::sqrt(sum / samples.size()) / 32768.0;
}

double SoundSink::LargestLowBandShare(const std::vector<std::int16_t>& samples)
{
    double largest = 0.0;
    // The samples are split into whole, non-overlapping one-second pieces, and a remainder shorter
    // than a second is ignored. Fewer than kRate samples give 0, and the filter starts over in
    // each piece.
    for (size_t start = 0; start + kRate <= samples.size(); start += kRate) {
        largest = std::max(largest, LowBandShare(samples.begin() + start, samples.begin() + start + kRate));
    }
    return largest;
}
