/*
 * Makes a private null sink on the sound server that pactl reaches, so a test can play into it and
 * record what came out. The constructor finds the server address, loads the sink module under a
 * name unique to this process and object, and starts pacat playing silence into it. The destructor
 * stops that player before unloading the module. Record and TimeToSound run parec on the sink's
 * monitor, writing raw 16-bit mono samples to a scratch file. Samples turns those bytes into
 * numbers for Loudness and LargestLowBandShare.
 */
#include "tests/support/SoundSink.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <thread>

#include "tests/support/ChildProcess.h"

namespace {

using namespace std::chrono_literals;
using obk::test::ChildProcess;

constexpr const char* kPactl = "/usr/bin/pactl";
constexpr const char* kParec = "/usr/bin/parec";
constexpr const char* kPacat = "/usr/bin/pacat";
constexpr double kLowBandHz = 200.0;

// Output is read to its end before waiting, so a child cannot block on a full pipe. The output is
// answered only when pactl exits with status 0.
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
    // Drops the trailing line feeds and spaces after the id that load-module prints.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// The address of the server pactl reaches, so that a program with other runtime folders reaches it too.
std::string ServerAddress()
{
    // LC_ALL=C keeps the label text fixed so the search for it works.
    const std::optional<std::string> info = Run({"info"}, {"LC_ALL=C"});
    const std::string label = "Server String: ";
    const size_t at = info ? info->find(label) : std::string::npos;
    if (at == std::string::npos) {
        return "";
    }
    const size_t end = info->find('\n', at);
    std::string address = info->substr(at + label.size(), end - at - label.size());
    // When no line feed follows, end is npos and substr takes the rest. A bare socket path gets
    // "unix:" in front; other forms are kept as printed.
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
    return all > 0.0 ? low / all : 0.0;
}

std::vector<std::int16_t> Samples(const std::string& bytes)
{
    // An odd trailing byte is ignored. Each pair is a little-endian signed sample, so 0x00 0x80
    // gives -32768.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return samples;
}

}  // namespace

SoundSink::SoundSink() : m_server(ServerAddress())
{
    if (m_server.empty()) {
        return;
    }
    // The process id plus a static counter keep sinks made in one process, or in parallel
    // processes, apart.
    static std::atomic<int> made{0};
    m_name = "velomira_test_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
    const std::optional<std::string> module =
        Run({"load-module", "module-null-sink", "sink_name=" + m_name}, {"PULSE_SERVER=" + m_server});
    // Returns early without starting the silence player.
    if (!module) {
        return;
    }
    m_module = Trimmed(*module);
    // An idle sink is suspended, and a recorder that starts on a suspended sink hears nothing for seconds after
    // it wakes; endless silence keeps it awake.
    m_keepAwake = std::make_unique<ChildProcess>();
    m_keepAwake->Start(kPacat,
                       {"-d", m_name, "--raw", "--format=s16le", "--channels=1", "--rate=" + std::to_string(kRate),
                        "/dev/zero"},
                       {"PULSE_SERVER=" + m_server});
}

SoundSink::~SoundSink()
{
    // Destroying the ChildProcess kills and reaps the silence player before the sink is unloaded.
    m_keepAwake.reset();
    if (IsReady()) {
        Run({"unload-module", m_module}, {"PULSE_SERVER=" + m_server});
    }
}

std::vector<std::string> SoundSink::PlayerEnvironment() const
{
    // A player whose environment starts with these entries plays into this sink on the same
    // server.
    return {"PULSE_SERVER=" + m_server, "PULSE_SINK=" + m_name};
}

bool SoundSink::StartRecorder(ChildProcess& recorder, const std::string& scratchFile) const
{
    // The recorder writes over an old file without shortening it.
    std::error_code error;
    // The error_code form keeps a missing file from throwing.
    std::filesystem::remove(scratchFile, error);
    return IsReady() && recorder.Start(kParec,
                                       {"-d", m_name + ".monitor", "--raw", "--format=s16le", "--channels=1",
                                        "--rate=" + std::to_string(kRate), "--latency-msec=20", scratchFile},
                                       {"PULSE_SERVER=" + m_server});
}

std::vector<std::int16_t> SoundSink::Record(std::chrono::milliseconds length, const std::string& scratchFile) const
{
    ChildProcess recorder;
    if (!StartRecorder(recorder, scratchFile)) {
        return {};
    }
    // The recording covers about length plus the recorder's start-up. The wait reaps parec after
    // SIGINT, before the file is read.
    std::this_thread::sleep_for(length);
    recorder.Signal(SIGINT);
    recorder.Wait(10s);
    std::ifstream file(scratchFile, std::ios::binary);
    return Samples(std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
}

std::optional<std::chrono::milliseconds> SoundSink::TimeToSound(const std::function<bool()>& start,
                                                                std::chrono::milliseconds limit,
                                                                const std::string& scratchFile) const
{
    // Blocks of 20 ms: kRate / 50 samples of two bytes each. kSound is an RMS of 0.003 of full
    // scale.
    constexpr std::size_t kBlockBytes = kRate / 50 * 2;
    constexpr double kSound = 0.003;
    ChildProcess recorder;
    if (!StartRecorder(recorder, scratchFile)) {
        return std::nullopt;
    }
    // The recorder is connected once its first silence arrives.
    const auto ready = std::chrono::steady_clock::now() + 5s;
    std::error_code error;
    // Waits up to 5 s for a first whole block, so timing starts only once the recorder is writing.
    // file_size answers its largest value on error, so the error is tested too.
    while ((std::filesystem::file_size(scratchFile, error) < kBlockBytes || error) &&
           std::chrono::steady_clock::now() < ready) {
        std::this_thread::sleep_for(5ms);
    }
    std::ifstream file(scratchFile, std::ios::binary);
    // Reading starts at the current end, so the silence recorded before start is skipped.
    file.seekg(0, std::ios::end);
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::chrono::milliseconds> elapsed;
    // start is called after the timer begins. When it answers false, nothing is measured and the
    // result stays empty.
    if (start()) {
        std::string block(kBlockBytes, '\0');
        while (!elapsed && std::chrono::steady_clock::now() - started < limit) {
            if (!file.read(block.data(), static_cast<std::streamsize>(block.size()))) {
                // A short read leaves the stream at the end: go back to where the whole blocks stop.
                file.clear();
                // gcount is the size of the partial block, so seeking back by it rereads those
                // bytes once the rest has arrived.
                file.seekg(-file.gcount(), std::ios::cur);
                std::this_thread::sleep_for(5ms);
                continue;
            }
            if (Loudness(Samples(block)) > kSound) {
                // The time includes the recorder's buffering and up to 5 ms of the wait between
                // reads.
                elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                started);
            }
        }
    }
    recorder.Signal(SIGINT);
    recorder.Wait(10s);
    return elapsed;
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
    // Root mean square over full scale: samples all equal to 16384 give 0.5.
    return std::sqrt(sum / samples.size()) / 32768.0;
}

double SoundSink::LargestLowBandShare(const std::vector<std::int16_t>& samples)
{
    double largest = 0.0;
    // Windows of one second (kRate samples) do not overlap. A trailing partial second is skipped,
    // and fewer than kRate samples give 0.
    for (size_t start = 0; start + kRate <= samples.size(); start += kRate) {
        largest = std::max(largest, LowBandShare(samples.begin() + start, samples.begin() + start + kRate));
    }
    return largest;
}
