#pragma once

#include <cstdint>
#include <vector>

// zlib streams (RFC 1950) for compressed packets and memory items. Inflating is bounded, so a small hostile
// input cannot make the process allocate without limit.
namespace ApiZip {

// The most bytes any inflate may produce, whatever the caller allows; 16 MiB unless set.
void SetMaxInflateBytes(std::uint64_t nBytes);
std::uint64_t MaxInflateBytes();

// A stream is refused when it inflates to more than this many times its own length, as every other
// implementation of the wire format refuses it.
constexpr std::uint64_t kMaxInflateRatio = 256;
// The limit to inflate nSrcLen compressed bytes with: the ratio bound, or nCap when that is lower.
constexpr std::uint64_t InflateLimit(std::uint64_t nSrcLen, std::uint64_t nCap)
{
    return nSrcLen <= nCap / kMaxInflateRatio ? nSrcLen * kMaxInflateRatio : nCap;
}

// Deflates at the default level; false on failure.
bool Deflate(const std::uint8_t* pSrc, std::uint64_t nSrcLen, std::vector<std::uint8_t>& out);
// Inflates a whole stream into at most nLimit bytes (and never more than the process-wide cap); false when the
// stream is broken, incomplete or would produce more.
bool Inflate(const std::uint8_t* pSrc, std::uint64_t nSrcLen, std::uint64_t nLimit, std::vector<std::uint8_t>& out);

// The two calls behind the module's compression exports: zlib's compress and uncompress on caller buffers.
// *pDestLen gives the room and receives the length; the result is zlib's code (0 success, -5 no room).
int ZipData(std::uint8_t* pDest, std::uint32_t* pDestLen, const std::uint8_t* pSrc, std::int32_t nSrcLen);
int UnZipData(std::uint8_t* pDest, std::uint32_t* pDestLen, const std::uint8_t* pSrc, std::int32_t nSrcLen);

}  // namespace ApiZip
