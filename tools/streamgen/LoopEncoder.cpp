/*
 * Encodes a sample loop to MP3 with LAME so that its frames can be repeated without a seam. Encode
 * checks the loop's length and builds a configured encoder. It feeds the encoder the loop wrapped
 * in a margin taken from its own end and start. It then splits the output into frames and keeps as
 * many frames as the loop has, starting after the leading margin. Because the encoder sees the
 * same periodic signal on both sides, those frames cover one turn as if cut from an endless
 * stream.
 */
#include "tools/streamgen/LoopEncoder.h"

#include <lame.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "service/Mp3FrameHeader.h"

namespace streamgen {

namespace {

// Frames of the loop heard before and after the turn that is kept: far more than the encoder's delay and
// look-ahead, so that the kept frames are encoded as in the middle of an endless run.
constexpr std::size_t kMarginFrames = 32;
// 32 frames of 1152 samples make 36864 samples, the length of each margin and of each chunk passed
// to the encoder.
constexpr std::size_t kChunkSamples = kMarginFrames * LoopEncoder::kFrameSamples;

using Lame = std::unique_ptr<lame_global_flags, decltype(&lame_close)>;

Lame Configured(int rate, int kilobits)
{
    // An empty pointer, returned on a failed init or on rejected parameters, is what Encode
    // reports as the encoder refusing its settings.
    Lame lame(lame_init(), &lame_close);
    if (!lame) {
        return lame;
    }
    lame_set_num_channels(lame.get(), 1);
    lame_set_in_samplerate(lame.get(), rate);
    lame_set_out_samplerate(lame.get(), rate);
    lame_set_mode(lame.get(), MONO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kilobits);
    lame_set_quality(lame.get(), 2);
    // No tag frame and no ID3 bytes. FrameStarts accepts only output that is whole frames from the
    // first byte on, and the kept range is counted from frame 0.
    lame_set_bWriteVbrTag(lame.get(), 0);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_disable_reservoir(lame.get(), 1);
    lame_set_no_short_blocks(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0) {
        lame.reset();
    }
    return lame;
}

// The loop's last margin, the loop, and its first margin.
std::vector<float> WithMargins(const std::vector<float>& loop)
{
    const std::size_t margin = kMarginFrames * LoopEncoder::kFrameSamples;
    // The loop must hold at least margin samples, which Encode guarantees by demanding
    // kMarginFrames frames. A 40-frame loop gives 32 + 40 + 32 = 104 frames of input.
    std::vector<float> input(loop.end() - static_cast<std::ptrdiff_t>(margin), loop.end());
    input.insert(input.end(), loop.begin(), loop.end());
    input.insert(input.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(margin));
    return input;
}

bool EncodeAll(lame_global_flags* lame, const std::vector<float>& input, std::string& mp3)
{
    // 1.25 bytes per chunk sample plus 7200: 36864 * 5 / 4 + 7200 = 53280 bytes. The buffer is
    // reused for every chunk and for the flush.
    std::vector<unsigned char> buffer(kChunkSamples * 5 / 4 + 7200);
    const int size = static_cast<int>(buffer.size());
    for (std::size_t at = 0; at < input.size(); at += kChunkSamples) {
        const int count = static_cast<int>(std::min(kChunkSamples, input.size() - at));
        // The same samples are passed as both channel pointers; the encoder was set to one
        // channel.
        const int made = lame_encode_buffer_ieee_float(lame, &input[at], &input[at], count, buffer.data(), size);
        if (made < 0) {
            return false;
        }
        mp3.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(made));
    }
    // The flush emits the frames still held back. Without it the trailing margin, and with it the
    // end of the kept range, could come out short.
    const int made = lame_encode_flush(lame, buffer.data(), size);
    if (made < 0) {
        return false;
    }
    mp3.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(made));
    return true;
}

// Where each frame begins; empty unless the bytes are whole frames from first to last.
std::vector<std::size_t> FrameStarts(std::string_view mp3)
{
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < mp3.size()) {
        const std::optional<obk::Mp3FrameHeader> header = obk::Mp3FrameHeader::Parse(mp3.substr(at));
        // A header that fails to parse, or a frame that runs past the end, rejects the whole
        // output instead of returning a partial list.
        if (!header || at + header->FrameBytes() > mp3.size()) {
            return {};
        }
        starts.push_back(at);
        at += header->FrameBytes();
    }
    // A final entry at the end offset means frame i spans starts[i] to starts[i + 1], so n frames
    // give n + 1 entries.
    starts.push_back(at);
    return starts;
}

}  // namespace

std::optional<std::string> LoopEncoder::Encode(const std::vector<float>& loop, int rate, int kilobits,
                                               std::string& error)
{
    const std::size_t frames = loop.size() / kFrameSamples;
    // For a 40-frame loop, the check below needs at least 32 + 40 + 1 = 73 frame starts in the
    // output.
    if (frames < kMarginFrames || loop.size() % kFrameSamples != 0) {
        error = "the loop must be a whole number of frames, at least " + std::to_string(kMarginFrames);
        return std::nullopt;
    }
    const Lame lame = Configured(rate, kilobits);
    std::string mp3;
    if (!lame || !EncodeAll(lame.get(), WithMargins(loop), mp3)) {
        error = "the MP3 encoder refused the audio or its settings";
        return std::nullopt;
    }
    const std::vector<std::size_t> starts = FrameStarts(mp3);
    if (starts.size() < kMarginFrames + frames + 1) {
        error = "the encoder made fewer frames than the loop needs";
        return std::nullopt;
    }
    // Frames 32 up to 32 + frames - 1 of the output, returned as one byte string.
    return mp3.substr(starts[kMarginFrames], starts[kMarginFrames + frames] - starts[kMarginFrames]);
}

}  // namespace streamgen
