/*
 * Tests ReadInstalledSkinVersion on folders under skin2 in a temporary program folder. The version
 * is read from skin.txt whatever the case of the folder and file names. An empty Version=, a
 * missing file, folder or id, or an id that climbs out through .. gives no version, even when the
 * folder it reaches has one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program/Tonlet/app/Tonlet.h"
#include "tests/support/TempDir.h"

namespace {

TEST(InstalledSkins, VersionComesFromTheDescriptionFileWhateverTheCaseOfItsFolderAndName)
{
    obk::test::TempDir program;
    const std::string skins = program.Path() + "/skin2";
    const auto write = [&skins](const std::string& id, const std::string& file, const std::string& text) {
        std::filesystem::create_directories(skins + "/" + id);
        std::ofstream(skins + "/" + id + "/" + file, std::ios::binary) << text;
    };
    write("skin1", "Skin.txt", "Name=one\r\nVersion=1.2\r\n");
    write("skin2", "skin.txt", "Version=\r\n");
    write("skin3", "other.txt", "Version=9\r\n");
    write("x", "skin.txt", "Version=1\r\n");
    write("Skin5", "SKIN.TXT", "Version=2.0\r\n");

    struct Case {
        std::string id;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"skin1", "1.2"}, {"skin2", std::nullopt}, {"skin3", std::nullopt}, {"skin9", std::nullopt},
        {"../skin2/../x", std::nullopt}, {"", std::nullopt}, {"skin5", "2.0"}, {"SKIN1", "1.2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadInstalledSkinVersion(program.Path(), c.id), c.version) << c.id;
    }
}

}  // namespace
