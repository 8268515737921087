/*
 * Tests the module's setup-file exports through the function table that ModuleInstance provides.
 * Each test writes raw text to setup.txt in the test folder, reloads it, and reads keys back as
 * numbers, texts, numbered lists or the whole raw text. The fixture fetches the instance's setup
 * object once in SetUp and points it at that file, so every test starts from the same path. The
 * checks pin how each export treats a caller's out-buffer: what fits, what is refused, and that a
 * refused buffer keeps its old contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiString.h"
#include "tests/netmodule/ModuleInstance.h"
#include "tests/netmodule/NetModuleSupport.h"

namespace {

class NetModuleSetupFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // m_setup.
        ASSERT_NE(m_module.Inst(), nullptr);
        m_setup = m_module.Api().MainInstGetSetUpInfo(m_module.Inst());
        ASSERT_NE(m_setup, nullptr);
        m_path = TestFolder() + "/setup.txt";
        // The path is kept trimmed.
        Api().SetupFile_SetFileName(m_setup, ("  " + m_path + "\t").c_str());
    }

    const ApiModuleExports& Api() const { return m_module.Api(); }

    // The text is first written to the file and then parsed from it, so a test reads exactly what
    // a reload of that file gives; both exports must answer 1.
    bool Load(const char* text) { return Api().SetupFile_SaveRawData(m_setup, text) == 1 && Api().SetupFile_ReloadFile(m_setup) == 1; }

    ModuleInstance m_module;
    void* m_setup = nullptr;
    std::string m_path;
};

TEST_F(NetModuleSetupFile, ReadsNumbersAndTextsWithTheOutBufferRules)
{
    ASSERT_TRUE(Load("Port = 8080\r\nName = radio\r\n// Name = comment\r\nSpeed = fast\r\n"));
    // The file keeps the bytes as given, CRLF line ends and the commented line included.
    EXPECT_EQ(ReadWholeFile(m_path), "Port = 8080\r\nName = radio\r\n// Name = comment\r\nSpeed = fast\r\n");

    std::int32_t value = -1;
    // Key lookup ignores case: "port" finds "Port", and "NAME" below finds "Name".
    EXPECT_EQ(Api().SetupFile_GetIntVal(m_setup, "port", &value), 1);
    EXPECT_EQ(value, 8080);
    EXPECT_EQ(Api().SetupFile_GetIntVal(m_setup, "Speed", &value), 1);
    EXPECT_EQ(value, 0) << "a value that is no number reads as 0";
    EXPECT_EQ(Api().SetupFile_GetIntVal(m_setup, "Missing", &value), 0);

    char text[16];
    EXPECT_EQ(Api().SetupFile_GetStringVal(m_setup, "NAME", text, sizeof text), 1);
    EXPECT_STREQ(text, "radio");
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    // "radio" needs 6 bytes with its terminator and the buffer has 5. GetStringVal still answers 1
    // because the key exists, but it writes nothing.
    EXPECT_EQ(Api().SetupFile_GetStringVal(m_setup, "Name", small, sizeof small), 1) << "the key exists";
    EXPECT_EQ(std::string(small, sizeof small), "xxxxx");
    // For the same short buffer the NoLock getter answers 0, so the two getters report a short
    // buffer differently; neither touches the bytes.
    EXPECT_EQ(Api().SetupFile_GetStringNoLock(m_setup, "Name", small, sizeof small), 0);
    EXPECT_EQ(std::string(small, sizeof small), "xxxxx");
    // For a missing key the NoLock getter answers 1 and writes an empty text, which is the
    // opposite of GetIntVal's 0 above.
    EXPECT_EQ(Api().SetupFile_GetStringNoLock(m_setup, "Missing", text, sizeof text), 1);
    EXPECT_STREQ(text, "");

    // GetIntNoLock is called between Lock and UnLock here.
    Api().SetupFile_Lock(m_setup);
    EXPECT_EQ(Api().SetupFile_GetIntNoLock(m_setup, "Port", &value), 1);
    EXPECT_EQ(value, 8080);
    Api().SetupFile_UnLock(m_setup);

    // DeleteAll clears the entries and also the file name, so the following reload has no file to
    // read and answers 0.
    Api().SetupFile_DeleteAll(m_setup);
    EXPECT_EQ(Api().SetupFile_GetIntVal(m_setup, "Port", &value), 0);
    EXPECT_EQ(Api().SetupFile_ReloadFile(m_setup), 0) << "the path went with the entries";
}

TEST_F(NetModuleSetupFile, GivesNumberedListsAsASerializedListThatMustFit)
{
    ASSERT_TRUE(Load("HostCount = 3\r\nHost1 = a.example\r\nHost3 = c.example\r\n"));
    char out[256];
    std::int32_t length = sizeof out;
    ASSERT_EQ(Api().SetupFile_GetMany(m_setup, "Host", out, &length), 1);
    CApiSerial list;
    list.SetBuffer(out, length);
    std::int32_t count = 0;
    CApiString first;
    CApiString second;
    CApiString third;
    list.ReadInt(count).ReadString(first).ReadString(second).ReadString(third);
    EXPECT_FALSE(list.IsError());
    EXPECT_EQ(list.GetLeft(), 0);
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(first.GetData(), "a.example");
    EXPECT_STREQ(second.GetData(), "") << "a missing item is an empty text";
    EXPECT_STREQ(third.GetData(), "c.example");

    char small[8];
    std::memset(small, 'x', sizeof small);
    std::int32_t smallLength = sizeof small;
    EXPECT_EQ(Api().SetupFile_GetMany(m_setup, "Host", small, &smallLength), 0);
    EXPECT_EQ(smallLength, static_cast<std::int32_t>(sizeof small));
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, 'x'));

    // A count of two thousand million ends as soon as the list outgrows the buffer.
    ASSERT_TRUE(Load("BigCount = 2000000000\r\n"));
    std::int32_t bigLength = sizeof out;
    EXPECT_EQ(Api().SetupFile_GetMany(m_setup, "Big", out, &bigLength), 0);
}

TEST_F(NetModuleSetupFile, GivesTheRawTextOnlyIntoABufferLongerThanIt)
{
    const std::string text = "Key = value\n";
    ASSERT_TRUE(Load(text.c_str()));
    std::vector<char> buffer(text.size() + 1, 'x');
    auto length = static_cast<std::int32_t>(buffer.size());
    ASSERT_EQ(Api().SetupFile_GetRawData(m_setup, buffer.data(), &length), 1);
    EXPECT_EQ(length, static_cast<std::int32_t>(text.size()));
    EXPECT_STREQ(buffer.data(), text.c_str());

    std::vector<char> exact(text.size(), 'x');
    auto exactLength = static_cast<std::int32_t>(exact.size());
    EXPECT_EQ(Api().SetupFile_GetRawData(m_setup, exact.data(), &exactLength), 0);
    EXPECT_EQ(std::string(exact.begin(), exact.end()), std::string(text.size(), 'x'));
}

}  // namespace
