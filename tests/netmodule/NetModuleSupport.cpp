/*
 * Supplies the module tests with the bound exports, byte builders for the records the module
 * reads, and process helpers. NetModule binds the module when the export table is empty and
 * reports a missing export as a non-fatal gtest failure. The builders write fields with CApiSerial
 * in wire order and copy the result out as byte vectors. A global gtest environment points
 * XDG_STATE_HOME at a per-process temporary folder before any test and removes it after all tests.
 */
#include "tests/netmodule/NetModuleSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Lib/common/CApiSockHead.h"
#include "Lib/common/CApiTcpSetting.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiSerialObj.h"

namespace {

// Before any test: the error logs of the program's and the module's utilities land in the test folder, never
// in the user's state folder.
class LogFolderEnvironment : public ::testing::Environment {
public:
    // The overwrite flag 1 replaces any inherited value; TestFolder creates the folder here at the
    // latest and throws if that fails.
    void SetUp() override { setenv("XDG_STATE_HOME", TestFolder().c_str(), 1); }
    void TearDown() override { std::filesystem::remove_all(TestFolder()); }
};

// Registration runs during static initialization, so gtest owns the environment and calls SetUp
// before the first test; the pointer is kept only so the call is made.
[[maybe_unused]] ::testing::Environment* const g_pLogFolder =
    ::testing::AddGlobalTestEnvironment(new LogFolderEnvironment);

}  // namespace

const ApiModuleExports& NetModule()
{
    // A null CreateMainInstance marks the table as unbound; a failed bind still returns the table,
    // and ModuleInstance's null check then skips creation.
    if (g_moduleExports.CreateMainInstance == nullptr) {
        EXPECT_EQ(BindModule(NET_MODULE_PATH), 1) << "missing: " << GetMissingExport();
    }
    return g_moduleExports;
}

std::vector<std::uint8_t> SerializeRecord(CApiSerialObj& clsRecord)
{
    CApiSerial clsSerial;
    clsSerial.WriteObj(clsRecord);
    return {clsSerial.GetData(), clsSerial.GetData() + clsSerial.GetSize()};
}

namespace {

std::vector<std::uint8_t> Bytes(const CApiSerial& clsSerial)
{
    return {clsSerial.GetData(), clsSerial.GetData() + clsSerial.GetSize()};
}

CApiSerial& WriteSource(CApiSerial& clsSerial, const char* pIp, int nPort)
{
    // The address string and port, then three int32 -1 values.
    return clsSerial.WriteString(pIp).WriteInt(nPort).WriteInt(-1).WriteInt(-1).WriteInt(-1);
}

CApiSerial& WriteBlock(CApiSerial& clsSerial, const void* pData, int nSize)
{
    // A block is an int32 length followed by that many raw bytes; a size of 0 writes only the
    // length.
    return clsSerial.WriteInt(nSize).WriteRaw(pData, nSize);
}

}  // namespace

std::vector<std::uint8_t> TcpSettingBytes(int nListenPort)
{
    CApiTcpSetting clsSetting = CApiTcpSetting::ClientDefaults();
    clsSetting.m_nListenPort = nListenPort;
    // snprintf truncates to the buffer and always terminates it.
    std::snprintf(clsSetting.m_szIP, sizeof clsSetting.m_szIP, "127.0.0.1");
    return SerializeRecord(clsSetting);
}

std::vector<std::uint8_t> LinkParamBytes(int nRawMode)
{
    CApiSerial clsSerial;
    clsSerial.WriteInt(nRawMode).WriteInt64(0);
    return Bytes(clsSerial);
}

std::vector<std::uint8_t> McastParamBytes(int nMode, int nPort)
{
    CApiSerial clsSerial;
    clsSerial.WriteInt(nMode).WriteInt(16).WriteString("").WriteInt(nPort);
    return Bytes(clsSerial);
}

std::vector<std::uint8_t> UdpSettingBytes()
{
    CApiSerial clsSerial;
    // Read and write buffers, the three overlapped sizes, no socket at the attach.
    clsSerial.WriteInt(0x80000).WriteInt(0x80000).WriteInt(0x10000).WriteInt(16).WriteInt(16).WriteInt(0);
    // Unicast: mode, time-to-live, group, port.
    clsSerial.WriteInt(0).WriteInt(16).WriteString("").WriteInt(0);
    // Setting id, protocol, manager name.
    clsSerial.WriteInt(-1).WriteInt(0).WriteString("udp test");
    return Bytes(clsSerial);
}

std::vector<std::uint8_t> UdpSendOneBytes(const char* pIp, int nPort, const std::string& datagram)
{
    CApiSerial clsSerial;
    WriteSource(clsSerial, pIp, nPort);
    WriteBlock(clsSerial, datagram.data(), static_cast<int>(datagram.size()));
    return Bytes(clsSerial);
}

std::vector<std::uint8_t> UdpSendManyBytes(const char* pIp, const std::vector<int>& vecPorts,
                                           const std::string& datagram)
{
    CApiSerial clsList;
    // The list goes into its own serializer first so its total size can prefix it as one block;
    // two ports give a count, then two source records.
    clsList.WriteInt(static_cast<int>(vecPorts.size()));
    for (const int nPort : vecPorts) {
        WriteSource(clsList, pIp, nPort);
    }
    CApiSerial clsSerial;
    WriteBlock(clsSerial, clsList.GetData(), clsList.GetSize());
    WriteBlock(clsSerial, datagram.data(), static_cast<int>(datagram.size()));
    return Bytes(clsSerial);
}

std::vector<std::uint8_t> FramedPacket(int nType, int nUser, const std::vector<std::uint8_t>& payload)
{
    CApiSerial clsPacket;
    // The cast to uint16 keeps only the low 16 bits of nType.
    CApiSockHead::MakePacket(clsPacket, static_cast<std::uint16_t>(nType), nUser, payload.data(),
                             static_cast<int>(payload.size()), false);
    return Bytes(clsPacket);
}

int FreeLoopbackPort()
{
    // Binding port 0 lets the kernel pick a free port, which is read back before closing; another
    // process may take it before the test binds. Any failed call gives 0.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

const std::string& TestFolder()
{
    // A function-local static is initialized once even across threads; if the lambda throws, the
    // next call tries again.
    static const std::string folder = [] {
        char pattern[] = "/tmp/velomira-netmodule-XXXXXX";
        // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
        if (mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("no test folder");
        }
        return std::string(pattern);
    }();
    return folder;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file leaves the stream failed, which yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}
