/*
 * Wraps zlib. Deflate and Inflate fill vectors, while ZipData and UnZipData pass zlib's compress
 * and uncompress straight through on caller buffers. Inflate grows its output in 64 KiB steps and
 * stops as soon as the output passes the smaller of the caller's limit and the atomic process-wide
 * cap; every failure leaves the vector empty. InflateStream ties inflateEnd to the scope, so each
 * return path frees zlib's state.
 */
#include "Lib/util/ApiZip.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <climits>

namespace ApiZip {
namespace {

// Atomic so a setter on one thread and inflates on others need no lock; each Inflate reads it
// once.
std::atomic<std::uint64_t> g_maxInflateBytes{16u * 1024u * 1024u};

struct InflateStream {
    z_stream stream{};
    bool ready = false;
    // ready records whether init succeeded, and the destructor ends the stream only in that case.
    InflateStream() { ready = inflateInit(&stream) == Z_OK; }
    ~InflateStream()
    {
        if (ready) {
            inflateEnd(&stream);
        }
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

}  // namespace

void SetMaxInflateBytes(std::uint64_t nBytes)
{
    g_maxInflateBytes = nBytes;
}

std::uint64_t MaxInflateBytes()
{
    return g_maxInflateBytes;
}

bool Deflate(const std::uint8_t* pSrc, std::uint64_t nSrcLen, std::vector<std::uint8_t>& out)
{
    // zlib lengths are uLong, which may be 32 bits, so longer inputs are refused. A null source is
    // allowed only for an empty input.
    if (nSrcLen > UINT_MAX || (pSrc == nullptr && nSrcLen > 0)) {
        return false;
    }
    // compressBound is the worst-case size, so compress cannot run out of room; the vector is then
    // cut to the real length.
    uLongf destLen = compressBound(static_cast<uLong>(nSrcLen));
    out.resize(destLen);
    if (compress(out.data(), &destLen, pSrc, static_cast<uLong>(nSrcLen)) != Z_OK) {
        out.clear();
        return false;
    }
    out.resize(destLen);
    return true;
}

bool Inflate(const std::uint8_t* pSrc, std::uint64_t nSrcLen, std::uint64_t nLimit, std::vector<std::uint8_t>& out)
{
    out.clear();
    const std::uint64_t limit = std::min(nLimit, g_maxInflateBytes.load());
    if (nSrcLen > UINT_MAX || pSrc == nullptr) {
        return false;
    }
    InflateStream inflater;
    if (!inflater.ready) {
        return false;
    }
    z_stream& stream = inflater.stream;
    stream.next_in = const_cast<Bytef*>(pSrc);
    stream.avail_in = static_cast<uInt>(nSrcLen);
    constexpr std::uint64_t kStep = 64 * 1024;
    while (true) {
        const std::uint64_t produced = out.size();
        // One byte beyond the limit tells a stream that is too large from one that fits exactly.
        const std::uint64_t room = std::min(kStep, limit + 1 - produced);
        // Example: with a limit of 100 the first step offers 101 bytes, and a stream that fills
        // all 101 is refused by the check below.
        out.resize(produced + room);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&stream, Z_NO_FLUSH);
        out.resize(produced + room - stream.avail_out);
        if (out.size() > limit) {
            out.clear();
            return false;
        }
        if (rc == Z_STREAM_END) {
            return true;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            out.clear();
            return false;
        }
        // Input used up without Z_STREAM_END means the stream was cut short.
        if (rc == Z_BUF_ERROR && stream.avail_in == 0) {
            out.clear();
            return false;
        }
    }
}

int ZipData(std::uint8_t* pDest, std::uint32_t* pDestLen, const std::uint8_t* pSrc, std::int32_t nSrcLen)
{
    if (pDest == nullptr || pDestLen == nullptr || pSrc == nullptr || nSrcLen < 0) {
        return Z_STREAM_ERROR;
    }
    uLongf destLen = *pDestLen;
    const int rc = compress(pDest, &destLen, pSrc, static_cast<uLong>(nSrcLen));
    *pDestLen = static_cast<std::uint32_t>(destLen);
    return rc;
}

int UnZipData(std::uint8_t* pDest, std::uint32_t* pDestLen, const std::uint8_t* pSrc, std::int32_t nSrcLen)
{
    if (pDest == nullptr || pDestLen == nullptr || pSrc == nullptr || nSrcLen < 0) {
        return Z_STREAM_ERROR;
    }
    uLongf destLen = *pDestLen;
    const int rc = uncompress(pDest, &destLen, pSrc, static_cast<uLong>(nSrcLen));
    *pDestLen = static_cast<std::uint32_t>(destLen);
    return rc;
}

}  // namespace ApiZip
