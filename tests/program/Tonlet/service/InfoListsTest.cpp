/*
 * Checks how one line of a service info list becomes a record for a given list kind, and that the
 * startup skin check drops stored skin entries whose installed pack is older than the service's or
 * has no version. The first test runs a table of lines through InfoLists::ParseLine. The fixture
 * of the second writes Skin.txt files under the program folder and serves a skin list over the
 * fake HTTP client. It then runs the app's startup with the main window stubbed out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/settings/CUserSettings.h"
#include "tests/program/Tonlet/AppFixture.h"
#include "tests/support/TempDir.h"

namespace {

TEST(InfoLists, ReadsTheRecordsOfItsOwnKindOnly)
{
    using Kind = InfoLists::Kind;
    // taken says whether ParseLine returns a record; record is compared only when it does.
    struct Case {
        Kind kind;
        std::string line;
        bool taken;
        InfoRecord record;
    };
    // Empty fields between separators are skipped and a trailing CR LF is dropped, so
    // "SKIN2;;1.0;;Red;;u;;5" gives five fields. A line with only id and version leaves the rest
    // empty. The same six-field line is refused as a skin but read as a library, whose sixth field
    // becomes the number 3 with State::AsRead. _common_ is taken for Skins but not for TabSkins.
    const Case cases[] = {
        {Kind::Skins, "skin1;1.2;Blue;http://h/skin1.zip;1000", true, {"skin1", "1.2", "Blue", "http://h/skin1.zip", "1000"}},
        {Kind::Skins, "SKIN2;;1.0;;Red;;u;;5\r\n", true, {"SKIN2", "1.0", "Red", "u", "5"}},
        {Kind::Skins, "_common_;2.0;Common;u;9", true, {"_common_", "2.0", "Common", "u", "9"}},
        {Kind::Skins, "emoticon;1.0", true, {"emoticon", "1.0", "", "", ""}},
        {Kind::Skins, "// skin1;9.9", false, {}},
        {Kind::Skins, "", false, {}},
        {Kind::Skins, "dll1;1.0;Net;u;5;3", false, {}},
        {Kind::TabSkins, "_common_;2.0", false, {}},
        {Kind::Libraries, "dll1;1.0;Net;u;5;3", true, {"dll1", "1.0", "Net", "u", "5", 3, InfoRecord::State::AsRead}},
    };
    for (const Case& c : cases) {
        const auto record = InfoLists::ParseLine(c.kind, c.line);
        ASSERT_EQ(record.has_value(), c.taken) << c.line;
        if (record) {
            EXPECT_EQ(*record, c.record) << c.line;
        }
    }
}

class SkinCheckTest : public ::testing::Test {
protected:
    SkinCheckTest()
    {
        // Globals are reset here and again in the destructor so no state passes between tests.
        ResetGlobals();
        WritePack("skin1", "Version=1.0\r\n");
        WritePack("skin2", "Version=2.0\r\n");
        WritePack("skin3", "Name=broken\r\n");
        platform::FakeHttpClient::Answer list;
        list.body = "skin1;1.1;a;u1;1\r\nskin2;2.0;b;u2;2\r\nskin3;1.0;c;u3;3\r\nskin4;1.0;d;u4;4\r\n";
        // Of the four listed packs, skin1 is newer on the service (1.1) than installed (1.0) and
        // skin2 matches. skin3's Skin.txt has no Version line, and skin4 is not installed at all.
        platform.http.SetAnswer(g_descriptor.Get("skininfourl"), list);
    }
    ~SkinCheckTest() override { ResetGlobals(); }

    void WritePack(const std::string& id, const std::string& text)
    {
        const std::string folder = platform.folders.ProgramDir() + "/skin2/" + id;
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/Skin.txt", std::ios::binary) << text;
    }

    // Declared before platform, so the folder exists when platform is built from its path.
    obk::test::TempDir root;
    platform::HeadlessPlatform platform{root.Path()};
};

TEST_F(SkinCheckTest, PacksMissingOrOlderThanTheServicesAreForgottenFromTheStoredList)
{
    struct NoWindow : CTonletApp {
        using CTonletApp::CTonletApp;
        // Doing nothing here lets InitInstance return MainWindowEnded without opening a window.
        void RunMainWindow() override {}
    } app(platform.Get());
    InstallNetModule(platform.modules, platform.folders.ProgramDir());
    app.ConstructStatics();
    g_settings.SetStores(&platform.profile, &platform.secrets);
    platform.profile.WriteString("2.0", "SkinUpdate", "20260101000000");
    platform.profile.WriteString("2.0\\skin", "skin1", "skin1;1.0;a;u1;1;0");
    platform.profile.WriteString("2.0\\skin", "skin2", "skin2;2.0;b;u2;2;0");
    platform.profile.WriteString("2.0\\skin", "skin3", "skin3;0.9;c;u3;3;0");
    ASSERT_EQ(app.InitInstance({}), CTonletApp::StartupEnd::MainWindowEnded);

    EXPECT_EQ(g_settings.m_skinUpdate, "0");
    ASSERT_TRUE(g_settings.m_skinList.has_value());
    // Only skin2 survives: skin1's stored 1.0 is older than the listed 1.1, and skin3's pack has
    // no version. skin4 was never stored and is not added.
    std::vector<std::string> kept;
    for (const InfoRecord& record : *g_settings.m_skinList) {
        kept.push_back(record.id);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"skin2"})) << "older (skin1), without a version (skin3)";
    app.ExitInstance();
}

}  // namespace
