/*
 * Mixes synthesised notes, pads, glides, kicks and ticks into a ring of double samples as long as
 * the loop. Each Add function computes its sound from the event's own time 0 and adds it at start
 * through At. At rounds the start to a sample and wraps anything past the end back to the
 * beginning, so a sound that overlaps the seam carries on across it. Normalized then scales the
 * mix to the requested peak and returns it as floats.
 */
#include "tools/streamgen/LoopTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace streamgen {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Fast enough to sound struck, slow enough not to click.
constexpr double kAttackSeconds = 0.008;
constexpr double kReleaseSeconds = 0.02;

// Rises over the attack, decays over the note and closes over the release, so that no note starts or stops
// with a jump.
double NoteEnvelope(double t, double seconds)
{
    // Three factors: a linear rise over 8 ms, an exponential fall to e^-3 (about 5%) at the note's
    // end, and a linear close over its last 20 ms. For a 0.5 s note at t = 0.004, the rise factor
    // is 0.5.
    const double attack = std::min(1.0, t / kAttackSeconds);
    const double release = std::min(1.0, (seconds - t) / kReleaseSeconds);
    return attack * std::exp(-3.0 * t / seconds) * std::max(0.0, release);
}

}  // namespace

LoopTrack::LoopTrack(std::size_t samples, int rate) : m_samples(samples, 0.0), m_rate(rate)
{
}

void LoopTrack::AddNote(double start, double seconds, double frequency, double amplitude,
                        std::initializer_list<double> overtones)
{
    const std::size_t length = Length(seconds);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / m_rate;
        double tone = std::sin(kTwoPi * frequency * t);
        double harmonic = 2;
        // Overtone weights apply in order to harmonics 2, 3, 4 and so on; an empty list gives a
        // plain sine.
        for (const double overtone : overtones) {
            tone += overtone * std::sin(kTwoPi * frequency * harmonic * t);
            harmonic += 1;
        }
        At(start, i) += amplitude * NoteEnvelope(t, seconds) * tone;
    }
}

void LoopTrack::AddPad(double start, double seconds, double frequency, double amplitude)
{
    const std::size_t length = Length(seconds);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / m_rate;
        // The squared half sine starts and ends at zero and peaks halfway, so the pad fades in and
        // out over its whole length.
        const double swell = std::sin(std::numbers::pi * t / seconds);
        At(start, i) += amplitude * swell * swell * std::sin(kTwoPi * frequency * t);
    }
}

void LoopTrack::AddGlide(double start, double seconds, double from, double to, double amplitude)
{
    const std::size_t length = Length(seconds);
    double phase = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / m_rate;
        const double shape = std::sin(std::numbers::pi * t / seconds);
        At(start, i) += amplitude * shape * std::sin(phase);
        // Phase is accumulated sample by sample from the current frequency, so the sweep from one
        // pitch to the other stays continuous with no jumps in the wave.
        phase += kTwoPi * (from + (to - from) * t / seconds) / m_rate;
    }
}

void LoopTrack::AddKick(double start, double amplitude)
{
    constexpr double kSeconds = 0.18;
    const std::size_t length = Length(kSeconds);
    double phase = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / m_rate;
        At(start, i) += amplitude * NoteEnvelope(t, kSeconds) * std::sin(phase);
        // The pitch falls from 155 Hz toward 45 Hz with a 30 ms time constant.
        phase += kTwoPi * (45.0 + 110.0 * std::exp(-t / 0.03)) / m_rate;
    }
}

void LoopTrack::AddTick(double start, double amplitude)
{
    constexpr double kSeconds = 0.035;
    const std::size_t length = Length(kSeconds);
    float previous = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / m_rate;
        const float noise = NextNoise();
        // The difference of neighbours keeps the hiss and drops the rumble.
        At(start, i) += amplitude * NoteEnvelope(t, kSeconds) * (noise - previous);
        previous = noise;
    }
}

std::vector<float> LoopTrack::Normalized(float peak) const
{
    double loudest = 0;
    for (const double sample : m_samples) {
        loudest = std::max(loudest, std::abs(sample));
    }
    // A silent track scales by 0 and stays silent instead of dividing by zero.
    const double scale = loudest > 0 ? peak / loudest : 0;
    std::vector<float> samples(m_samples.size());
    std::transform(m_samples.begin(), m_samples.end(), samples.begin(),
                   [scale](double sample) { return static_cast<float>(sample * scale); });
    return samples;
}

double& LoopTrack::At(double start, std::size_t offset)
{
    const auto first = static_cast<std::size_t>(std::llround(start * m_rate));
    // Wrapping modulo the length lets a sound that starts near the end finish at the beginning.
    // The track must not be empty.
    return m_samples[(first + offset) % m_samples.size()];
}

std::size_t LoopTrack::Length(double seconds) const
{
    // Truncates toward zero: at 44100 Hz, 0.035 s gives 1543 samples, not 1543.5.
    return static_cast<std::size_t>(seconds * m_rate);
}

float LoopTrack::NextNoise()
{
    // A fixed generator: the build makes the same loop every time.
    m_noise = m_noise * 1664525U + 1013904223U;
    // The state shifted right by eight is divided by 2^24 and mapped through 2x - 1, which centres
    // the noise on zero.
    return static_cast<float>(m_noise >> 8) / static_cast<float>(1U << 24) * 2.0F - 1.0F;
}

}  // namespace streamgen
