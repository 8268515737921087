/*
 * Splits a received byte stream into header-framed packets and picks out link-level packets. Parse
 * works on the connection's read buffer: it waits for a whole header, checks it, and waits for the
 * declared size. It then checks the payload, inflates it when flagged, hands one packet out and
 * removes it from the buffer. LinkFilter then looks at that packet's type to decide whether the
 * connection answers it itself. Init sets raw mode, the size limit and the trace name.
 */
#include "Lib/common/CApiStreamParser.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockHead.h"
#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiZip.h"
#include "Lib/util/CApiMemItem.h"
#include "Lib/util/CApiSerial.h"

namespace {

constexpr int kHead = CApiSockHead::enHeadSize;

// Looked up only when a trace needs it: the peer is of no interest while the stream is sound.
CApiIpPort PeerOf(int hSock)
{
    CApiIpPort clsPeer;
    sockaddr_storage storage{};
    socklen_t nLength = sizeof storage;
    // A negative handle, a failed lookup or a non-IPv4 peer leaves the empty text and port 0.
    if (hSock >= 0 && getpeername(hSock, reinterpret_cast<sockaddr*>(&storage), &nLength) == 0 && storage.ss_family == AF_INET) {
        clsPeer.FromSockAddr(*reinterpret_cast<const sockaddr_in*>(&storage));
    }
    return clsPeer;
}

}  // namespace

void CApiStreamParser::Init(std::int32_t nRawMode, std::int32_t nMaxSockPktSize, const char* pMgrName)
{
    API_ASSERT(nMaxSockPktSize >= kHead);
    m_nRawMode = nRawMode;
    m_nMaxSockPktSize = nMaxSockPktSize;
    // A null name becomes the empty text, so the trace lines can still be built.
    m_strMgrName = pMgrName != nullptr ? pMgrName : "";
}

std::uint64_t CApiStreamParser::GetInflateCap() const
{
    // With the default limit of 0x40000 the cap is 16 MiB; with a 32 MiB limit it is 32 MiB. A
    // non-positive limit counts as 0.
    const std::uint64_t nCap = std::max<std::uint64_t>(enMinInflateCap, m_nMaxSockPktSize > 0 ? m_nMaxSockPktSize : 0);
    // The delivered packet is the header and the payload in one int-sized buffer.
    return std::min<std::uint64_t>(nCap, INT_MAX - kHead);
}

void CApiStreamParser::TraceFraming(const char* pWhat, int hPeerSock, bool bIpOnly) const
{
    // The manager name line comes first, then the peer: only its address when bIpOnly is set,
    // otherwise address and port.
    const std::string line = std::string(m_strMgrName.GetData()) + " " + pWhat + "\r\n";
    ApiTraceGlobal(line.c_str());
    CApiIpPort clsPeer = PeerOf(hPeerSock);
    if (bIpOnly) {
        const std::string ip = std::string("IP = ") + clsPeer.m_strIP.GetData() + "\r\n";
        ApiTraceGlobal(ip.c_str());
    } else {
        clsPeer.Trace(nullptr);
    }
}

