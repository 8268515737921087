/*
 * Checks the helpers that read the service's plain-text answers: key lookups, query parameters,
 * field splitting, section names, time stamps and version comparisons. Each test runs a table of
 * inputs, with the expected return flag and the expected output value. Time stamps are read in
 * Seoul time through a fixture that sets TZ for the test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "program/Tonlet/app/Tonlet.h"

namespace {

TEST(AnswerText, GetAnswerValueMatchesWholeKeysOnly)
{
    struct Case {
        std::string text;
        std::string key;
        int found;
        std::string value;
    };
    // The "tonlet." prefix and the key match without regard to case. "logintype" does not count as
    // "login", and a key without "=" or with an empty value is not found.
    const Case cases[] = {
        {"tonlet.login=ok\ntonlet.name=x\n", "login", 1, "ok"},
        {"tonlet.logintype=2\ntonlet.login=ok\n", "login", 1, "ok"},
        {"tonlet.logintype=2\n", "login", 0, ""},
        {"TONLET.Login = \tok<br>\n", "LOGIN", 1, " "},
        {"tonlet.login=\tok<br>\n", "login", 1, "ok"},
        {"tonlet.login\n", "login", 0, ""},
        {"tonlet.login=\n", "login", 0, ""},
        {"//tonlet.login=ok\n", "login", 0, ""},
        {"x\n//tonlet.login=ok\n", "login", 1, "ok"},
    };
    for (const auto& c : cases) {
        // Starting empty shows that a miss leaves the value empty.
        std::string value = "";
        EXPECT_EQ(GetAnswerValue(c.text, c.key, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(AnswerText, GetQueryParamFindsWholeNamesAndDecodesItsEscapes)
{
    struct Case {
        std::string text;
        std::string name;
        int found;
        std::string value;
    };
    // Names must match whole and in the same case: "pop_title" and "Title" do not count as
    // "title". An empty value is not found, and a value ends at a newline.
    const Case cases[] = {
        {"title=a%20b%22c&x=1", "title", 1, "a b.c"},
        {"pop_title=no&title=yes", "title", 1, "yes"},
        {"app://popup/?title=t%3Cb%3E%26", "title", 1, "t<b>&"},
        {"q=%3cx+y%25", "q", 1, "%3cx+y%25"},
        {"Title=x", "title", 0, ""},
        {"a=&b=c", "a", 0, ""},
        {"", "a", 0, ""},
        {"a=1\nb=2", "a", 1, "1"},
    };
    for (const auto& c : cases) {
        std::string value;
        EXPECT_EQ(GetQueryParam(c.text, c.name, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(AnswerText, SplitFieldsKeepsEmptyFieldsBetweenSeparators)
{
    struct Case {
        std::string line;
        int max;
        std::vector<std::string> fields;
    };
    // A leading empty field is dropped, while empty fields between or after separators are kept.
    // Fields are trimmed, max caps how many are taken, and a line with no separator yields no
    // fields.
    const Case cases[] = {
        {"a;;b", 5, {"a", "", "b"}},
        {";a;b", 5, {"a", "b"}},
        {"a;", 5, {"a", ""}},
        {"a  ; b ", 5, {"a", "b"}},
        {" ; ", 5, {"", ""}},
        {"a;b;c;d", 2, {"a", "b"}},
        {"a", 5, {}},
        {"ab", -1, {}},
        {"0900;P1;Morning;\n", 10, {"0900", "P1", "Morning", ""}},
    };
    for (const auto& c : cases) {
        // The stale entries show that every call replaces the vector's contents, even when it
        // finds no fields.
        std::vector<std::string> fields{"stale", "stale", "stale"};
        EXPECT_EQ(SplitFields(c.line, fields, c.max), static_cast<int>(c.fields.size())) << c.line;
        EXPECT_EQ(fields, c.fields) << c.line;
    }
}

TEST(AnswerText, GetSectionName)
{
    struct Case {
        std::string line;
        int found;
        std::string name;
    };
    // A section name must fill a bracketed line from its start. It is trimmed, and a "//" line is
    // not a section.
    const Case cases[] = {
        {"[LarkFM]", 1, "LarkFM"}, {"[ LarkFM ]", 1, "LarkFM"}, {"[x", 0, ""}, {"//[x]", 0, ""}, {"x[y]", 0, ""},
    };
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(GetSectionName(c.line, name), c.found) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

class LocalTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        // Keeps an unset TZ apart from an empty one, so TearDown can unset it again.
        m_saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", "Asia/Seoul", 1);
        // tzset makes the C library read the new TZ before any conversion.
        tzset();
    }
    void TearDown() override
    {
        if (m_saved) {
            setenv("TZ", m_saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> m_saved;
};

TEST_F(LocalTimeTest, StampsAndDatesAcceptOnlyRealCalendarTimes)
{
    struct Case {
        std::string text;
        int valid;
        std::time_t utc;  // the same moment in UTC seconds
    };
    // Seoul is UTC+9 without daylight saving.
    const Case stamps[] = {
        {"200803260930", 1, 1206491400},
        {"20080326093015", 1, 1206491415},
        {"2008032609301", 1, 1206491400},
        {"2008032609", 0, 0},
        {"200813260930", 0, 0},
        {"200800260930", 0, 0},
        {"200802310930", 0, 0},
        {"20080326093060", 0, 0},
        {"2008o326093015", 0, 0},
        {"189912310000", 0, 0},
    };
    for (const auto& c : stamps) {
        std::time_t time = 0;
        EXPECT_EQ(ParseStamp(c.text, time), c.valid) << c.text;
        EXPECT_EQ(time, c.utc) << c.text;
    }
    std::time_t date = 0;
    EXPECT_EQ(ParseDate("20080326", date), 1);
    // A date is midnight in Seoul, which is 15:00 UTC the day before: 1206457200, 34200 s (9.5 h)
    // before the 09:30 stamp above.
    EXPECT_EQ(date, 1206457200);
    EXPECT_EQ(ParseDate("200803260", date), 0);
    EXPECT_EQ(ParseDate("20080230", date), 0);
}

TEST(AnswerText, CompareVersionsReadsTheMinorPartAsAFraction)
{
    struct Case {
        std::string a;
        std::string b;
        int result;
    };
    // The major parts compare as numbers (10 is above 9). The minor part is read as a fraction, so
    // 2.1 is above 2.056 and 2.05 equals 2.050. The cases also show that "" equals "0" and that
    // 2.0561 equals 2.056.
    const Case cases[] = {
        {"2.1", "2.056", 1}, {"2.056", "2.1", -1}, {"2.056", "2.056", 0}, {"2.05", "2.050", 0},
        {"10.0", "9.99", 1}, {"", "0", 0},        {"3", "2.999", 1},     {"2.0561", "2.056", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
    }
}

}  // namespace
