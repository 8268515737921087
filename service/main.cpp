#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "service/Service.h"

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
    std::cout << "descriptor " << service.DescriptorAddress() << "\n"
              << "descriptor-http " << service.HttpDescriptorAddress() << "\n"
              << "ca " << service.CaPath() << "\n"
              << "ready\n"
              << std::flush;

    int stopSignal = 0;
    if (sigwait(&stopSignals, &stopSignal) != 0) {
        std::cerr << "obk-service: cannot wait for a stop signal\n";
    }
    service.Stop();
    return 0;
}
