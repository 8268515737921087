// Time from process start to the first sound at a private sink: velomira against obk-service, logging in by
// itself and playing the stored channel, beside gst-launch-1.0 playing the same live stream with a fresh key and
// the same five-second buffering (the floor GStreamer itself sets), in the same run. Prints each run, the medians and their ratio.
// Run it under tests/platform/secret/run_with_keyring.sh, with an X display and a sound server:
//   tests/platform/secret/run_with_keyring.sh build/tests/e2e/first_sound_benchmark [runs]
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/secret/SecretPlatform.h"
#include "service/Service.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DescriptorClient.h"
#include "tests/support/SoundSink.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using obk::test::ChildProcess;
using obk::test::DescriptorClient;

constexpr auto kLimit = 60s;
// The program's player waits for five seconds of the stream before it plays; the floor waits as long.
constexpr const char* kFloorBuffering = "buffer-duration=5000000000";

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void Stop(ChildProcess& child)
{
    child.Signal(SIGTERM);
    if (!child.Wait(30s)) {
        child.Signal(SIGKILL);
        child.Wait(5s);
    }
    // The sink falls silent before the next run listens.
    std::this_thread::sleep_for(1s);
}

// A listener's own folders, with the automatic login of the demo listener on the stored channel LarkFM.
std::vector<std::string> PrepareListener(const std::string& root)
{
    for (const char* folder : {"/config/OBK/Velomira", "/state", "/runtime"}) {
        std::filesystem::create_directories(root + folder);
    }
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    std::ofstream(root + "/config/OBK/Velomira/profile.reg")
        << "[2.0]\n\"UserID\"=\"demo\"\n\"RemID\"=dword:00000001\n\"AutoLogin\"=dword:00000001\n"
           "\"Channel\"=\"LarkFM\"\n";
    return {"XDG_CONFIG_HOME=" + root + "/config", "XDG_STATE_HOME=" + root + "/state",
            "XDG_RUNTIME_DIR=" + root + "/runtime"};
}

// The keyed address of LarkFM's live stream for a member who has just logged in.
std::optional<std::string> FreshStreamAddress(const DescriptorClient& client)
{
    const httplib::Result login = client.PostForm(client.Address("loginurl"), "uid=demo&pwd=demo1234");
    const std::string otpMark = "tonlet.otpkey=";
    const size_t otp = login ? login->body.find(otpMark) : std::string::npos;
    if (otp == std::string::npos) {
        return std::nullopt;
    }
    const std::string session = login->body.substr(otp + otpMark.size(), login->body.find('\r', otp) - otp - otpMark.size());
    const httplib::Result answer =
        client.Get(client.Address("mmskeyurl") + "?fname=Lark_A_NoP2P&uid=demo&otpkey=" + session + "&userid=demo");
    const std::string keyMark = "Key=";
    const size_t key = answer ? answer->body.find(keyMark) : std::string::npos;
    if (key == std::string::npos) {
        return std::nullopt;
    }
    return client.Address("channel.1") + "?Key=" + answer->body.substr(key + 4, answer->body.find(']', key) - key - 4);
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    SoundSink sink;
    platform::LibsecretStore keyring;
    obk::test::TempDir folder;
    if (!sink.IsReady() || !keyring.IsAvailable() || !keyring.Store("LocalAck", "demo1234") || folder.Path().empty()) {
        std::fprintf(stderr, "needs a sound server, a keyring (run_with_keyring.sh) and a temporary folder\n");
        return 1;
    }
    obk::ServiceConfig config;
    config.dataDir = folder.Path() + "/service";
    config.httpPort = 0;
    config.httpsPort = 0;
    config.streamDir = OBK_STREAM_DIR;
    obk::ObkService service;
    if (!service.Start(config)) {
        std::fprintf(stderr, "obk-service: %s\n", service.Error().c_str());
        return 1;
    }
    const DescriptorClient client(service);
    const std::string scratch = folder.Path() + "/heard.raw";

    std::vector<double> program;
    std::vector<double> floor;
    std::printf("run  velomira (ms)  gst-launch playbin (ms)\n");
    for (int run = 1; run <= runs; ++run) {
        std::vector<std::string> environment = PrepareListener(folder.Path() + "/listener" + std::to_string(run));
        environment.push_back("VELOMIRA_CA_FILE=" + service.CaPath());
        for (const std::string& entry : sink.PlayerEnvironment()) {
            environment.push_back(entry);
        }
        ChildProcess velomira;
        const auto heard = sink.TimeToSound(
            [&] { return velomira.Start(VELOMIRA_PATH, {service.DescriptorAddress()}, environment); }, kLimit,
            scratch);
        Stop(velomira);

        const std::optional<std::string> address = FreshStreamAddress(client);
        ChildProcess player;
        const auto floorHeard = address ? sink.TimeToSound(
                                              [&] {
                                                  return player.Start("/usr/bin/gst-launch-1.0",
                                                                      {"-q", "playbin", "uri=" + *address,
                                                                       "audio-sink=pulsesink", kFloorBuffering},
                                                                      sink.PlayerEnvironment());
                                              },
                                              kLimit, scratch)
                                        : std::nullopt;
        Stop(player);
        if (!heard || !floorHeard) {
            std::fprintf(stderr, "run %d: no sound within %lld s\n", run, static_cast<long long>(kLimit.count()));
            return 1;
        }
        program.push_back(static_cast<double>(heard->count()));
        floor.push_back(static_cast<double>(floorHeard->count()));
        std::printf("%3d  %13.0f  %23.0f\n", run, program.back(), floor.back());
    }
    service.Stop();
    const double programMedian = Median(program);
    const double floorMedian = Median(floor);
    std::printf("median  velomira %.0f ms, gst-launch %.0f ms, ratio %.2f\n", programMedian, floorMedian,
                programMedian / floorMedian);
    return 0;
}
