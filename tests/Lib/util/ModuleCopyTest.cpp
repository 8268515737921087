#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Lib/util/Util.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The program and the network module each compile the utilities; the module's copy must keep its own log role
// and counters instead of binding to the program's.
TEST(ModuleCopy, ALoadedLibraryKeepsItsOwnLogRoleAndCounters)
{
    char pattern[] = "/tmp/velomira-modulecopy-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ApiSetErrorLogPath(dir + "/program.txt");
    ApiGetOneSerialInt();
    ApiGetOneSerialInt();

    void* module = dlopen(MODULE_COPY_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Probe = int (*)(const char*);
    auto probe = reinterpret_cast<Probe>(dlsym(module, "ProbeModuleCopy"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(dlsym(module, "g_ApiAssert"), nullptr) << "nothing but the probe is visible";
    EXPECT_EQ(probe((dir + "/module.txt").c_str()), 2) << "the module's counter starts afresh";

    g_ApiAssert("program.cpp", 2, "program");
    EXPECT_NE(ReadFile(dir + "/module.txt").find(" : Module /"), std::string::npos);
    EXPECT_NE(ReadFile(dir + "/program.txt").find(" : App /"), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "/program.txt").find("probe"), std::string::npos);
    dlclose(module);
    std::filesystem::remove_all(dir);
}

}  // namespace
