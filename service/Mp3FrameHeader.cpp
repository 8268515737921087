/*
 * Parses the four-byte header of an MPEG-1, MPEG-2 or MPEG-2.5 layer III frame into the frame's
 * length in bytes, its samples per frame and its sample rate, and refuses any other bit pattern.
 */
#include "service/Mp3FrameHeader.h"

namespace obk {

namespace {

// These are values of the header's two version bits and two layer bits: version value 1 is
// reserved and is refused below, and layer value 1 means layer III.
constexpr int kMpeg1 = 3;
constexpr int kMpeg2 = 2;
constexpr int kMpeg25 = 0;
constexpr int kLayer3 = 1;

// Kilobits per second by the header's bitrate index; 0 is free format and 15 is forbidden.
constexpr int kMpeg1Bitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kMpeg2Bitrates[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kMpeg1SampleRates[3] = {44100, 48000, 32000};

// MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it, so index 0 gives 44100, 22050 or 11025.
// The caller has already refused index 3, which would read past the table.
int RateOf(int version, int index)
{
    const int rate = kMpeg1SampleRates[index];
    if (version == kMpeg1) {
        return rate;
    }
    return version == kMpeg2 ? rate / 2 : rate / 4;
}

}  // namespace

std::optional<Mp3FrameHeader> Mp3FrameHeader::Parse(std::string_view bytes)
{
    if (bytes.size() < kBytes) {
        return std::nullopt;
    }
    const auto byte = [bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // Frame sync: the eleven bits that open the frame must all be set.
    if (byte(0) != 0xff || (byte(1) & 0xe0) != 0xe0) {
        return std::nullopt;
    }
    const int version = (byte(1) >> 3) & 3;
    const int layer = (byte(1) >> 1) & 3;
    const int bitrateIndex = byte(2) >> 4;
    const int rateIndex = (byte(2) >> 2) & 3;
    const bool padded = ((byte(2) >> 1) & 1) != 0;
    if ((version != kMpeg1 && version != kMpeg2 && version != kMpeg25) || layer != kLayer3 || rateIndex == 3) {
        return std::nullopt;
    }
    // MPEG-2.5 shares the MPEG-2 bitrate table. Index 0 (free format) and index 15 both give 0 and
    // are refused.
    const int kilobits = version == kMpeg1 ? kMpeg1Bitrates[bitrateIndex] : kMpeg2Bitrates[bitrateIndex];
    if (kilobits == 0) {
        return std::nullopt;
    }
    const int samples = version == kMpeg1 ? 1152 : 576;
    const int rate = RateOf(version, rateIndex);
    // For example, MPEG-1 at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes after
    // truncation, or 418 when padded.
    const std::size_t frameBytes =
        static_cast<std::size_t>(samples / 8 * kilobits * 1000 / rate) + (padded ? 1 : 0);
    return Mp3FrameHeader(frameBytes, samples, rate);
}

}  // namespace obk
