// streamgen: makes the loop a live channel of the stand-in service plays.
//   streamgen --tune lark|pulse --call WAV --out MP3
// writes a minute of the channel's tune with its station call (the speech in WAV) near the start, as MP3 frames
// that play over and over without a seam.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/streamgen/ChannelTune.h"
#include "tools/streamgen/LoopEncoder.h"
#include "tools/streamgen/StationCall.h"
#include "tools/streamgen/WavClip.h"

namespace {

constexpr int kRate = 44100;
constexpr int kKilobits = 64;
// A minute, rounded to whole frames: the call comes round once a minute.
constexpr std::size_t kLoopFrames = 2297;
constexpr double kCallStart = 1.0;
constexpr float kMusicPeak = 0.3F;
constexpr float kCallPeak = 0.85F;

struct Arguments {
    std::string tune;
    std::string call;
    std::string out;
};

std::optional<Arguments> Parse(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        std::string* value = option == "--tune" ? &arguments.tune
                             : option == "--call" ? &arguments.call
                             : option == "--out"  ? &arguments.out
                                                  : nullptr;
        if (value == nullptr) {
            return std::nullopt;
        }
        *value = argv[i + 1];
    }
    if (argc % 2 == 0 || arguments.tune.empty() || arguments.call.empty() || arguments.out.empty()) {
        return std::nullopt;
    }
    return arguments;
}

// Through a temporary file, so that a failed run never leaves a loop the build would take as made.
bool Write(const std::string& path, const std::string& bytes)
{
    const std::string part = path + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush()) {
            std::remove(part.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(part, path, error);
    return !error;
}

int Fail(const std::string& message)
{
    std::cerr << "streamgen: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Arguments> arguments = Parse(argc, argv);
    const std::optional<streamgen::ChannelTune::Style> style =
        arguments ? streamgen::ChannelTune::Named(arguments->tune) : std::nullopt;
    if (!style) {
        std::cerr << "usage: streamgen --tune lark|pulse --call WAV --out MP3\n";
        return 2;
    }
    std::string error;
    const std::optional<streamgen::WavClip> call = streamgen::WavClip::Load(arguments->call, error);
    if (!call) {
        return Fail(error);
    }
    std::vector<float> loop =
        streamgen::ChannelTune::Render(*style, kLoopFrames * streamgen::LoopEncoder::kFrameSamples, kRate, kMusicPeak);
    streamgen::StationCall::Mix(loop, call->Resampled(kRate), kRate, kCallStart, kCallPeak);
    const std::optional<std::string> mp3 = streamgen::LoopEncoder::Encode(loop, kRate, kKilobits, error);
    if (!mp3) {
        return Fail(error);
    }
    if (!Write(arguments->out, *mp3)) {
        return Fail("cannot write " + arguments->out);
    }
    return 0;
}
