/*
 * Tests CApiUdpManager running on a ManagerRig's plexer, with ManagerClient objects recording the
 * events each control reports. The tests cover unicast traffic both ways, the largest datagram,
 * multicast over the loopback interface, when a socket is opened or adopted, a failed bind, and a
 * plexer shutdown. Helpers build settings, count trace text and read system-chosen ports out of
 * trace snapshots. Raw POSIX datagram sockets act as outside peers. Each test drives the plexer
 * with rig.RunUntil and then checks the recorded events against the control id passed to Attach.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Lib/common/CApiIpPort.h"
#include "Lib/common/CApiSockUni.h"
#include "Lib/socket/CApiMcastParam.h"
#include "Lib/socket/CApiUdpManager.h"
#include "Lib/socket/CApiUdpSetting.h"
#include "Lib/util/ApiCommon.h"
#include "tests/Lib/socket/support/BaseSockSupport.h"
#include "tests/Lib/socket/support/ManagerTestKit.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The event type under which the clients record received datagrams.
constexpr int kEvDatagram = CApiEventRelay::enEventDatagram;
// Administratively scoped: it never leaves the site, and here it never leaves the loopback interface.
constexpr const char* kGroup = "239.255.42.99";

CApiUdpSetting Setting(const char* pName, bool bOpenAtOnce, std::int32_t nMode = CApiMcastParam::enModeUnicast)
{
    // snprintf truncates the name to the field and always ends it with a NUL. bOpenAtOnce becomes
    // m_bInitialSocketMake, which the tests below show makes Attach open the socket straight away.
    CApiUdpSetting clsSetting;
    std::snprintf(clsSetting.m_szMgrName, sizeof clsSetting.m_szMgrName, "%s", pName);
    clsSetting.m_bInitialSocketMake = bOpenAtOnce ? 1 : 0;
    clsSetting.m_clsMcastParam.m_nMode = nMode;
    return clsSetting;
}

int Occurrences(const std::string& strText)
{
    // The search restarts at nAt + 1, so overlapping matches are counted too. It works on one
    // snapshot, so trace lines written later are not seen.
    const std::string strTrace = ApiTraceSnapshot();
    int nCount = 0;
    for (size_t nAt = strTrace.find(strText); nAt != std::string::npos; nAt = strTrace.find(strText, nAt + 1)) {
        ++nCount;
    }
    return nCount;
}

// The port the system chose for the manager of that name, as its trace reports it; -1 when not reported.
int RandomPortOf(const std::string& strName)
{
    // rfind takes the newest report for that name, so the manager's latest bind wins. stoi stops
    // at the first non-digit: "Name Bind random port = 40123\r\n" gives 40123.
    const std::string strTrace = ApiTraceSnapshot();
    const std::string strKey = strName + " Bind random port = ";
    const size_t nAt = strTrace.rfind(strKey);
    return nAt == std::string::npos ? -1 : std::stoi(strTrace.substr(nAt + strKey.size()));
}

sockaddr_in Address(const char* pIp, int nPort)
{
    // Zero-initialised so sin_zero is clear; only the port needs htons, because inet_pton already
    // writes network order.
    sockaddr_in clsAddr{};
    clsAddr.sin_family = AF_INET;
    clsAddr.sin_port = htons(static_cast<std::uint16_t>(nPort));
    inet_pton(AF_INET, pIp, &clsAddr.sin_addr);
    return clsAddr;
}

BaseFd DatagramSocket(const char* pIp, int& nPort)
{
    // Binds to port 0 and asks getsockname which port the system chose. On any failure it returns
    // a default BaseFd and leaves nPort as it was.
    BaseFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in clsAddr = Address(pIp, 0);
    socklen_t nLength = sizeof clsAddr;
    if (fd.Get() < 0 || bind(fd.Get(), reinterpret_cast<const sockaddr*>(&clsAddr), sizeof clsAddr) != 0 ||
        getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&clsAddr), &nLength) != 0) {
        return BaseFd();
    }
    nPort = ntohs(clsAddr.sin_port);
    return fd;
}

// Whether this machine delivers a group's datagrams over the loopback interface: joined there and sent there, as
// the managers below do. The port of the probe comes back for the test to use.
bool LoopbackMulticastWorks(int& nPort)
{
    // Bound to any address so that group datagrams can reach it, and joined on the loopback
    // interface, as the member manager is below.
    const BaseFd receiver = DatagramSocket("0.0.0.0", nPort);
    ip_mreq clsMembership{};
    inet_pton(AF_INET, kGroup, &clsMembership.imr_multiaddr);
    inet_pton(AF_INET, "127.0.0.1", &clsMembership.imr_interface);
    if (receiver.Get() < 0 ||
        setsockopt(receiver.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &clsMembership, sizeof clsMembership) != 0) {
        return false;
    }
    const BaseFd sender(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // A time-to-live of 0 keeps the probe on this host, and IP_MULTICAST_IF sends it out through
    // the loopback interface.
    const int nTimeToLive = 0;
    const sockaddr_in clsGroup = Address(kGroup, nPort);
    if (setsockopt(sender.Get(), IPPROTO_IP, IP_MULTICAST_IF, &clsMembership.imr_interface,
                   sizeof clsMembership.imr_interface) != 0 ||
        setsockopt(sender.Get(), IPPROTO_IP, IP_MULTICAST_TTL, &nTimeToLive, sizeof nTimeToLive) != 0 ||
        sendto(sender.Get(), "probe", 5, 0, reinterpret_cast<const sockaddr*>(&clsGroup), sizeof clsGroup) != 5) {
        return false;
    }
    char aBuffer[8];
    // Waits up to 2000 ms for the receiver to become readable, then requires the whole 5-byte
    // probe.
    return (BaseWaitFor(receiver.Get(), POLLIN, 2000) & POLLIN) != 0 &&
           recv(receiver.Get(), aBuffer, sizeof aBuffer, 0) == 5;
}

// Each test gets a fresh rig and two recording clients; each manager is built from one client's
// Udp().
class CApiUdpManagerTest : public ::testing::Test {
protected:
    ManagerRig rig;
    ManagerClient client;
    ManagerClient otherClient;
};

TEST_F(CApiUdpManagerTest, UnicastDatagramsGoBothWaysWithTheirSenders)
{
    CApiUdpManager first(client.Udp());
    CApiUdpManager second(otherClient.Udp());
    const CApiUdpSetting clsFirst = Setting("UniFirst", true);
    const CApiUdpSetting clsSecond = Setting("UniSecond", true);
    ASSERT_TRUE(first.Attach(11, &rig.plexer, -1, &clsFirst));
    // The port is read right after Attach, while this manager's bind is the newest trace report
    // for its name.
    const int nFirstPort = RandomPortOf("UniFirst");
    ASSERT_TRUE(second.Attach(12, &rig.plexer, -1, &clsSecond));
    const int nSecondPort = RandomPortOf("UniSecond");
    ASSERT_GT(nFirstPort, 0);
    ASSERT_GT(nSecondPort, 0);

    EXPECT_EQ(second.SendOne(CApiIpPort("127.0.0.1", nFirstPort), "hello", 5), 5);
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvDatagram) == 1; }));
    const ManagerEvent clsHeard = *client.Last(kEvDatagram);
    EXPECT_EQ(clsHeard.nCtrl, 11);
    EXPECT_EQ(clsHeard.strIp, "127.0.0.1");
    EXPECT_EQ(clsHeard.nPort, nSecondPort);
    // The event carries the receiving socket's handle and unique, checked against the values the
    // trace logged for that manager.
    EXPECT_EQ(clsHeard.hSock, rig.TraceValue("Socket Handle", "BEGIN CApiUdpManager 0"));
    EXPECT_EQ(clsHeard.nUnique, rig.TraceValue("m_uSockUnique", "BEGIN CApiUdpManager 0"));
    EXPECT_EQ(clsHeard.vecData, Bytes({'h', 'e', 'l', 'l', 'o'}));

    // An empty datagram, sent back to the address the event reported, returns 0 bytes sent and
    // still arrives as an event.
    EXPECT_EQ(first.SendOne(CApiIpPort(clsHeard.strIp.c_str(), clsHeard.nPort), "", 0), 0);
    const std::vector<CApiIpPort> vecTwice(2, CApiIpPort("127.0.0.1", nSecondPort));
    // SendMany returns how many destinations were sent to, here 2; with the empty one, the other
    // client expects 3 datagrams.
    EXPECT_EQ(first.SendMany(vecTwice, "again", 5), 2);
    ASSERT_TRUE(rig.RunUntil([&] { return otherClient.Count(kEvDatagram) == 3; }));
    const std::vector<ManagerEvent> vecHeard = otherClient.OfType(kEvDatagram);
    EXPECT_TRUE(vecHeard[0].vecData.empty()) << "an empty datagram is a datagram";
    EXPECT_EQ(vecHeard[2].vecData, Bytes({'a', 'g', 'a', 'i', 'n'}));
    EXPECT_EQ(vecHeard[2].nPort, nFirstPort);
}

TEST_F(CApiUdpManagerTest, ADatagramOfUpTo64KiBArrivesWholeAndALargerOneIsRefused)
{
    CApiUdpManager receiver(client.Udp());
    CApiUdpManager sender(otherClient.Udp());
    const CApiUdpSetting clsReceiver = Setting("BigReceiver", true);
    const CApiUdpSetting clsSender = Setting("BigSender", true);
    ASSERT_TRUE(receiver.Attach(11, &rig.plexer, -1, &clsReceiver));
    const CApiIpPort clsTo("127.0.0.1", RandomPortOf("BigReceiver"));
    ASSERT_TRUE(sender.Attach(12, &rig.plexer, -1, &clsSender));

    // The largest payload an IPv4 datagram can carry, and one byte more.
    constexpr int kLargest = 65535 - 20 - 8;
    // kLargest works out to 65535 - 20 - 8 = 65507 bytes.
    Bytes vecLargest(kLargest);
    for (size_t i = 0; i < vecLargest.size(); ++i) {
        // The pattern shifts every 253 bytes, so a dropped, repeated or reordered stretch shows up
        // in the comparison.
        vecLargest[i] = static_cast<std::uint8_t>(i * 7 + i / 253);
    }
    EXPECT_EQ(sender.SendOne(clsTo, vecLargest.data(), kLargest), kLargest);
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvDatagram) == 1; }));
    EXPECT_EQ(client.Last(kEvDatagram)->vecData, vecLargest);

    const Bytes vecTooLarge(kLargest + 1, 1);
    // One byte too many is refused with -1 and traced as WSAEMSGSIZE, and the sending socket stays
    // open.
    EXPECT_EQ(sender.SendOne(clsTo, vecTooLarge.data(), kLargest + 1), -1);
    const std::string strTrace = ApiTraceSnapshot();
    EXPECT_TRUE(strTrace.ends_with("SendTo = WSAEMSGSIZE\r\n"));
    EXPECT_TRUE(sender.IsAliveSock());
}

TEST_F(CApiUdpManagerTest, AGroupMemberHearsASenderOverTheLoopbackInterface)
{
    int nPort = 0;
    // The probe also supplies a port that is known to work for the group on this host.
    if (!LoopbackMulticastWorks(nPort)) {
        GTEST_SKIP() << "this machine does not deliver multicast over the loopback interface";
    }
    CApiUdpManager member(client.Udp());
    CApiUdpManager sender(otherClient.Udp());
    // Both managers use the loopback interface, matching the probe, so the test never needs a real
    // network.
    member.SetMcastInterface("127.0.0.1");
    sender.SetMcastInterface("127.0.0.1");
    const CApiUdpSetting clsMember = Setting("McMember", false, CApiMcastParam::enModeMember);
    const CApiUdpSetting clsSender = Setting("McSender", false, CApiMcastParam::enModeSender);
    ASSERT_TRUE(member.Attach(11, &rig.plexer, -1, &clsMember));
    ASSERT_TRUE(sender.Attach(12, &rig.plexer, -1, &clsSender));

    // Keeps the member mode from the setting and adds the group and the probed port; the trace
    // must then show a bind to that exact port.
    CApiMcastParam clsJoin = clsMember.m_clsMcastParam;
    std::snprintf(clsJoin.m_szGroupIP, sizeof clsJoin.m_szGroupIP, "%s", kGroup);
    clsJoin.m_nPort = nPort;
    ASSERT_TRUE(member.SetLive(clsJoin));
    EXPECT_TRUE(PlexerTraceHas("McMember Bind port = " + std::to_string(nPort) + "\r\n"));
    CApiMcastParam clsSend = clsSender.m_clsMcastParam;
    clsSend.m_nTimeToLive = 1;
    ASSERT_TRUE(sender.SetLive(clsSend));
    // The sender binds a system-chosen port in SetLive, and the datagram's source port must match
    // it.
    const int nSenderPort = RandomPortOf("McSender");

    EXPECT_EQ(sender.SendOne(CApiIpPort(kGroup, nPort), "to all", 6), 6);
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvDatagram) == 1; }));
    EXPECT_EQ(client.Last(kEvDatagram)->vecData, Bytes({'t', 'o', ' ', 'a', 'l', 'l'}));
    EXPECT_EQ(client.Last(kEvDatagram)->nPort, nSenderPort);
    // Each SetClose returns 1 because each manager had an open socket to close.
    EXPECT_EQ(member.SetClose(), 1);
    EXPECT_EQ(sender.SetClose(), 1);
}

// A socket opens through the setting or SetLive, never twice; one set up elsewhere is adopted only by a unicast
// control that has none; a port that cannot be had leaves no socket behind.
TEST_F(CApiUdpManagerTest, KeepsOneSocketOpenedWhenAskedAndAdoptsOnlyIntoAnEmptyUnicastControl)
{
    CApiUdpManager manager(client.Udp());
    const CApiUdpSetting clsLazy = Setting("Lazy", false);
    ASSERT_TRUE(manager.Attach(11, &rig.plexer, -1, &clsLazy));
    EXPECT_FALSE(manager.IsAliveSock()) << "nothing opens before SetLive";
    CApiSockUni clsReg(3, 4);
    // GetOneStubHandle succeeds but overwrites the (3, 4) value with none.
    EXPECT_TRUE(manager.GetOneStubHandle(clsReg));
    EXPECT_TRUE(clsReg.IsNone()) << "a direct control has no stub";

    ASSERT_TRUE(manager.SetLive(CApiMcastParam()));
    const long nHandle = rig.TraceValue("Socket Handle", "BEGIN CApiUdpManager");
    // Bind lines are counted so the second SetLive can be shown to add none and keep the same
    // handle.
    const int nBinds = Occurrences("Lazy Bind");
    CApiMcastParam clsOther;
    clsOther.m_nMode = CApiMcastParam::enModeMember;
    EXPECT_TRUE(manager.SetLive(clsOther)) << "open already: nothing changes";
    EXPECT_EQ(Occurrences("Lazy Bind"), nBinds);
    EXPECT_EQ(rig.TraceValue("Socket Handle", "BEGIN CApiUdpManager"), nHandle);

    int nAdoptedPort = 0;
    BaseFd adopted = DatagramSocket("127.0.0.1", nAdoptedPort);
    {
        AssertCapture asserts;
        // Adoption is refused while a socket is open. AssertCapture records the failed assertion's
        // text instead of letting it stop the test.
        EXPECT_FALSE(manager.AttachSocket(adopted.Get(), clsReg));
        EXPECT_TRUE(asserts.Saw("!m_clsSock.IsValid()"));
    }
    EXPECT_EQ(manager.SetClose(), 1);
    EXPECT_FALSE(manager.IsAliveSock());
    // A second close finds nothing to close and returns 0.
    EXPECT_EQ(manager.SetClose(), 0);

    const int hAdopted = adopted.Get();
    // Release hands the descriptor to the manager, so the BaseFd will not close it as well.
    ASSERT_TRUE(manager.AttachSocket(adopted.Release(), clsReg));
    EXPECT_EQ(clsReg.m_hSock, hAdopted);
    EXPECT_GE(clsReg.m_uSockUnique, 0);
    int nTestPort = 0;
    const BaseFd test = DatagramSocket("127.0.0.1", nTestPort);
    const sockaddr_in clsTo = Address("127.0.0.1", nAdoptedPort);
    // An outside socket sends to the adopted port. The event must show the sender's port and the
    // adopted handle.
    ASSERT_EQ(sendto(test.Get(), "in", 2, 0, reinterpret_cast<const sockaddr*>(&clsTo), sizeof clsTo), 2);
    ASSERT_TRUE(rig.RunUntil([&] { return client.Count(kEvDatagram) == 1; }));
    EXPECT_EQ(client.Last(kEvDatagram)->nPort, nTestPort);
    EXPECT_EQ(client.Last(kEvDatagram)->hSock, hAdopted);

    CApiUdpManager member(otherClient.Udp());
    const CApiUdpSetting clsMember = Setting("NoAdopt", false, CApiMcastParam::enModeMember);
    ASSERT_TRUE(member.Attach(12, &rig.plexer, -1, &clsMember));
    BaseFd spare(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    AssertCapture asserts;
    // A member-mode control refuses adoption even with no socket, and clears clsReg, which still
    // held the adopted socket.
    EXPECT_FALSE(member.AttachSocket(spare.Get(), clsReg));
    EXPECT_TRUE(asserts.Saw("m_clsUdpSet.IsUnicast()"));
    EXPECT_TRUE(clsReg.IsNone());
}

TEST_F(CApiUdpManagerTest, APortThatCannotBeHadLeavesNoSocket)
{
    int nTaken = 0;
    // holder keeps the port bound for the whole test, so the manager's bind to it must fail.
    const BaseFd holder = DatagramSocket("127.0.0.1", nTaken);
    CApiUdpManager manager(client.Udp());
    CApiUdpSetting clsSetting = Setting("Taken", true);
    clsSetting.m_clsMcastParam.m_nPort = nTaken;
    EXPECT_FALSE(manager.Attach(11, &rig.plexer, -1, &clsSetting)) << "the socket it must open at once fails";
    EXPECT_FALSE(manager.IsAliveSock());
    EXPECT_TRUE(PlexerTraceHas("Taken Bind port = " + std::to_string(nTaken) + " failed\r\n"));

    clsSetting.m_bInitialSocketMake = 0;
    // The same control id can be attached again, which shows the failed attach left nothing
    // registered.
    ASSERT_TRUE(manager.Attach(11, &rig.plexer, -1, &clsSetting)) << "nothing was left registered";
    EXPECT_FALSE(manager.SetLive(clsSetting.m_clsMcastParam));
    EXPECT_FALSE(manager.IsAliveSock());
    // A trace value of 0 for m_pUniqueGen means the failed SetLive left no registration behind.
    EXPECT_EQ(rig.TraceValue("m_pUniqueGen"), 0) << "no registration is left behind";
}

TEST_F(CApiUdpManagerTest, APlexerShutdownClosesTheSocketAndReportsTheControlClosed)
{
    CApiUdpManager manager(client.Udp());
    const CApiUdpSetting clsEager = Setting("Eager", true);
    ASSERT_TRUE(manager.Attach(11, &rig.plexer, -1, &clsEager));
    EXPECT_TRUE(manager.IsAliveSock());
    // Stopping the plexer closes the socket; the client then sees only one event, the close of
    // control 11.
    ASSERT_TRUE(rig.plexer.Stop());
    EXPECT_FALSE(manager.IsAliveSock());
    EXPECT_EQ(client.Types(), std::vector<int>{CApiEventRelay::enEventClosed});
    EXPECT_EQ(client.Last(CApiEventRelay::enEventClosed)->nCtrl, 11);
}

}  // namespace
