/*
 * Checks CPropertyFile. Parse splits text into key/value entries at CRLF line ends. A fixture
 * gives each test its own temporary folder and a skin.txt path, so Load, GetValue, SetValue,
 * SetInt, GetInt and Save can be followed through real files. These tests pin the 32768-byte read
 * limit, the "key = value" layout Save writes, and Save replacing the file without leaving a work
 * file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Lib/util/Util.h"

namespace {

using Entries = std::vector<CPropertyFile::Entry>;

// Flattens entries into "[key|value]" pieces so a whole parse is compared as one string.
std::string Describe(const Entries& entries)
{
    std::string text;
    for (const auto& e : entries) {
        text += "[" + e.key + "|" + e.value + "]";
    }
    return text;
}

TEST(CPropertyFile, ParsesLinesAsTheFileFormatSays)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // Keys and values are trimmed, and a line splits at its first '=' only. A line without '='
    // gives an empty value. A key of exactly "//" is kept, while other lines starting with "//"
    // are dropped. Blank lines and a lone "=" give nothing, a last line without CRLF still counts,
    // and a NUL ends the text.
    const Case cases[] = {
        {"Version=1.2\r\nName = skin one \r\n", "[Version|1.2][Name|skin one]"},
        {"a=1\nb=2\n", "[a|1b=2]"},  // line feeds alone do not end an entry
        {"k=v=w\r\n", "[k|v=w]"},
        {"=value\r\nkeyonly\r\n", "[|value][keyonly|]"},
        {"//=kept\r\n//x=dropped\r\n///\r\n", "[//|kept]"},
        {"  \r\n\r\n=\r\n", ""},
        {"last=no line end", "[last|no line end]"},
        {std::string("a=1\r\n\0b=2\r\n", 12), "[a|1]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(CPropertyFile::Parse(c.text)), c.expected) << c.text;
    }
}

// SetUp points m_file at skin.txt in a fresh folder before any test runs; Write and Read use
// binary streams so the CRLF bytes reach the file unchanged.
class PropertyFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velomira-property-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_file.SetFileName(m_dir + "/skin.txt");
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void Write(const std::string& text) { std::ofstream(m_dir + "/skin.txt", std::ios::binary) << text; }
    std::string Read()
    {
        std::ifstream in(m_dir + "/skin.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_dir;
    CPropertyFile m_file;
};

TEST_F(PropertyFileOnDisk, RoundTripsKoreanValuesAndFindsKeysWithoutCase)
{
    // The Korean text is turned into CP949 bytes so the value goes through the file as those raw
    // bytes.
    const std::string korean = util::Cp949::FromUtf8Lossy("코뿔소 기본 스킨");
    Write("Version=1.0\r\nVERSION=2.0\r\nName=" + korean + "\r\n");
    ASSERT_EQ(m_file.Load(), 1);
    std::string value;
    ASSERT_EQ(m_file.GetValue("version", value), 1);
    EXPECT_EQ(value, "1.0") << "the first entry wins";
    EXPECT_EQ(m_file.SetValue("NAME", korean + "2", 1), 1);
    EXPECT_EQ(m_file.SetInt("Count", -7), 1);
    ASSERT_EQ(m_file.Save(), 1);
    // Save writes every entry as "key = value" with CRLF, keeps the loaded order and key spelling,
    // and adds new keys such as Count at the end.
    EXPECT_EQ(Read(), "Version = 1.0\r\nVERSION = 2.0\r\nName = " + korean + "2\r\nCount = -7\r\n");

    CPropertyFile again;
    again.SetFileName(m_file.FileName());
    ASSERT_EQ(again.Load(), 1);
    int count = 0;
    EXPECT_EQ(again.GetInt("count", count), 1);
    EXPECT_EQ(count, -7);
    EXPECT_EQ(again.GetValue("missing", value), 0);
    EXPECT_EQ(value, "1.0") << "a failed lookup leaves the out value";
}

TEST_F(PropertyFileOnDisk, MissingFileLoadsNothing)
{
    // Loading a missing file returns 0 and also clears the entry set before it.
    m_file.SetValue("x", "1", 0);
    EXPECT_EQ(m_file.Load(), 0);
    EXPECT_TRUE(m_file.Entries().empty());
}

TEST_F(PropertyFileOnDisk, ReadsOnlyTheFirst32768Bytes)
{
    // "a=" (2) plus 32764 'x' plus CRLF (2) is exactly 32768 bytes, so "cut=off" lies past the
    // limit and is never read.
    Write("a=" + std::string(32766 - 2, 'x') + "\r\ncut=off\r\n");
    ASSERT_EQ(m_file.Load(), 1);
    ASSERT_EQ(m_file.Entries().size(), 1u);
    EXPECT_EQ(m_file.Entries()[0].value.size(), 32764u);
}

TEST_F(PropertyFileOnDisk, SaveReplacesTheFileWholeAndLeavesNoWorkFile)
{
    Write("old=1\r\n");
    m_file.SetValue("new", "2", 0);
    ASSERT_EQ(m_file.Save(), 1);
    EXPECT_EQ(Read(), "new = 2\r\n");
    // Only skin.txt remains, so Save left no work file behind; a folder that does not exist makes
    // Save return 0.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1);

    m_file.SetFileName(m_dir + "/missing-folder/skin.txt");
    EXPECT_EQ(m_file.Save(), 0);
}

}  // namespace
