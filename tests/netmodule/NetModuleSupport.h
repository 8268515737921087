#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Lib/middle/ApiModuleBinding.h"

class CApiSerial;
class CApiSerialObj;

// Helpers of the module's tests, which reach the module only the way the program does: loaded by its absolute
// path from the program folder of the build and bound by name. Every wait is bounded.

// The bound exports; the module is loaded again when a test has unloaded it.
const ApiModuleExports& NetModule();
// A record as the program's copy of the serializer writes it.
std::vector<std::uint8_t> SerializeRecord(CApiSerialObj& clsRecord);
// Records the module decodes, written field by field as the wire has them.
// A TCP setting of the client's defaults; a listener on 127.0.0.1 when nListenPort is 0 or more.
std::vector<std::uint8_t> TcpSettingBytes(int nListenPort);
// Link parameters: raw mode, reserved int64.
std::vector<std::uint8_t> LinkParamBytes(int nRawMode);
// Multicast parameters: mode, time-to-live, group, port.
std::vector<std::uint8_t> McastParamBytes(int nMode, int nPort);
// A unicast UDP setting whose socket opens only when asked for.
std::vector<std::uint8_t> UdpSettingBytes();
// The argument of a UDP single send: a source record (address, an empty registration, int32 -1), then the
// datagram as a memory block.
std::vector<std::uint8_t> UdpSendOneBytes(const char* pIp, int nPort, const std::string& datagram);
// The argument of a UDP multi send: the address list as a memory block (a count, then source records), then
// the datagram as a memory block.
std::vector<std::uint8_t> UdpSendManyBytes(const char* pIp, const std::vector<int>& vecPorts,
                                           const std::string& datagram);
// A framed packet: the 28-byte header, then the payload.
std::vector<std::uint8_t> FramedPacket(int nType, int nUser, const std::vector<std::uint8_t>& payload);

// A port of 127.0.0.1 that nobody held a moment ago.
int FreeLoopbackPort();
// A folder of the test process's own, made on first use; the module's error log goes there too.
const std::string& TestFolder();
std::string ReadWholeFile(const std::string& path);
