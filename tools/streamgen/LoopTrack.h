#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace streamgen {

// A loop of mono samples being played into: a sound that runs past the end goes on at the start, so that the
// loop repeats without a seam. Times are seconds from the loop's start.
class LoopTrack {
public:
    LoopTrack(std::size_t samples, int rate);

    // A note: a tone with overtones (their amplitudes relative to the fundamental's) that sets in quickly and
    // fades over its length.
    void AddNote(double start, double seconds, double frequency, double amplitude,
                 std::initializer_list<double> overtones);
    // A held tone that swells and fades at both ends.
    void AddPad(double start, double seconds, double frequency, double amplitude);
    // A bird's call: a sine gliding from one pitch to another.
    void AddGlide(double start, double seconds, double from, double to, double amplitude);
    // A bass drum: a sine whose pitch drops fast.
    void AddKick(double start, double amplitude);
    // A hi-hat: a short burst of bright noise.
    void AddTick(double start, double amplitude);

    // Scaled so that the loudest sample has the given size.
    std::vector<float> Normalized(float peak) const;

private:
    // The sample at a time, counted on around the loop.
    double& At(double start, std::size_t offset);
    std::size_t Length(double seconds) const;
    float NextNoise();

    std::vector<double> m_samples;
    int m_rate;
    std::uint32_t m_noise = 0x12345678;
};

}  // namespace streamgen
