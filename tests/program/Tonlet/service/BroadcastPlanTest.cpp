/*
 * Checks how the broadcast plan is read from the service's answer and queried. Bracketed sections
 * become channels, and lines of enough fields become their programmes. A failed fetch keeps the
 * plan held before, and the programme on air at a moment is the first in plan order whose
 * half-open interval holds it. A fetch also brings the programme tables, and lookups and second
 * fetches are refused while a fetch is running. The tests register answers, fetch through the
 * fixture's session and compare the result.
 */
#include <optional>
#include <utility>
#include <vector>

#include "program/Tonlet/service/BroadcastPlan.h"
#include "program/Tonlet/service/ProgramTables.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "tests/program/Tonlet/ServiceQueriesFixture.h"

namespace {

using PlanTest = ServiceQueriesFixture;

// A programme line of twelve fields: room key, title, board menu, programme id, viewer id, start, end, board page,
// visible radio, then the three pages.
std::string Programme(const std::string& key, const std::string& start, const std::string& end,
                      const std::string& visible = "off")
{
    // The visible field defaults to "off". The on-air test passes "ON" for the one programme whose
    // VisibleRadio must be true.
    return key + ";Title " + key + ";menu;P-" + key + ";view;" + start + ";" + end + ";board;" + visible +
           ";mutable;playlist;message;\n";
}

// Channel names with the section and room key of each of their programmes, in plan order.
using Outline = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Flattens the plan into channel names and "section:room key" strings, so each case's expected
// plan is one literal.
Outline OutlineOf(const BroadcastPlan& plan)
{
    Outline outline;
    for (const BroadcastPlan::Channel& channel : plan.Channels()) {
        outline.emplace_back(channel.name, std::vector<std::string>());
        for (const BroadcastPlan::Program& program : channel.programs) {
            outline.back().second.push_back(program.section + ":" + program.RoomKey());
        }
    }
    return outline;
}

TEST_F(PlanTest, SectionsBecomeChannelsAndLinesOfEightFieldsOrMoreTheirProgrammes)
{
    const std::string a = Programme("a", "202603020600", "202603020800");
    const std::string b = Programme("b", "202603020800", "202603021000");
    const std::string c = Programme("c", "202603020600", "202603020800");
    struct Case {
        const char* what;
        std::string body;
        Outline outline;
    };
    // A section repeated in another case joins the first channel, but its programme keeps the
    // section's own spelling. Seven fields are too few and eight are enough. Lines before any
    // section, comments, blanks and short lines are dropped. A section with no programmes still
    // becomes a channel, and carriage returns and markup are removed.
    const Case cases[] = {
        {"two channels", "[LarkFM]\n" + a + b + "[PulseFM]\n" + c,
         {{"LarkFM", {"LarkFM:a", "LarkFM:b"}}, {"PulseFM", {"PulseFM:c"}}}},
        {"a section again, in other case", "[LarkFM]\n" + a + "[PulseFM]\n" + c + "[larkfm]\n" + b,
         {{"LarkFM", {"LarkFM:a", "larkfm:b"}}, {"PulseFM", {"PulseFM:c"}}}},
        {"seven fields", "[LarkFM]\nk;t;m;id;v;202603020600;202603020800\n" + a, {{"LarkFM", {"LarkFM:a"}}}},
        {"eight fields", "[LarkFM]\nk;t;m;id;v;202603020600;202603020800;board\n", {{"LarkFM", {"LarkFM:k"}}}},
        {"no section yet", a + "[OBKTV]\n" + b, {{"OBKTV", {"OBKTV:b"}}}},
        {"comments, blanks, short lines", "//[PulseFM]\n\n   \n[ZIZArede]\n//" + a + "x\n;;;\n" + c,
         {{"ZIZArede", {"ZIZArede:c"}}}},
        {"a section without programmes", "[OBKTV]\n[LarkFM]\n" + a, {{"OBKTV", {}}, {"LarkFM", {"LarkFM:a"}}}},
        {"carriage returns and markup", "<p>[PulseFM]</p>\r\n<b>" + c, {{"PulseFM", {"PulseFM:c"}}}},
    };
    for (const Case& c : cases) {
        Answer("programurl", c.body);
        // Every fetch replaces the whole plan, since each expected outline holds only that case's
        // channels.
        ASSERT_TRUE(g_broadcastPlan.FetchBroadcastPlan(session.get())) << c.what;
        EXPECT_EQ(OutlineOf(g_broadcastPlan), c.outline) << c.what;
    }
}

TEST_F(PlanTest, APlanThatCannotBeReadLeavesTheOneHeldBefore)
{
    Answer("programurl", "[LarkFM]\n" + Programme("a", "202603020600", "202603020800"));
    ASSERT_TRUE(g_broadcastPlan.FetchBroadcastPlan(session.get()));
    // An error status fails the fetch, and the plan read before stays in place.
    for (const int status : {404, 500}) {
        Answer("programurl", "[PulseFM]\n", status);
        EXPECT_FALSE(g_broadcastPlan.FetchBroadcastPlan(session.get())) << status;
        EXPECT_EQ(OutlineOf(g_broadcastPlan), (Outline{{"LarkFM", {"LarkFM:a"}}})) << status;
    }
}

TEST_F(PlanTest, AProgrammeKeepsTwelveFieldsFillingMissingOnesWithEmpties)
{
    // The first line has eight fields and the second has fourteen.
    Answer("programurl", "[LarkFM]\nk;t;m;id;v;s;e;board\n1;2;3;4;5;6;7;8;9;10;11;12;13;14\n");
    ASSERT_TRUE(g_broadcastPlan.FetchBroadcastPlan(session.get()));
    // The uppercase name still finds the channel, so channel lookups ignore case.
    const auto channel = g_broadcastPlan.FindChannel("LARKFM");
    ASSERT_TRUE(channel.has_value());
    ASSERT_EQ(channel->programs.size(), 2u);
    using Fields = std::array<std::string, BroadcastPlan::kFields>;
    // Missing fields are filled with empties up to kFields, and fields beyond kFields are dropped.
    EXPECT_EQ(channel->programs[0].fields, (Fields{"k", "t", "m", "id", "v", "s", "e", "board", "", "", "", ""}));
    EXPECT_EQ(channel->programs[1].fields, (Fields{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
}

TEST_F(PlanTest, TheProgrammeOnAirRunsFromItsStartUpToButNotIncludingItsEnd)
{
    // The plan mixes overlapping programmes, one that runs past midnight, one with an unreadable
    // start, and a channel using fourteen-digit stamps.
    Answer("programurl", "[LarkFM]\n" + Programme("morning", "202603020600", "202603020800", "ON") +
                             Programme("day", "202603020800", "202603021200") +
                             Programme("overnight", "202603022300", "202603030100") +
                             Programme("unreadable", "20260302", "202603022300") +
                             Programme("late", "202603021100", "202603021300") + "[PulseFM]\n" +
                             Programme("pulse", "20260302060000", "20260302090000"));
    ASSERT_TRUE(g_broadcastPlan.FetchBroadcastPlan(session.get()));
    struct Case {
        const char* channel;
        const char* now;
        const char* onAir;  // "" for none
    };
    // The end is excluded: 0800 belongs to "day", not to "morning". The "unreadable" programme is
    // never on air, even at 1300 when its end has not passed. An unknown channel has nothing on
    // air.
    const Case cases[] = {
        {"LarkFM", "20260302055959", ""},
        {"LarkFM", "202603020600", "morning"},
        {"LarkFM", "20260302075959", "morning"},
        {"LarkFM", "202603020800", "day"},
        {"LarkFM", "202603021130", "day"},  // the first of two in plan order
        {"LarkFM", "202603021200", "late"},
        {"LarkFM", "202603021300", ""},
        {"LarkFM", "20260302235959", "overnight"},
        {"LarkFM", "202603030030", "overnight"},
        {"LarkFM", "202603030100", ""},
        {"larkfm", "202603020700", "morning"},
        {"PulseFM", "202603020700", "pulse"},
        {"PulseFM", "202603020900", ""},
        {"OBKTV", "202603020700", ""},
    };
    for (const Case& c : cases) {
        const auto program = g_broadcastPlan.CurrentProgram(c.channel, At(c.now));
        EXPECT_EQ(program ? program->RoomKey() : "", c.onAir) << c.channel << " " << c.now;
    }

    const auto morning = g_broadcastPlan.CurrentProgram("LarkFM", At("202603020700"));
    ASSERT_TRUE(morning.has_value());
    EXPECT_EQ(morning->Id(), "P-morning");
    EXPECT_EQ(morning->Title(), "Title morning");
    EXPECT_TRUE(morning->VisibleRadio());
    EXPECT_EQ(morning->End(), At("202603020800"));
    // At 0900 "day" is on air, and its visible field is "off".
    EXPECT_FALSE(g_broadcastPlan.CurrentProgram("LarkFM", At("202603020900"))->VisibleRadio());
}

TEST_F(PlanTest, WhileThePlanIsFetchedLookupsAnswerNothingAndASecondFetchIsRefused)
{
    Answer("programurl", "[LarkFM]\n" + Programme("a", "202603020600", "202603020800"));
    ASSERT_TRUE(g_broadcastPlan.FetchBroadcastPlan(session.get()));

    std::vector<bool> seen;
    // The probe runs inside the fetch of the plan itself. There the channel lookup and the
    // programme lookup find nothing, and a second fetch returns false.
    ProbingSession probing(*session, [&seen, this](const platform::HttpRequest& request) {
        if (request.url == g_descriptor.Get("programurl")) {
            seen = {g_broadcastPlan.FindChannel("LarkFM").has_value(),
                    g_broadcastPlan.CurrentProgram("LarkFM", At("202603020700")).has_value(),
                    g_broadcastPlan.FetchBroadcastPlan(session.get())};
        }
    });
    EXPECT_TRUE(g_broadcastPlan.FetchBroadcastPlan(&probing));
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false}));
    // Once the fetch is over, lookups answer again.
    EXPECT_TRUE(g_broadcastPlan.CurrentProgram("LarkFM", At("202603020700")).has_value());
}

TEST_F(PlanTest, ThePlanBringsTheProgrammeTablesOfTheirSectionsOnly)
{
    Answer("programurl", "[LarkFM]\n");
    // A table entry is kept only when none of its first three fields is empty, so "0800;P2;",
    // "----;;" and "1000;;Nameless" are dropped, while "----;-;-;" is kept. Comment lines are
    // skipped.
    Answer("pgmtableurl",
           "[LarkFM-WeekDay]\n0600;P1;Morning;\n0800;P2;\n----;;\n1000;;Nameless\n----;-;-;\n"
           "[larkfm-weekend]\n0700;P3;Weekend\n"
           "[PulseFM-WeekEnd]\n0900;P9;Not a table\n"
           "[PulseFM]\n1000;P4;Pulse\n//1100;P5;Comment\n"
           "[ZIZArede]\n1200;P6;Other\n");
    ASSERT_TRUE(g_broadcastPlan.FetchBroadcastPlan(session.get()));
    using Entries = std::vector<ProgramTables::Entry>;
    struct Case {
        const char* channel;
        int dayKind;
        Entries entries;
    };
    // The expected table for each channel and day kind. ZIZArede has a section in the tables
    // answer, yet its weekday table is empty.
    const Case cases[] = {
        {"LarkFM", ProgramTables::kWeekday, {{"0600", "P1", "Morning"}, {"----", "-", "-"}}},
        {"LarkFM", ProgramTables::kWeekend, {{"0700", "P3", "Weekend"}}},
        {"pulsefm", ProgramTables::kWeekday, {{"1000", "P4", "Pulse"}}},
        {"PulseFM", ProgramTables::kWeekend, {}},
        {"ZIZArede", ProgramTables::kWeekday, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g_programTables.Table(c.channel, c.dayKind), c.entries) << c.channel << " " << c.dayKind;
    }
}

}  // namespace