int CApiStreamParser::Parse(CApiMemItem& clsReadBuf, CApiSerial& clsOut, int hPeerSock) const
{
    // clsOut is emptied first, so on wait or close it holds nothing.
    clsOut.Init();
    const int nHave = clsReadBuf.GetSize();
    if (m_nRawMode != 0) {
        if (nHave == 0) {
            return enParseWait;
        }
        // Raw mode hands over whatever is buffered, without any header check.
        clsOut.AttachMem(clsReadBuf);
        return enParseOne;
    }
    if (nHave < kHead) {
        return enParseWait;
    }
    const std::uint8_t* pData = clsReadBuf.GetData();
    const CApiSockHead clsHead(pData);
    // The header checks are verified before the size field is trusted.
    if (!clsHead.IsValid()) {
        TraceFraming("Sock head Checksum error", hPeerSock, false);
        return enParseClose;
    }
    // Below the header size the payload length would wrap; the peer chose the field, so it is judged unsigned.
    const std::uint32_t nTotal = clsHead.GetTotalSize();
    // The middle test stops a limit below 28 from casting to a huge unsigned bound. With the limit
    // 0x40000, a declared total of 20 or 0x40001 closes the connection, while 128 passes.
    if (nTotal < static_cast<std::uint32_t>(kHead) || m_nMaxSockPktSize < kHead ||
        nTotal > static_cast<std::uint32_t>(m_nMaxSockPktSize)) {
        TraceFraming("Sock head too big size packet", hPeerSock, false);
        return enParseClose;
    }
    // Fewer bytes than the declared total means the rest is still on its way.
    if (static_cast<std::uint32_t>(nHave) < nTotal) {
        return enParseWait;
    }
    const int nPacket = static_cast<int>(nTotal);
    const std::uint8_t* pPayload = pData + kHead;
    const int nPayload = nPacket - kHead;
    // Checked over the payload as received, before inflating, since the sender computed it over
    // the bytes it sent.
    if (!clsHead.IsDataValid(pPayload, static_cast<std::size_t>(nPayload))) {
        TraceFraming("Sock head DATA Checksum error", hPeerSock, true);
        return enParseClose;
    }
    if (clsHead.IsCompressed()) {
        std::vector<std::uint8_t> plain;
        // The inflate bound comes from the compressed length and is capped by GetInflateCap, so a
        // small packet cannot expand without limit.
        const std::uint64_t nLimit = ApiZip::InflateLimit(static_cast<std::uint64_t>(nPayload), GetInflateCap());
        if (!ApiZip::Inflate(pPayload, static_cast<std::uint64_t>(nPayload), nLimit, plain)) {
            TraceFraming("Sock head UnZip error", hPeerSock, false);
            return enParseClose;
        }
        // The header keeps its compressed flag and its wire total; only the payload behind it is
        // inflated.
        clsOut.WriteRaw(pData, kHead).WriteRaw(plain.data(), static_cast<int>(plain.size()));
    } else if (nPacket == nHave) {
        clsOut.AttachMem(clsReadBuf);
        return enParseOne;
    } else {
        // Otherwise the packet is copied out and then removed, leaving the next packet at the
        // front. A 300-byte buffer holding a 128-byte packet keeps 172 bytes.
        clsOut.WriteRaw(pData, nPacket);
    }
    clsReadBuf.RemoveHead(nPacket);
    return enParseOne;
}

bool CApiStreamParser::LinkFilter(const CApiSerial& clsPacket, CApiSerial& clsAnswer) const
{
    // clsAnswer is emptied first, so a delivered packet, or a swallowed one without a reply,
    // leaves it empty.
    clsAnswer.Init();
    if (m_nRawMode != 0 || clsPacket.GetSize() < kHead) {
        return false;
    }
    const CApiSockHead clsHead(clsPacket.GetData());
    switch (clsHead.GetType()) {
    case CApiSockHead::enTypeEcho:
        // Echoes back the payload, already inflated by Parse, and asks for compression when the
        // echo came compressed. The user value is -1.
        CApiSockHead::MakePacket(clsAnswer, CApiSockHead::enTypeEchoAnswer, -1, clsPacket.GetData() + kHead,
                                 clsPacket.GetSize() - kHead, clsHead.IsCompressed());
        return true;
    case CApiSockHead::enTypePing:
        // A ping is answered with an empty packet.
        CApiSockHead::MakePacket(clsAnswer, CApiSockHead::enTypePingAnswer, -1, nullptr, 0, false);
        return true;
    // A ping answer is swallowed without reply. An echo answer falls to the default and is
    // delivered.
    case CApiSockHead::enTypePingAnswer:
        return true;
    default:
        return false;
    }
}
