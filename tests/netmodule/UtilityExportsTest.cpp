/*
 * Covers the module's free-standing utility exports. The zip pair is checked against zlib in both
 * directions and for zlib's error codes. The trace calls are checked for how they copy text into
 * caller buffers, and the error log for how its entry heads tell module entries from program
 * entries. The unloading test starts a plexer whose started callback registers a shutdown function
 * through MevRegGarbageToPlexer. It then unbinds the module with the instance still open and
 * requires that function to have run once. After reloading, the module's serial counter starts
 * anew while the program's own counter keeps its course.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Lib/util/ApiCommon.h"
#include "tests/netmodule/NetModuleSupport.h"

namespace {

std::vector<std::uint8_t> SampleText()
{
    // Each row is 33 bytes plus its number's digits, so the 400 rows total 13200 + 1090 = 14290
    // bytes, mostly repeated text.
    std::vector<std::uint8_t> text;
    for (int line = 0; line < 400; ++line) {
        const std::string row = "line " + std::to_string(line) + " of a text that packs well\r\n";
        text.insert(text.end(), row.begin(), row.end());
    }
    return text;
}

TEST(NetModuleUtilities, ZipExportsAgreeWithZlibAndAnswerItsCodes)
{
    const ApiModuleExports& api = NetModule();
    const std::vector<std::uint8_t> text = SampleText();
    const auto textLength = static_cast<std::int32_t>(text.size());

    // compressBound is zlib's worst-case output size for this input, so any valid packing fits.
    std::vector<std::uint8_t> packed(compressBound(text.size()));
    auto packedLength = static_cast<std::uint32_t>(packed.size());
    // The capacity goes in through packedLength, and the packed size comes back in it for
    // uncompress to use; the return value is a zlib code.
    ASSERT_EQ(api.Zip_DataZip(packed.data(), &packedLength, text.data(), textLength), Z_OK);
    std::vector<std::uint8_t> unpacked(text.size());
    uLongf unpackedLength = unpacked.size();
    ASSERT_EQ(uncompress(unpacked.data(), &unpackedLength, packed.data(), packedLength), Z_OK);
    EXPECT_EQ(unpacked, text) << "zlib reads what the module packed";

    std::vector<std::uint8_t> zlibPacked(compressBound(text.size()));
    uLongf zlibPackedLength = zlibPacked.size();
    // This packing is made by zlib itself at the highest level, so the module's unzip reads a
    // stream it did not produce.
    ASSERT_EQ(compress2(zlibPacked.data(), &zlibPackedLength, text.data(), text.size(), Z_BEST_COMPRESSION), Z_OK);
    std::vector<std::uint8_t> back(text.size());
    auto backLength = static_cast<std::uint32_t>(back.size());
    ASSERT_EQ(api.Zip_DataUnZip(back.data(), &backLength, zlibPacked.data(), static_cast<std::int32_t>(zlibPackedLength)),
              Z_OK);
    EXPECT_EQ(backLength, text.size());
    EXPECT_EQ(back, text) << "the module reads what zlib packed";

    // One byte short of the 14290 bytes of text, so the unzip answers Z_BUF_ERROR.
    std::vector<std::uint8_t> small(text.size() - 1);
    auto smallLength = static_cast<std::uint32_t>(small.size());
    EXPECT_EQ(api.Zip_DataUnZip(small.data(), &smallLength, packed.data(), static_cast<std::int32_t>(packedLength)),
              Z_BUF_ERROR);
    std::uint8_t tiny[4];
    std::uint32_t tinyLength = sizeof tiny;
    // Four bytes cannot hold the packed text, so the zip answers Z_BUF_ERROR; a null destination
    // answers Z_STREAM_ERROR.
    EXPECT_EQ(api.Zip_DataZip(tiny, &tinyLength, text.data(), textLength), Z_BUF_ERROR);
    EXPECT_EQ(api.Zip_DataZip(nullptr, &tinyLength, text.data(), textLength), Z_STREAM_ERROR);
}

TEST(NetModuleUtilities, TraceExportsCopyTheirTextOnlyIntoABufferLongerThanIt)
{
    const ApiModuleExports& api = NetModule();
    std::vector<char> large(4096, 'x');
    ASSERT_EQ(api.TraceCompileOption(large.data(), static_cast<std::int32_t>(large.size())), 1);
    const std::string options = large.data();
    EXPECT_TRUE(options.starts_with("_API_USE_REENTRANT_FUNCTION not def\r\n_API_USE_WIN32_WINDOW not def\r\n"));
    EXPECT_NE(options.find("\r\n_API_USE_LINUX\r\n"), std::string::npos);
    int lines = 0;
    // Counts CRLF pairs and resumes the search two bytes past each hit; every option line ends in
    // one, giving 19 lines.
    for (std::size_t at = options.find("\r\n"); at != std::string::npos; at = options.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 19);

    // options.size() + 1 holds the text and its terminator exactly and is accepted; one byte less
    // is refused.
    std::vector<char> exact(options.size() + 1, 'x');
    EXPECT_EQ(api.TraceCompileOption(exact.data(), static_cast<std::int32_t>(exact.size())), 1);
    EXPECT_EQ(std::string(exact.data()), options);
    std::vector<char> oneShort(options.size(), 'x');
    EXPECT_EQ(api.TraceCompileOption(oneShort.data(), static_cast<std::int32_t>(oneShort.size())), 0);
    EXPECT_EQ(std::string(oneShort.begin(), oneShort.end()), std::string(options.size(), 'x')) << "left untouched";
    // With a null buffer and length 0 the call still answers 1.
    EXPECT_EQ(api.TraceCompileOption(nullptr, 0), 1) << "without a buffer the lines go to the trace buffer";

    ASSERT_EQ(api.TraceMemory(large.data(), static_cast<std::int32_t>(large.size())), 1);
    // The memory trace here is only its begin and end lines around an empty line.
    EXPECT_STREQ(large.data(), "Begin Module Memory\r\n\r\nEnd Module Memory\r\n");
    EXPECT_EQ(api.TraceMemory(nullptr, 0), 1);
    EXPECT_EQ(api.TraceGlobal("a line of the client\r\n"), 1);
}

// The entry of the latest report with that condition, up to the condition: "time = ... : <role> <exe> -> ...".
std::string LatestEntryHead(const std::string& condition)
{
    const std::string log = ReadWholeFile(TestFolder() + "/OBK/Velomira/error.txt");
    const std::size_t at = log.rfind(condition);
    // The search finds the last occurrence of the condition, then the last "time = " before it. If
    // the condition is absent, npos passes through and the result is empty. For a log ending "time
    // = 5 : Module /a -> pInst != NULL", the result is "time = 5 : Module /a -> ".
    const std::size_t entry = at == std::string::npos ? at : log.rfind("time = ", at);
    return entry == std::string::npos ? std::string() : log.substr(entry, at - entry);
}

TEST(NetModuleUtilities, TheModulesErrorLogEntriesSayModuleAndTheProgramsSayApp)
{
    // Initialising a null instance fails with 0 and logs an entry containing "pInst != NULL".
    EXPECT_EQ(NetModule().BaseInstInit(nullptr, 0, 0), 0);
    EXPECT_NE(LatestEntryHead("pInst != NULL").find(" : Module /"), std::string::npos);
    // The program's own g_ApiAssert writes to the same log, and its entry head says App.
    g_ApiAssert("program.cpp", 1, "the program's own entry");
    EXPECT_NE(LatestEntryHead("the program's own entry").find(" : App /"), std::string::npos);
}

// Counted on the plexer's thread as it shuts down.
std::atomic<int> g_shutdownCalls{0};
// Stays -1 until RegisterProbe stores the registration's answer, so the wait below can tell "not
// yet" from a result.
std::atomic<int> g_garbageRegistered{-1};

// Reaches RegisterProbe as CreateMainInstance's outer pointer; plexer is filled in after creation
// and before StartMain, when the callback reads it.
struct GarbageProbe {
    const ApiModuleExports* api;
    void* plexer;
};

// The plexer-started callback: registers a function for the plexer's shutdown, on its thread.
int RegisterProbe(void* outer, int32_t, int32_t)
{
    const auto* probe = static_cast<GarbageProbe*>(outer);
    // The lambda captures nothing, so it converts to a plain function pointer; each call adds one
    // to g_shutdownCalls.
    g_garbageRegistered = probe->api->MevRegGarbageToPlexer(probe->plexer, 1, nullptr, [](void*) { ++g_shutdownCalls; });
    return 1;
}

TEST(NetModuleLoading, UnloadingClosesAnInstanceLeftOpenAndAFreshLoadCountsAnew)
{
    g_shutdownCalls = 0;
    g_garbageRegistered = -1;
    const ApiModuleExports& api = NetModule();
    GarbageProbe probe{&api, nullptr};
    // probe lives on this stack and is read on the plexer's thread, so it must outlive the plexer.
    void* inst = api.CreateMainInstance(&probe, nullptr, nullptr, nullptr, &RegisterProbe);
    void* proxy = api.MainInstGetProxyInst(inst);
    probe.plexer = api.Proxy_AddOneProxyInst(proxy, 1, 1);
    ASSERT_NE(probe.plexer, nullptr);
    ASSERT_EQ(api.Proxy_StartMain(proxy), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms for up to ten seconds.
    while (g_garbageRegistered < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(g_garbageRegistered, 1);

    // No close call comes before this, so the one shutdown call counted must happen during the
    // unload itself.
    UnbindModule();
    EXPECT_EQ(g_shutdownCalls, 1) << "the plexer stopped before the module's code went away";

    // The program's counter is read before and after the module's reads, so the check after them
    // shows the module does not advance it.
    const std::int32_t programSerial = ApiGetOneSerialInt();
    EXPECT_EQ(NetModule().ApiGetOneSerialInt(), 2) << "a fresh module's own counter";
    EXPECT_EQ(NetModule().ApiGetOneSerialInt(), 3);
    EXPECT_EQ(NetModule().ApiGetOneSerial(), 1234);
    EXPECT_EQ(ApiGetOneSerialInt(), programSerial + 1) << "the program's counter goes its own way";
}

}  // namespace
