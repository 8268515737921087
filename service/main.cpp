#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "service/Service.h"
#include "service/server/DataFolder.h"
#include "service/store/Store.h"

// Adds one listener to the store of the data folder; the password comes from standard input, so it never shows in
// the process list or a shell's history.
int AddListener(const obk::ServiceConfig& config)
{
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::cerr << "obk-service: give the new listener's password on standard input\n";
        return 2;
    }
    obk::DataFolder folder;
    obk::Store store;
    if (!folder.Prepare(config.dataDir) || !store.Open(folder.File(obk::Store::kFileName))) {
        std::cerr << "obk-service: cannot open the store in " << config.dataDir << "\n";
        return 1;
    }
    const std::string name = config.listenerName.empty() ? config.addListener : config.listenerName;
    if (!store.AddListener(config.addListener, name, password)) {
        std::cerr << "obk-service: " << store.Error() << "\n";
        return 1;
    }
    std::cout << "added listener " << config.addListener << "\n";
    return 0;
}

// Prints the addresses a client and a test need, then serves until SIGTERM or SIGINT.
int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<obk::ServiceConfig> config = obk::CommandLine::Parse(arguments, error);
    if (!config) {
        std::cerr << "obk-service: " << error << "\n" << obk::CommandLine::Usage();
        return 2;
    }

    if (!config->addListener.empty()) {
        return AddListener(*config);
    }

    // Blocked before any thread exists, so every thread inherits the mask and the signals wait for sigwait
    // below instead of ending the process in the middle of an answer.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    if (pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr) != 0) {
        std::cerr << "obk-service: cannot block the stop signals\n";
        return 1;
    }

    obk::ObkService service;
    if (!service.Start(*config)) {
        std::cerr << "obk-service: " << service.Error() << "\n";
        return 1;
    }
    if (!config->chatOnly) {
        std::cout << "descriptor " << service.DescriptorAddress() << "\n"
                  << "descriptor-http " << service.HttpDescriptorAddress() << "\n"
                  << "ca " << service.CaPath() << "\n";
    }
    std::cout << "chat " << config->host << ":" << service.ChatPort() << "\n";
    for (const int port : service.RoomPorts()) {
        std::cout << "room " << config->host << ":" << port << "\n";
    }
    std::cout << "headcount " << config->host << ":" << service.HeadCountPort() << "\n";
    std::cout << "ready\n" << std::flush;

    int stopSignal = 0;
    if (sigwait(&stopSignals, &stopSignal) != 0) {
        std::cerr << "obk-service: cannot wait for a stop signal\n";
    }
    service.Stop();
    return 0;
}
