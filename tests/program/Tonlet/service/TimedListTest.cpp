/*
 * Checks how a timed list turns a fetched text body into numbered entries and answers time queries
 * on them. Each test answers a descriptor key with a body through the fixture, builds a list on
 * that key in one of two line forms and fetches it through the session. It then compares entry
 * ids, stamps and texts, or asks which entry is due, running or occurring at a given moment. The
 * five-field form repeats one time of day across a date range and numbers from 001; the six-field
 * form carries a start and an end stamp and numbers from 000. The last tests cover the busy guard
 * on re-entrant fetches, the global lists bound to their own keys, and the tab schedule built on
 * the same line reading.
 */
#include <cstdio>
#include <optional>
#include <vector>

#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/TabMenuSchedule.h"
#include "program/Tonlet/service/TimedList.h"
#include "tests/program/Tonlet/ServiceQueriesFixture.h"

namespace {

using Form = TimedList::Form;
using Result = TimedList::FetchResult;

class TimedListTest : public ServiceQueriesFixture {
protected:
    // A list read from the balloon address.
    TimedList Read(Form form, const std::string& body)
    {
        Answer("balloonurl", body);
        TimedList list("balloonurl", form);
        // The expectation does not stop the test, so a failed fetch still returns the list and the
        // later comparisons show what it kept.
        EXPECT_EQ(list.Fetch(session.get()), Result::Fetched);
        return list;
    }

    // Collects entry ids in the order Entries holds them, so the result can be joined and compared
    // as one string.
    static std::vector<std::string> IdsOf(const TimedList& list)
    {
        std::vector<std::string> ids;
        for (const TimedList::Entry& entry : list.Entries()) {
            ids.push_back(entry.id);
        }
        return ids;
    }

    // Concatenates the line the given number of times; a count of zero or less gives an empty
    // string.
    static std::string Repeat(const std::string& line, int times)
    {
        std::string lines;
        for (int i = 0; i < times; ++i) {
            lines += line;
        }
        return lines;
    }

    // Builds expected ids in the shape Joined produces: each id zero-padded to three digits and
    // followed by a space, so Ids(1, 2) is "001 002 ", and a range whose start is above its end is
    // empty.
    static std::string Ids(int from, int to)
    {
        std::string ids;
        for (int id = from; id <= to; ++id) {
            char text[8];
            std::snprintf(text, sizeof text, "%03d ", id);
            ids += text;
        }
        return ids;
    }

