#pragma once

#include <vector>

// What one echo run measured: its whole time and every round trip.
struct EchoResult {
    double seconds = 0;
    std::vector<double> latenciesUs;
};

// Framed messages of the payload size echoed over loopback TCP between two threaded plexers on raw connections,
// one message in flight, rounds times.
EchoResult RunThroughPlexers(int payload, int rounds);
