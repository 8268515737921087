/*
 * Composes the two channel tunes into a LoopTrack and returns them normalised. Time is counted in
 * beats: Render divides the loop's length into kBeats beats, so a 60-second loop gives 0.46875
 * seconds per beat at any sample rate. Every Play function turns a beat position into seconds by
 * multiplying it by that beat. Notes are MIDI numbers, which Pitch converts to hertz.
 */
#include "tools/streamgen/ChannelTune.h"

#include <cmath>
#include <span>

#include "tools/streamgen/LoopTrack.h"

namespace streamgen {

namespace {

constexpr int kBeats = 128;
constexpr int kBarBeats = 4;

struct Note {
    double beat;
    double beats;
    int key;  // MIDI note number
};

double Pitch(int key)
{
    // Equal temperament around A: key 69 gives 440 Hz, 81 gives 880 Hz and 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Two sixteen-beat phrases on the pentatonic scale of C, answering each other.
constexpr Note kLarkPhraseA[] = {
    {0, 1, 67}, {1, 1, 69}, {2, 2, 72}, {4, 1, 69}, {5, 1, 67}, {6, 2, 64},
    {8, 1, 67}, {9, 1, 69}, {10, 1, 72}, {11, 1, 74}, {12, 4, 76},
};
constexpr Note kLarkPhraseB[] = {
    {0, 1, 74}, {1, 1, 76}, {2, 2, 79}, {4, 1, 76}, {5, 1, 74}, {6, 2, 72},
    {8, 1, 69}, {9, 1, 72}, {10, 1, 74}, {11, 1, 76}, {12, 4, 72},
};
// The root of each bar's chord under the phrases, a major or minor triad on it.
constexpr int kLarkChordsA[] = {48, 57, 48, 55};
constexpr int kLarkChordsB[] = {55, 48, 57, 48};

// A minor, F, C, G: one chord per bar, the bass walking its root, octave and fifth in eighths.
constexpr int kPulseRoots[] = {45, 41, 48, 43};
constexpr int kPulseBassSteps[] = {0, 0, 12, 0, 7, 0, 12, 7};

bool IsMinor(int root)
{
    // Only roots on A (9 modulo 12) are minor. Among the roots used here that means 45 and 57,
    // while the C, F and G roots get major thirds.
    return root % 12 == 9;
}

void PlayLarkPhrase(LoopTrack& track, double beat, double at, std::span<const Note> phrase,
                    std::span<const int, 4> chords, int octave)
{
    for (const Note& note : phrase) {
        // Each melody note rings for 1.6 times its written length so that it overlaps the next
        // note. The second and third harmonics are added at 0.35 and 0.12.
        track.AddNote((at + note.beat) * beat, note.beats * beat * 1.6, Pitch(note.key + octave), 0.5,
                      {0.35, 0.12});
    }
    for (int bar = 0; bar < 4; ++bar) {
        const int root = chords[bar];
        const double start = (at + bar * kBarBeats) * beat;
        // Each bar gets a triad an octave above the root, held for 1.2 bars so the pads cross into
        // the next bar. Under it are two half-bar bass notes an octave below the root, the second
        // one softer.
        for (const int step : {0, IsMinor(root) ? 3 : 4, 7}) {
            track.AddPad(start, kBarBeats * beat * 1.2, Pitch(root + 12 + step), 0.12);
        }
        track.AddNote(start, 2 * beat, Pitch(root - 12), 0.35, {0.2});
        track.AddNote(start + 2 * beat, 2 * beat, Pitch(root - 12), 0.25, {0.2});
    }
}

void PlayPulseBar(LoopTrack& track, double beat, int bar)
{
    // The four roots repeat every four bars, giving 32 bars in all for 128 beats.
    const int root = kPulseRoots[bar % 4];
    const double start = bar * kBarBeats * beat;
    for (int b = 0; b < kBarBeats; ++b) {
        track.AddKick(start + b * beat, 0.9);
        track.AddTick(start + (b + 0.5) * beat, 0.25);
    }
    for (int step = 0; step < 8; ++step) {
        // The bass is in eighths an octave below the root, following kPulseBassSteps: root, root,
        // octave, root, fifth, root, octave, fifth.
        track.AddNote(start + step * beat / 2, beat * 0.45, Pitch(root - 12 + kPulseBassSteps[step]), 0.45,
                      {0.5, 0.33, 0.25, 0.2});
    }
    for (const double offbeat : {1.5, 3.5}) {
        for (const int step : {12, IsMinor(root) ? 15 : 16, 19}) {
            // Stabs fall on beats 1.5 and 3.5, a triad an octave up. The zero weights fall on
            // harmonics 2 and 4, leaving only the third and the fifth harmonics.
            track.AddNote(start + offbeat * beat, beat * 0.3, Pitch(root + step), 0.12, {0.0, 0.33, 0.0, 0.2});
        }
    }
}

}  // namespace

std::optional<ChannelTune::Style> ChannelTune::Named(std::string_view name)
{
    if (name == "lark") {
        return Style::Lark;
    }
    if (name == "pulse") {
        return Style::Pulse;
    }
    // Any other name, including one that differs only in case, gives no style.
    return std::nullopt;
}

std::vector<float> ChannelTune::Render(Style style, std::size_t samples, int rate, float peak)
{
    LoopTrack track(samples, rate);
    const double beat = static_cast<double>(samples) / rate / kBeats;
    // Any style other than Lark is played as Pulse.
    if (style == Style::Lark) {
        PlayLark(track, beat);
    } else {
        PlayPulse(track, beat);
    }
    return track.Normalized(peak);
}

void ChannelTune::PlayLark(LoopTrack& track, double beat)
{
    for (int phrase = 0; phrase < kBeats / 16; ++phrase) {
        // The third pair of phrases goes an octave up, so the minute has a high point.
        const int octave = phrase / 2 == 2 ? 12 : 0;
        PlayLarkPhrase(track, beat, phrase * 16.0, phrase % 2 == 0 ? kLarkPhraseA : kLarkPhraseB,
                       phrase % 2 == 0 ? kLarkChordsA : kLarkChordsB, octave);
    }
    for (int call = 0; call < kBeats / 8; ++call) {
        // A call falls on beat 6.5 of every eight, 16 in all. Its glides are timed in seconds, not
        // beats: a 0.07 s rise from 2600 to 3900 Hz, then 0.1 s later a 0.06 s fall. The call
        // therefore keeps its shape at any tempo.
        const double at = (call * 8 + 6.5) * beat;
        track.AddGlide(at, 0.07, 2600, 3900, 0.18);
        track.AddGlide(at + 0.1, 0.06, 3500, 2800, 0.15);
    }
}

void ChannelTune::PlayPulse(LoopTrack& track, double beat)
{
    for (int bar = 0; bar < kBeats / kBarBeats; ++bar) {
        PlayPulseBar(track, beat, bar);
    }
}

}  // namespace streamgen