    // Every id gets a trailing space, matching Ids, so a mismatch prints the whole id sequence in
    // one message.
    static std::string Joined(const std::vector<std::string>& ids)
    {
        std::string joined;
        for (const std::string& id : ids) {
            joined += id + " ";
        }
        return joined;
    }
};

TEST_F(TimedListTest, LinesBecomeNumberedEntriesOfTheirForm)
{
    const std::string daily = "20080301;20080331;0900;text;link;\n";
    const std::string timed = "20080301;0900;20080331;1800;text;link;\n";
    struct Case {
        const char* what;
        Form form;
        std::string body;
        std::string ids;
    };
    // The counting rules differ by form. In the five-field form a line with a bad date is skipped
    // yet uses up a number, so the next line becomes 002, and at most fifty lines are read, so one
    // bad line plus fifty good ones yields 002 through 050. In the six-field form a short line
    // uses no number and the cap is on entries, so a bad line plus fifty-five good ones yields 000
    // through 049. Comment and empty lines use no number.
    const Case cases[] = {
        {"five fields from 001", Form::FiveFields, daily + daily, Ids(1, 2)},
        {"a short date is skipped but counted", Form::FiveFields, "2008031;20080331;0900;t;l\n" + daily, "002 "},
        {"comments and empty lines are not counted", Form::FiveFields, "//" + daily + "\n" + daily, "001 "},
        {"fifty lines are taken", Form::FiveFields, "2008031;20080331;0900;t;l\n" + Repeat(daily, 50), Ids(2, 50)},
        {"six fields from 000", Form::SixFields, timed + "20080301;0900;20080331\n" + timed, Ids(0, 1)},
        {"fifty entries are taken", Form::SixFields, "x;y\n" + Repeat(timed, 55), Ids(0, 49)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Joined(IdsOf(Read(c.form, c.body))), c.ids) << c.what;
    }
}

TEST_F(TimedListTest, EntriesJoinDatesAndTimesIntoStampsAndKeepTheirTextsAsWritten)
{
    using Entry = TimedList::Entry;
    // A six-digit time of day carries seconds, and the five-field form joins that one time to both
    // the start and the end date. A line with only two fields still becomes entry 002, with no
    // stamps, empty text and link, and the used flag false.
    const TimedList daily = Read(Form::FiveFields, "20080301;20080331;091530;a <b>notice</b>;http://h/1\n"
                                                   "20080301;20080331\n");
    EXPECT_EQ(daily.Entries(),
              (std::vector<Entry>{
                  {"001", At("20080301091530"), At("20080331091530"), false, "a <b>notice</b>", "http://h/1"},
                  {"002", std::nullopt, std::nullopt, false, "", ""},
              }));
    // In the six-field form the text loses its surrounding spaces and a missing link reads as
    // empty, while markup in a five-field text stays as written.
    const TimedList timed = Read(Form::SixFields, "20080301;0900;20080331;1800;  keyword  ;http://h/k;\n"
                                                  "20080301;0900;20080331;1800;no link\n");
    EXPECT_EQ(timed.Entries(), (std::vector<Entry>{
                                   {"000", At("200803010900"), At("200803311800"), false, "keyword", "http://h/k"},
                                   {"001", At("200803010900"), At("200803311800"), false, "no link", ""},
                               }));
}

TEST_F(TimedListTest, AnEntryFallsDueDailyAtItsTimeFromItsStartUntilItsEnd)
{
    // One entry due every day at 09:00 from its first date through its last.
    const TimedList list = Read(Form::FiveFields, "20080301;20080331;0900;March;link\n");
    struct Case {
        const char* now;
        std::optional<std::int64_t> seconds;
    };
    // The answer counts seconds to the next 09:00 inside the range: ten days before the first date
    // it is 10 * 86400, at 08:00 mid-range 3600, exactly at 09:00 zero, and one second past it
    // 86399 to the next morning. On the last date one second past 09:00 the next occurrence would
    // fall after the end, so nothing is due.
    const Case cases[] = {
        {"200802200900", 10 * 86400},
        {"200803010900", 0},
        {"200803150800", 3600},
        {"200803150900", 0},
        {"20080315090001", 86399},
        {"200803310900", 0},
        {"20080331090001", std::nullopt},
        {"200804010000", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto due = list.NextDue(At(c.now));
        EXPECT_EQ(due ? std::optional<std::int64_t>(due->seconds) : std::nullopt, c.seconds) << c.now;
    }
}

TEST_F(TimedListTest, TheNextDueEntryIsTheEarliestUnusedOneAndOfEqualsTheLater)
{
    TimedList list = Read(Form::FiveFields, "20080301;20080331;0900;first;a\n"
                                            "20080301;20080331;1000;second;b\n"
                                            "20080301;20080331;0900;third;c\n");
    const std::time_t now = At("200803150800");
    using Due = TimedList::Due;
    // At 08:00 both 09:00 entries tie at 3600 seconds and the later-listed 003 wins over 001;
    // marking an entry used removes it from the next answer, and once all three are used nothing
    // is due.
    EXPECT_EQ(list.NextDue(now), (Due{"003", 3600}));
    EXPECT_TRUE(list.MarkUsed("003"));
    EXPECT_EQ(list.NextDue(now), (Due{"001", 3600}));
    EXPECT_TRUE(list.MarkUsed("001"));
    EXPECT_EQ(list.NextDue(now), (Due{"002", 7200}));
    EXPECT_TRUE(list.MarkUsed("002"));
    EXPECT_EQ(list.NextDue(now), std::nullopt);
    // Marking an unknown id reports false; Find still returns a used entry with its text, and 000
    // is absent because this form numbers from 001.
    EXPECT_FALSE(list.MarkUsed("004"));
    ASSERT_TRUE(list.Find("002").has_value());
    EXPECT_TRUE(list.Find("002")->used);
    EXPECT_EQ(list.Find("002")->text, "second");
    EXPECT_EQ(list.Find("000"), std::nullopt);
}

TEST_F(TimedListTest, TheRunningEntryIsTheLastWhoseStartHasComeAndWhoseEndHasNot)
{
    // The second entry lies inside the first one's span, so both run during it.
    const TimedList list = Read(Form::SixFields, "20260301;0900;20260310;0900;long;l1\n"
                                                 "20260302;0800;20260302;1000;short;l2\n");
    struct Case {
        const char* now;
        const char* text;
    };
    // Start is inclusive and end exclusive: nothing runs a minute before the long entry starts,
    // the later-listed short entry wins while both run, the long one returns at the short one's
    // end, and nothing runs at the long one's end.
    const Case cases[] = {
        {"202603010859", ""},
        {"202603010900", "long"},
        {"202603020900", "short"},
        {"202603021000", "long"},
        {"202603100900", ""},
    };
    for (const Case& c : cases) {
        const auto entry = list.RunningAt(At(c.now));
        EXPECT_EQ(entry ? entry->text : "", c.text) << c.now;
    }
}

TEST_F(TimedListTest, TheKeywordOfTheDayRunsBetweenItsTimesOfDayAndThroughMidnight)
{
    // Each entry opens at its start time and closes at its end time on every day of its date
    // range; the night entry's end time is earlier than its start time, so its window runs through
    // midnight.
    const TimedList list = Read(Form::SixFields, "20260302;000000;20260308;235959;all day;u1\n"
                                                 "20260302;180000;20260308;235959;evening;u2\n"
                                                 "20260302;220000;20260308;020000;night;u3\n");
    using Due = TimedList::Due;
    struct Case {
        const char* now;
        std::optional<Due> due;
    };
    // The answer is the last listed entry whose window holds now, with seconds left until that
    // window closes: at 19:00 evening beats all day with 4:59:59 left, at 23:00 night has three
    // hours to 02:00. At 01:00 on the first date night's window would have opened the evening
    // before the range, so all day answers; at 23:00 on the last date night's window would close
    // after the range, leaving evening with 59:59.
    const Case cases[] = {
        {"20260302100000", Due{"000", 13 * 3600 + 59 * 60 + 59}},
        {"20260302190000", Due{"001", 4 * 3600 + 59 * 60 + 59}},
        {"20260302230000", Due{"002", 3 * 3600}},
        {"20260302235959", Due{"002", 2 * 3600 + 1}},
        {"20260303010000", Due{"002", 3600}},
        {"20260302010000", Due{"000", 22 * 3600 + 59 * 60 + 59}},
        {"20260308230000", Due{"001", 59 * 60 + 59}},
        {"20260309010000", std::nullopt},
        {"20260301120000", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.OccurringAt(At(c.now)), c.due) << c.now;
    }
}

TEST_F(TimedListTest, AFetchOfAListThatIsBeingFetchedIsBusy)
{
    Answer("balloonurl", "20080301;20080331;0900;text;link\n");
    TimedList list("balloonurl", Form::FiveFields);
    // The probing session runs the callback when the outer fetch makes its request, so the nested
    // Fetch happens while the outer one is in progress.
    std::optional<Result> nested;
    ProbingSession probing(*session,
                           [&](const platform::HttpRequest&) { nested = list.Fetch(session.get()); });
    EXPECT_EQ(list.Fetch(&probing), Result::Fetched);
    // The re-entrant fetch answers Busy, the outer one still completes, and a later fetch works
    // again, so the busy state ends with the fetch; a null session fails and leaves the entries of
    // the last good fetch in place.
    EXPECT_EQ(nested, Result::Busy);
    EXPECT_EQ(list.Fetch(session.get()), Result::Fetched);
    EXPECT_EQ(list.Fetch(nullptr), Result::Failed);
    EXPECT_EQ(list.Entries().size(), 1u);
}

TEST_F(TimedListTest, EachNamedListReadsItsOwnAddressInItsOwnForm)
{
    // The logout list's key is given an address in the descriptor before the loop answers it.
    g_descriptor.Set("logoutadurl", "http://127.0.0.1:18080/tonlet/logoutad.txt");
    const std::string daily = "20080301;20080331;0900;text;link\n";
    const std::string timed = "20080301;0900;20080331;1800;text;link\n";
    struct Case {
        TimedList* list;
        const char* key;
        std::string firstId;
    };
    // The expected first id tells the form: lists numbering from 001 read five-field lines, those
    // from 000 six-field lines, and the loop answers each key with a body of that form.
    const Case cases[] = {
        {&g_balloons, "balloonurl", "001"},       {&g_timedAds, "adurl", "001"},
        {&g_keywordSchedule, "search.keyschedule", "000"}, {&g_loginAds, "loginadurl", "000"},
        {&g_logoutAds, "logoutadurl", "000"},
    };
    for (const Case& c : cases) {
        Answer(c.key, c.firstId == "001" ? daily : timed);
        ASSERT_EQ(c.list->Fetch(session.get()), Result::Fetched) << c.key;
        ASSERT_EQ(c.list->Entries().size(), 1u) << c.key;
        EXPECT_EQ(c.list->Entries()[0].id, c.firstId) << c.key;
    }
}

TEST_F(TimedListTest, TheTabScheduleOpensTheFirstEntryRunningNow)
{
    // Stamps may carry a time of day or be date-only; the third line has an end that is no stamp
    // and no link, and the fourth has only two fields.
    Answer("tabmenuscheduleurl", "202603020830;202603021030;playlist;app://tab/mutable/?tabid=ID_T_Menu01&;\n"
                                 "20260302;20260302;meadowtalk;app://tab/meadow/?tabid=ID_T_Menu03&;\n"
                                 "20260301;tomorrow;Unknown;\n"
                                 "20260301;20260310\n");
    // Tab names match the items without case, giving ids 1 and 3; an unknown name gets no item id
    // and an empty link, and the two-field line is dropped, leaving three entries.
    const TabMenuSchedule::TabItem items[] = {{"PlayList", 1}, {"MeadowTalk", 3}};
    ASSERT_TRUE(g_tabMenuSchedule.FetchTabMenuSchedule(session.get(), items));
    ASSERT_EQ(g_tabMenuSchedule.Entries().size(), 3u);
    EXPECT_EQ(g_tabMenuSchedule.Entries()[0].itemId, 1);
    EXPECT_EQ(g_tabMenuSchedule.Entries()[1].itemId, 3);
    EXPECT_EQ(g_tabMenuSchedule.Entries()[2].itemId, std::nullopt);
    EXPECT_EQ(g_tabMenuSchedule.Entries()[2].link, "");

    struct Case {
        const char* now;
        const char* tab;
    };
    // Unlike RunningAt on a timed list, the first running entry wins, so at 08:30 the playlist
    // entry beats the day-long one listed after it. A date-only span runs from the start day's
    // midnight up to but not including 23:59:59 of the end day, and the entry with an unreadable
    // end never runs, even after its start.
    const Case cases[] = {
        {"20260301235959", ""},
        {"20260302000000", "meadowtalk"},
        {"20260302083000", "playlist"},
        {"20260302103000", "meadowtalk"},
        {"20260302235958", "meadowtalk"},
        {"20260302235959", ""},
    };
    for (const Case& c : cases) {
        const auto entry = g_tabMenuSchedule.RunningAt(At(c.now));
        EXPECT_EQ(entry ? entry->tabName : "", c.tab) << c.now;
    }
}

}  // namespace
