/*
 * Tests CApiSetupFile, which loads a key=value text file into an ordered list of entries and
 * answers lookups from it. Each test works in a fresh temporary folder: Write puts text on disk,
 * ReloadFile parses it, and Entries reads the parsed state back out of Trace. The tests cover line
 * rules, the kMaxFileBytes read limit and key matching. They also cover the integer and string
 * getters, the GetMany list encoding decoded by the library's list reader, raw file reads and
 * writes, and null arguments. Last come the lock that the NoLock getters rely on and threads that
 * switch files while others read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Lib/util/Util.h"
#include "tests/Lib/util/AssertCapture.h"

namespace {

class SetupFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's with a unique name and creates the folder, so tests never share
        // files; if it fails, the ASSERT stops SetUp.
        char pattern[] = "/tmp/velomira-setup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_path = m_dir + "/setup.txt";
        m_file.SetFileName(m_path.c_str());
    }
    // remove_all also removes folders a test created, such as the one made in place of setup.txt.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    void Write(const std::string& text, const std::string& name = "setup.txt")
    {
        // Truncating replaces the whole file on each Write; binary mode keeps \r and NUL bytes
        // exactly as given.
        std::ofstream(m_dir + "/" + name, std::ios::binary | std::ios::trunc) << text;
    }
    std::string Read()
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Load(const std::string& text)
    {
        Write(text);
        // ReloadFile answers 1 only when the file was read, so the asserted entries come from the
        // text just written.
        ASSERT_EQ(m_file.ReloadFile(), 1);
    }

    // The entries in file order as "[key|value]", taken from the file's trace.
    std::string Entries()
    {
        CApiString trace;
        m_file.Trace(&trace);
        const std::string all(trace.View());
        const std::string keyTag = "m_strKey = ";
        const std::string valueTag = " m_strValue = ";
        std::string text;
        // Walks the trace one CRLF-ended line at a time and skips lines without the key tag, such
        // as the file name and index lines; "m_strKey = a m_strValue = 1" becomes "[a|1]".
        for (size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string line = all.substr(start, end - start);
            const size_t value = line.find(valueTag);
            if (line.starts_with(keyTag) && value != std::string::npos) {
                text += "[" + line.substr(keyTag.size(), value - keyTag.size()) + "|" +
                        line.substr(value + valueTag.size()) + "]";
            }
        }
        return text;
    }

    std::string m_dir;
    std::string m_path;
    CApiSetupFile m_file;
};

// A list that GetMany wrote, read back with the library's list reader.
std::vector<std::string> DecodeList(const char* pData, int nLength)
{
    CApiSerial serial;
    serial.SetBuffer(pData, nLength);
    CApiStringArray list;
    // Passing false makes Serialize read the list out of the serial.
    list.Serialize(false, serial);
    EXPECT_FALSE(serial.IsError());
    // Nothing left over proves that GetMany's reported length covers exactly the list.
    EXPECT_EQ(serial.GetLeft(), 0);
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetSize(); ++i) {
        texts.emplace_back(list[i]->View());
    }
    return texts;
}

TEST_F(SetupFileTest, TurnsEachLineIntoAnEntry)
{
    struct Case {
        std::string text;
        std::string entries;
    };
    // A line trimmed to two characters or fewer is dropped. A leading '=' stays in the key, a line
    // splits at its first '=', and only lines starting with // are skipped. Whitespace, including
    // \r, \v and \f, is trimmed from key and value, a line without '=' is a key with an empty
    // value, the last line counts without a newline, and keys differing only in case are all kept.
    const Case cases[] = {
        {"a=b", "[a|b]"},
        {"ab\n=b\nx=\n  \t\n\n", ""},  // two characters or fewer, blanks not counted
        {"  =abc  \n= \t x\n", "[=abc|][= \t x|]"},
        {"key=v=w\na==b\n", "[key|v=w][a|=b]"},
        {"// note=1\n//x\n/x=1\nk = v // kept\n", "[/x|1][k|v // kept]"},
        {"Name = skin one \r\nPort=8080\r\n", "[Name|skin one][Port|8080]"},
        {"\t spaced key \t=\t spaced value\t\v\f\n", "[spaced key|spaced value]"},
        {"keyonly\nx =\nlast line", "[keyonly|][x|][last line|]"},
        {"Port=1\nPORT=2\nport=3", "[Port|1][PORT|2][port|3]"},
    };
    for (const auto& c : cases) {
        // Every case reloads the same file name, so its entries replace those of the previous
        // case.
        Load(c.text);
        EXPECT_EQ(Entries(), c.entries) << c.text;
    }
}

TEST_F(SetupFileTest, AFileThatCannotBeUsedLeavesTheEntriesAsTheyWere)
{
    Load("kept=1\n");
    // kMaxFileBytes letters with a NUL in the final place, so the NUL is the last byte read and
    // the text after it lies beyond the limit.
    std::string nulInside(CApiSetupFile::kMaxFileBytes, 'a');
    nulInside[CApiSetupFile::kMaxFileBytes - 1] = '\0';
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"missing", [&] { std::filesystem::remove(m_path); }},
        {"empty", [&] { Write(""); }},
        {"NUL first", [&] { Write(std::string("a=2\0\n", 5)); }},
        {"NUL on the last byte read", [&] { Write(nulInside + "more=3\n"); }},
        {"a folder", [&] {
             std::filesystem::remove(m_path);
             std::filesystem::create_directory(m_path);
         }},
    };
    for (const auto& c : cases) {
        c.prepare();
        // Each unusable file answers 0 and keeps the entry from the first Load.
        EXPECT_EQ(m_file.ReloadFile(), 0) << c.what;
        EXPECT_EQ(Entries(), "[kept|1]") << c.what;
        // remove_all clears whatever file or folder the case left, so the next case starts from
        // nothing.
        std::filesystem::remove_all(m_path);
    }
    // A readable file of blank lines succeeds and empties the entries, unlike a failed read.
    Load("\n\r\n");
    EXPECT_EQ(Entries(), "") << "a file of blank lines is read and holds no entries";
}

TEST_F(SetupFileTest, ReadsOnlyTheHeadOfALargeFile)
{
    std::string text;
    // Adds filler lines until the text reaches kMaxFileBytes - 9 bytes; the first line is
    // "filler=0".
    while (text.size() < CApiSetupFile::kMaxFileBytes - 9) {
        text += "filler=" + std::to_string(text.size()) + "\n";
    }
    text.resize(CApiSetupFile::kMaxFileBytes - 9);
    // The newline lands at kMaxFileBytes - 9, so "cut=" and "abcd" fill the last 8 bytes of the
    // head. "ef", "after=1" and the NUL lie beyond the head, so they are never read and the NUL
    // does not reject the file.
    text += "\ncut=abcdef\nafter=1\n";
    text += std::string("\0nul=1\n", 7);
    text.resize(20000, '#');
    Load(text);
    char value[32] = {};
    EXPECT_EQ(m_file.GetStringVal("cut", value, sizeof value), 1);
    EXPECT_STREQ(value, "abcd") << "the line ends where the head does";
    std::int32_t number = -1;
    EXPECT_EQ(m_file.GetIntVal("after", &number), 0);
    // Many lines share the key filler, and the first one in file order answers, giving 0.
    EXPECT_EQ(m_file.GetIntVal("filler", &number), 1);
    EXPECT_EQ(number, 0);
}

TEST_F(SetupFileTest, FindsKeysWithoutRegardToTheCaseOfAsciiLettersOnly)
{
    const std::string hangulUpper("\x81\x41", 2);  // a double-byte character whose trail byte is 'A'
    const std::string hangulLower("\x81\x61", 2);  // another character, trail byte 'a'
    Load("ServerName=one\nLatin\xC0=latin\n" + hangulUpper + "key=korean\n");
    struct Case {
        std::string key;
        int found;
    };
    // Lookup trims the key, including \r, and folds ASCII letters only, so "LATIN" matches while
    // 0xC0 and 0xE0 stay distinct. The double-byte character's trail byte 'A' is not folded to
    // 'a', though the "KEY" after it is, and an inner space stays part of the key.
    const Case cases[] = {
        {"servername", 1},
        {"SERVERNAME", 1},
        {" \tServerName\r ", 1},
        {"LATIN\xC0", 1},
        {"latin\xE0", 0},  // 0xC0 and 0xE0 are a letter pair in Latin-1, not in ASCII
        {hangulUpper + "KEY", 1},
        {hangulLower + "key", 0},
        {"Server Name", 0},
    };
    for (const auto& c : cases) {
        char value[16] = {};
        EXPECT_EQ(m_file.GetStringVal(c.key.c_str(), value, sizeof value), c.found) << c.key;
    }
}

TEST_F(SetupFileTest, ReadsIntegersAsLeadingDecimalNumbers)
{
    // "bare" has no '=', so its value is empty, and the two out-of-range numbers exceed int32.
    Load("plain=42\nnegative=-17\nplus=+5\ntail=12abc\nword=abc\nhex=0x1F\nspaced=- 5\nbare\n"
         "huge=99999999999\ntiny=-99999999999\n");
    struct Case {
        const char* key;
        std::int32_t value;
    };
    // A value parses as an optional sign and leading digits, stopping at the first non-digit. No
    // digits, as after "0x" or "- ", or an empty value, gives 0, and out-of-range values clamp to
    // INT_MAX or INT_MIN.
    const Case cases[] = {
        {"plain", 42}, {"negative", -17}, {"plus", 5}, {"tail", 12}, {"word", 0}, {"hex", 0}, {"spaced", 0},
        {"bare", 0}, {"huge", INT_MAX}, {"tiny", INT_MIN},
    };
    for (const auto& c : cases) {
        std::int32_t locked = 99;
        std::int32_t unlocked = 99;
        // Both getters answer 1 for every existing key, even without digits, so 1 means found, not
        // parsed.
        EXPECT_EQ(m_file.GetIntVal(c.key, &locked), 1) << c.key;
        EXPECT_EQ(m_file.GetIntNoLock(c.key, &unlocked), 1) << c.key;
        EXPECT_EQ(locked, c.value) << c.key;
        EXPECT_EQ(unlocked, c.value) << c.key;
    }
    std::int32_t missing = 99;
    // A missing key answers 0 and still writes 0 to the output.
    EXPECT_EQ(m_file.GetIntVal("absent", &missing), 0);
    EXPECT_EQ(missing, 0);
    missing = 99;
    EXPECT_EQ(m_file.GetIntNoLock("absent", &missing), 0);
    EXPECT_EQ(missing, 0);
}

TEST_F(SetupFileTest, StringGettersCopyOnlyWhatIsShorterThanTheBuffer)
{
    Load("name=abcd\nempty=\n");
    struct Case {
        const char* key;
        int size;
        int locked;    // GetStringVal: 1 whenever the key exists
        int unlocked;  // GetStringNoLock: 1 whenever the text (empty for a missing key) was copied
        const char* copied;
    };
    // "abcd" needs 5 bytes with its NUL. With 4, GetStringVal still answers 1 because the key
    // exists but writes nothing, while GetStringNoLock answers 0. For a missing key,
    // GetStringNoLock copies "" when there is room and answers 1.
    const Case cases[] = {
        {"name", 5, 1, 1, "abcd"},  {"name", 4, 1, 0, nullptr}, {"name", 0, 1, 0, nullptr},
        {"empty", 1, 1, 1, ""},     {"empty", 0, 1, 0, nullptr}, {"absent", 5, 0, 1, ""},
        {"absent", 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        for (const bool locked : {true, false}) {
            char buffer[8];
            // Filling with '#' lets the loop below prove that nothing past the copied terminator
            // was touched.
            std::memset(buffer, '#', sizeof buffer);
            const int result = locked ? m_file.GetStringVal(c.key, buffer, c.size)
                                      : m_file.GetStringNoLock(c.key, buffer, c.size);
            const std::string where = std::string(c.key) + " in " + std::to_string(c.size) +
                                      (locked ? " locked" : " unlocked");
            EXPECT_EQ(result, locked ? c.locked : c.unlocked) << where;
            // A missing key copies nothing for the locked getter, whatever the size.
            const char* copied = locked && c.locked == 0 ? nullptr : c.copied;
            // The count of bytes written includes the NUL; a refused copy writes not even a
            // terminator.
            const size_t written = copied != nullptr ? std::strlen(copied) + 1 : 0;
            if (copied != nullptr) {
                EXPECT_STREQ(buffer, copied) << where;
            }
            for (size_t i = written; i < sizeof buffer; ++i) {
                EXPECT_EQ(buffer[i], '#') << where << " byte " << i;
            }
        }
    }
}

TEST_F(SetupFileTest, GetManyListsTheNumberedKeysOfAPrefix)
{
    Load("PCount=2\nP1=first\n");
    char out[64];
    std::int32_t length = sizeof out;
    ASSERT_EQ(m_file.GetMany("P", out, &length), 1);
    // A 4-byte count of 2, high byte first, then "first" with its NUL, then a single NUL for the
    // missing P2: 11 bytes.
    const char expected[] = {0, 0, 0, 2, 'f', 'i', 'r', 's', 't', 0, 0};
    // length goes in as the buffer's capacity and comes back as the number of bytes written.
    ASSERT_EQ(length, static_cast<std::int32_t>(sizeof expected));
    EXPECT_EQ(std::memcmp(out, expected, sizeof expected), 0) << "a missing key is an empty text";

    struct Case {
        const char* text;
        const char* prefix;
        std::vector<std::string> list;
    };
    // Prefixes are trimmed and matched without regard to case, and the count key is prefix plus
    // "Count". Only prefix 1 to N are listed, the first duplicate wins, and "P01", "P+1", "P 1"
    // and "P1x" are not P1. An empty prefix uses "Count", and a missing or negative count gives an
    // empty list.
    const Case cases[] = {
        {"srvcount = 3\nSRV2 = b\nsrv1=a\nSrv3=c\nsrv1=second\n", "Srv", {"a", "b", "c"}},
        {"  PCount=2\nP2=two\nP1=one\nP3=three\n", " \tP", {"one", "two"}},
        {"PCount=2\nP01=zero-one\nP+1=plus\nP 1=space\nP1x=tail\nP2=two\n", "P", {"", "two"}},
        {"Count=2\n1=one\n2=two\n", "", {"one", "two"}},
        {"P1=one\n", "P", {}},
        {"PCount=-4\nP1=one\n", "P", {}},
        {"PCount=1\nP11=eleven\nP1Count=2\n", "P1", {"eleven", ""}},
    };
    for (const auto& c : cases) {
        Load(c.text);
        char list[256];
        std::int32_t size = sizeof list;
        // GetMany answers 1 even when the list it writes is empty.
        ASSERT_EQ(m_file.GetMany(c.prefix, list, &size), 1) << c.text;
        EXPECT_EQ(DecodeList(list, size), c.list) << c.text;
    }
}

TEST_F(SetupFileTest, GetManyFillsTheBufferOnlyWhenTheListFits)
{
    Load("PCount=2\nP1=abc\nP2=de\n");
    // A 4-byte count, "abc" plus NUL, and "de" plus NUL.
    const std::int32_t size = 4 + 4 + 3;
    char out[32];
    std::memset(out, '#', sizeof out);
    std::int32_t length = size - 1;
    // One byte short: the call answers 0, keeps length and writes nothing.
    EXPECT_EQ(m_file.GetMany("P", out, &length), 0);
    EXPECT_EQ(length, size - 1);
    EXPECT_EQ(out[0], '#');
    length = size;
    ASSERT_EQ(m_file.GetMany("P", out, &length), 1);
    EXPECT_EQ(length, size);
    EXPECT_EQ(DecodeList(out, length), (std::vector<std::string>{"abc", "de"}));
    // The byte right after the list stays untouched.
    EXPECT_EQ(out[size], '#');
}

TEST_F(SetupFileTest, GetManyWithAHugeCountAnswersWithoutBuildingTheList)
{
    Load("PCount=2147483647\nP1=one\n");
    char out[1024];
    std::memset(out, '#', sizeof out);
    std::int32_t length = sizeof out;
    // A count of INT_MAX needs at least 4 + INT_MAX bytes, one NUL per value, far more than 1024,
    // and the call answers 0 without building the list.
    EXPECT_EQ(m_file.GetMany("P", out, &length), 0);
    EXPECT_EQ(length, static_cast<std::int32_t>(sizeof out));
    // Even a caller that claims the largest buffer gets no list: it cannot fit any int32 length.
    length = INT_MAX;
    EXPECT_EQ(m_file.GetMany("P", out, &length), 0);
    EXPECT_EQ(out[0], '#');

    // A long list the buffer does hold comes out whole, its few values at their places.
    const int count = 200000;
    Load("PCount=" + std::to_string(count) + "\nP" + std::to_string(count) + "=last\nP1=first\n");
    // A 4-byte count, one NUL for each of the 200000 values, and the 5 letters of "first" and 4 of
    // "last": exactly the list's size.
    std::vector<char> big(static_cast<size_t>(4 + count + 5 + 4));
    length = static_cast<std::int32_t>(big.size());
    ASSERT_EQ(m_file.GetMany("P", big.data(), &length), 1);
    const auto list = DecodeList(big.data(), length);
    ASSERT_EQ(list.size(), static_cast<size_t>(count));
    EXPECT_EQ(list.front(), "first");
    // P2 has no entry, so it is listed as an empty text.
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(list.back(), "last");
}

TEST_F(SetupFileTest, RawDataIsTheFileOnDiskNotTheEntries)
{
    const std::string text = "a=1\r\nb=2\r\n";
    // SaveRawData writes the text as given and does not parse it; this fixture's file was never
    // loaded, so "a" is not found.
    ASSERT_EQ(m_file.SaveRawData(text.c_str()), 1);
    EXPECT_EQ(Read(), text);
    std::int32_t value = 0;
    EXPECT_EQ(m_file.GetIntVal("a", &value), 0) << "saving does not parse";
    ASSERT_EQ(m_file.ReloadFile(), 1);
    EXPECT_EQ(Entries(), "[a|1][b|2]");

    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    std::int32_t length = static_cast<std::int32_t>(text.size());
    // 10 characters need 11 bytes with the NUL, so a capacity of 10 is refused and the buffer is
    // left alone.
    EXPECT_EQ(m_file.GetRawData(buffer, &length), 0) << "the NUL must fit too";
    EXPECT_EQ(length, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(buffer[0], '#');
    length = static_cast<std::int32_t>(text.size()) + 1;
    ASSERT_EQ(m_file.GetRawData(buffer, &length), 1);
    // The returned length counts the text without its NUL.
    EXPECT_EQ(length, static_cast<std::int32_t>(text.size()));
    EXPECT_EQ(std::string(buffer), text);

    // The file changes under the loaded entries, and GetRawData returns what is now on disk.
    Write("c=3\n");
    length = sizeof buffer;
    ASSERT_EQ(m_file.GetRawData(buffer, &length), 1);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "c=3\n");
    EXPECT_EQ(Entries(), "[a|1][b|2]") << "reading the text does not parse it";

    ASSERT_EQ(m_file.SaveRawData(""), 1);
    EXPECT_EQ(Read(), "");
    EXPECT_EQ(m_file.GetRawData(buffer, &length), 0) << "an empty file is not a text";
}

TEST_F(SetupFileTest, RawDataFollowsTheRulesOfTheFile)
{
    std::vector<char> buffer(CApiSetupFile::kMaxFileBytes + 16);
    std::int32_t length = static_cast<std::int32_t>(buffer.size());
    // 20000 bytes on disk, but only kMaxFileBytes are returned even though the buffer has room for
    // more.
    Write(std::string(20000, 'x'));
    ASSERT_EQ(m_file.GetRawData(buffer.data(), &length), 1);
    EXPECT_EQ(length, CApiSetupFile::kMaxFileBytes);

    Write(std::string("a=1\0", 4));
    length = static_cast<std::int32_t>(buffer.size());
    // A NUL in the file or a missing file makes GetRawData answer 0, as ReloadFile does.
    EXPECT_EQ(m_file.GetRawData(buffer.data(), &length), 0);
    std::filesystem::remove(m_path);
    EXPECT_EQ(m_file.GetRawData(buffer.data(), &length), 0);
}

TEST_F(SetupFileTest, SavingReportsBytesThatNeverReachedTheFile)
{
    // /dev/full opens but rejects writes for lack of space.
    m_file.SetFileName("/dev/full");
    EXPECT_EQ(m_file.SaveRawData("a=1\n"), 0) << "the write is only refused when the buffered text is flushed";
    // Opening fails because the folder does not exist.
    m_file.SetFileName((m_dir + "/no-such-folder/setup.txt").c_str());
    EXPECT_EQ(m_file.SaveRawData("a=1\n"), 0);
}

TEST_F(SetupFileTest, TheNameIsTrimmedAndDeleteAllForgetsItWithTheEntries)
{
    Write("a=1\n", "other.txt");
    // Spaces, the tab and the CRLF around the name are trimmed, as the traced name shows.
    m_file.SetFileName((" \t" + m_dir + "/other.txt\r\n").c_str());
    ASSERT_EQ(m_file.ReloadFile(), 1);
    CApiString trace;
    m_file.Trace(&trace);
    // Trace shows the file name, an index, then one key/value line per entry, each ended by CRLF,
    // the format Entries parses.
    EXPECT_EQ(std::string(trace.View()),
              "m_strFileName = " + m_dir + "/other.txt\r\nIndex = 0\r\nm_strKey = a m_strValue = 1\r\n");

    // DeleteAll drops the entries and the file name, so later reads and saves have no file.
    m_file.DeleteAll();
    std::int32_t value = 0;
    EXPECT_EQ(m_file.GetIntVal("a", &value), 0);
    EXPECT_EQ(m_file.ReloadFile(), 0) << "there is no file to read";
    EXPECT_EQ(m_file.SaveRawData("a=1\n"), 0);
}

TEST_F(SetupFileTest, ABadArgumentIsReportedAndAnswersZero)
{
    Load("a=1\n");
    AssertCapture asserts;
    char buffer[8];
    std::int32_t length = sizeof buffer;
    // Each of the eight calls below raises one assertion. The seven getters and savers answer 0,
    // and SetFileName keeps the previous name.
    EXPECT_EQ(m_file.GetIntVal(nullptr, &length), 0);
    EXPECT_EQ(m_file.GetIntVal("a", nullptr), 0);
    EXPECT_EQ(m_file.GetStringVal("a", nullptr, 8), 0);
    EXPECT_EQ(m_file.GetStringNoLock(nullptr, buffer, sizeof buffer), 0);
    EXPECT_EQ(m_file.GetMany("P", buffer, nullptr), 0);
    EXPECT_EQ(m_file.GetRawData(nullptr, &length), 0);
    EXPECT_EQ(m_file.SaveRawData(nullptr), 0);
    m_file.SetFileName(nullptr);
    EXPECT_EQ(m_file.ReloadFile(), 1) << "the name stays";
    EXPECT_EQ(asserts.conditions.size(), 8u);
}

TEST_F(SetupFileTest, TheLockMayBeTakenAgainByItsHolder)
{
    Load("a=1\n");
    // GetIntVal and ReloadFile take the lock themselves, so the lock must allow its holder to take
    // it again; otherwise this test would hang instead of failing.
    m_file.Lock();
    std::int32_t value = 0;
    EXPECT_EQ(m_file.GetIntVal("a", &value), 1);
    EXPECT_EQ(m_file.ReloadFile(), 1);
    m_file.UnLock();
}

// Two files whose every value is the same number, so a reader that mixes them sees two numbers.
class SetupFileThreadsTest : public SetupFileTest {
protected:
    void SetUp() override
    {
        SetupFileTest::SetUp();
        // Both files are the same length and use one number for every value.
        Write("x=1\ny=1\nLCount=2\nL1=1\nL2=1\n", "one.txt");
        Write("x=2\ny=2\nLCount=2\nL1=2\nL2=2\n", "two.txt");
        m_one = m_dir + "/one.txt";
        m_two = m_dir + "/two.txt";
    }

    // Switches between the two files and nothing, the way a client that reconfigures does.
    std::thread Switcher(int rounds)
    {
        // Every third round DeleteAll drops the entries and the name, so readers also meet an
        // empty state and failed raw reads.
        return std::thread([this, rounds] {
            for (int i = 0; i < rounds; ++i) {
                m_file.SetFileName(m_one.c_str());
                m_file.ReloadFile();
                m_file.SetFileName(m_two.c_str());
                m_file.ReloadFile();
                if (i % 3 == 0) {
                    m_file.DeleteAll();
                }
            }
        });
    }

    std::string m_one;
    std::string m_two;
};

TEST_F(SetupFileThreadsTest, ANoLockSeriesBetweenLockAndUnLockSeesOneFile)
{
    std::atomic<int> mixed{0};
    auto reader = [&] {
        for (int i = 0; i < 3000; ++i) {
            // Holding the lock across the three NoLock calls keeps the switcher out, so all three
            // see one state.
            m_file.Lock();
            std::int32_t x = -1;
            std::int32_t y = -1;
            char l1[8] = "?";
            m_file.GetIntNoLock("x", &x);
            m_file.GetIntNoLock("y", &y);
            m_file.GetStringNoLock("L1", l1, sizeof l1);
            m_file.UnLock();
            // In the empty state x reads 0 and GetStringNoLock copies "" for the missing L1, so
            // that state also counts as consistent.
            const std::string expected = x == 0 ? "" : std::to_string(x);
            if (x != y || l1 != expected) {
                ++mixed;
            }
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    std::thread switcher = Switcher(1500);
    first.join();
    second.join();
    switcher.join();
    EXPECT_EQ(mixed.load(), 0);
}

TEST_F(SetupFileThreadsTest, NamingAndClearingWhileOthersReadStaysConsistent)
{
    std::atomic<int> bad{0};
    auto reader = [&] {
        for (int i = 0; i < 2000; ++i) {
            char out[64];
            std::int32_t length = sizeof out;
            // GetMany takes the lock itself, so a list comes from one file or is empty.
            if (m_file.GetMany("L", out, &length) == 1) {
                const auto list = DecodeList(out, length);
                if (!(list.empty() || list == std::vector<std::string>{"1", "1"} ||
                      list == std::vector<std::string>{"2", "2"})) {
                    ++bad;
                }
            }
            char raw[64];
            length = sizeof raw;
            // Each file is 4 + 4 + 9 + 5 + 5 = 27 bytes, so a successful raw read must return a
            // whole file; a read with no name answers 0 and is not counted.
            if (m_file.GetRawData(raw, &length) == 1 && length != 27) {
                ++bad;
            }
            char value[8] = "#";
            if (m_file.GetStringVal("x", value, sizeof value) == 1 && std::strcmp(value, "1") != 0 &&
                std::strcmp(value, "2") != 0) {
                ++bad;
            }
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    std::thread switcher = Switcher(1000);
    first.join();
    second.join();
    switcher.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
