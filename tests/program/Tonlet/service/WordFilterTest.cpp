// The banned words, the markup test, the chat's word lists as rooms come and go, and the checks a chat line, a
// memo and a board post pass before they leave the program.
#include <optional>
#include <string>
#include <vector>

#include "Lib/util/Cp949.h"
#include "program/Tonlet/service/PublishChecks.h"
#include "program/Tonlet/service/ServiceDescriptor.h"
#include "program/Tonlet/service/ServiceLists.h"
#include "program/Tonlet/service/WordList.h"
#include "tests/program/Tonlet/ServiceQueriesFixture.h"

namespace {

using Check = PublishChecks::Refusal::Check;

// Test texts are written as UTF-8 and turned into CP949, the bytes the lists and checks work on,
// so each literal compares byte for byte with what the code under test holds.
std::string Cp(const std::string& utf8)
{
    return util::Cp949::FromUtf8Lossy(utf8);
}

// Converts each word in order, so expected word lists can be written in UTF-8 too.
std::vector<std::string> Cp(const std::vector<std::string>& utf8)
{
    std::vector<std::string> words;
    for (const std::string& word : utf8) {
        words.push_back(Cp(word));
    }
    return words;
}

// Reduces a refusal to the check that raised it, so a case table can hold one expected value
// whether or not a refusal came back.
std::optional<Check> CheckOf(const std::optional<PublishChecks::Refusal>& refusal)
{
    return refusal ? std::optional<Check>(refusal->check) : std::nullopt;
}

TEST(WordListTest, BannedWordsFoldAsciiOnBothSidesAndMatchOnlyWholeCharacters)
{
    // "쌰" is 9B 58 in CP949: its trail byte is an upper-case "X", which a byte-wise fold would turn into "x".
    // "똠" is 8C 63: its trail byte is a "c", so "똠ove" holds the bytes of "cove" without holding the word.
    ASSERT_EQ(Cp("쌰"), "\x9B\x58");
    ASSERT_EQ(Cp("똠"), "\x8C\x63");
    struct Case {
        std::vector<std::string> words;
        std::string text;
        std::optional<std::string> found;
    };
    // The found word comes back as written in the list, not as it appears in the text. ASCII case
    // folds only in bytes that stand alone, so the X after the two-byte character still matches x,
    // but a trail byte never starts or ends a match. With several words present the list order
    // decides, so worse is found where bad comes first. Leading spaces belong to the word, and an
    // empty list, empty text or empty word refuses nothing.
    const Case cases[] = {
        {{"SpAm"}, "Buy sPAM now", "SpAm"},
        {{"idiot"}, "YOU IDIOT", "idiot"},
        {{"Stupid"}, "stupid", "Stupid"},
        {{"바보"}, "너는 바보야", "바보"},
        {{"쌰"}, "아쌰라", "쌰"},
        {{"쌰x"}, "무쌰X", "쌰x"},
        {{"x"}, "쌰", std::nullopt},
        {{"X"}, "쌰쌰", std::nullopt},
        {{"cove"}, "똠ove", std::nullopt},
        {{"cove"}, "똠ove and a cove", "cove"},
        {{"ove"}, "똠ove", "ove"},
        {{"worse", "bad"}, "bad, then worse", "worse"},
        {{"  spaced"}, "one spaced", std::nullopt},
        {{"  spaced"}, "two  spaced", "  spaced"},
        {{}, "바보 idiot", std::nullopt},
        {{"bad"}, "", std::nullopt},
        {{"", "bad"}, "good", std::nullopt},
    };
    for (const Case& c : cases) {
        // The static overload takes the word vector directly and has to agree with the member on
        // every case.
        const WordList list(Cp(c.words), "");
        const std::optional<std::string> expected = c.found ? std::optional<std::string>(Cp(*c.found)) : std::nullopt;
        EXPECT_EQ(list.ContainsBannedWord(Cp(c.text)), expected) << c.text;
        EXPECT_EQ(WordList::ContainsBannedWord(list.Words(), Cp(c.text)), expected) << c.text;
    }
}

TEST(WordListTest, MarkupIsWhatShortensTheTextByTwoBytesOrMore)
{
    // A closed tag placed three thousand bytes into the text.
    const std::string past2047 = std::string(3000, 'a') + "<b>x</b>";
    struct Case {
        std::string text;
        bool markup;
    };
    // Markup counts when removing tags shortens the text by at least two bytes. An open < with no
    // close takes the rest of the text with it, so a < b loses three bytes and counts while hello<
    // loses one and does not, and a lone > removes nothing. Position does not matter: the tag
    // three thousand bytes in still counts.
    const Case cases[] = {
        {"<b>x</b>", true},
        {"hello<", false},
        {"<", false},
        {"<>", true},
        {"a < b", true},
        {"a > b", false},
        {"", false},
        {Cp("안녕하세요 > 반가워요"), false},
        {past2047, true},
        {std::string(3000, 'a') + "<", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WordList::HasMarkup(c.text), c.markup) << c.text.substr(0, 40) << " (" << c.text.size() << " bytes)";
    }
}

class WordListsTest : public ServiceQueriesFixture {
protected:
    static constexpr const char* kRoomA = "http://127.0.0.1:18080/tonlet/blackwords/MTLK102.txt";
    static constexpr const char* kRoomB = "http://127.0.0.1:18080/tonlet/blackwords/MTPS207.txt";

    // Each list is served as CRLF lines; room A's body mixes in a comment line, trailing spaces
    // and an empty line, which the loaded words show dropped or trimmed.
    WordListsTest()
    {
        Answer("mymsg.blackwordlisturl", Cp("바보\r\nidiot\r\n"));
        platform.http.SetAnswer(kRoomA, {200, Cp("바보\r\n// the morning show's own\r\n늦잠  \r\n\r\nSnooze\r\n"), "", false});
        platform.http.SetAnswer(kRoomB, {200, "spoiler\r\n", "", false});
    }

    // The words the chat currently checks against, whether general or a room's.
    std::vector<std::string> ChatWords() const { return g_serviceLists.ChatWords().Words(); }
    // Number of HTTP requests made so far, used to tell whether a load went to the network.
    std::size_t Requests() const { return platform.http.Requests().size(); }
};

TEST_F(WordListsTest, TheChatGoesByTheGeneralListUntilARoomNamesItsOwn)
{
    // Before any room, the chat list equals the general one and reports the general key's address.
    ASSERT_TRUE(g_serviceLists.FetchForbiddenWords(session.get()));
    const std::vector<std::string> general = Cp(std::vector<std::string>{"바보", "idiot"});
    EXPECT_EQ(g_serviceLists.GeneralWords().Words(), general);
    EXPECT_EQ(ChatWords(), general);
    EXPECT_EQ(g_serviceLists.ForbiddenWordsAddress(), g_descriptor.Get("mymsg.blackwordlisturl"));

    // A room's list replaces only the chat's words and address; the general list stays, so the
    // room's Snooze is refused in chat, matched without case, while the general list lets it pass.
    EXPECT_TRUE(g_serviceLists.LoadRoomWordList(session.get(), kRoomA));
    EXPECT_EQ(ChatWords(), Cp(std::vector<std::string>{"바보", "늦잠", "Snooze"}));
    EXPECT_EQ(g_serviceLists.ForbiddenWordsAddress(), kRoomA);
    EXPECT_EQ(g_serviceLists.GeneralWords().Words(), general);
    EXPECT_EQ(g_serviceLists.ChatWords().ContainsBannedWord("no SNOOZE button"), "Snooze");
    EXPECT_EQ(g_serviceLists.GeneralWords().ContainsBannedWord("no SNOOZE button"), std::nullopt);
}

TEST_F(WordListsTest, RoomsReplaceTheChatListOnlyWhenTheirAddressDiffers)
{
    ASSERT_TRUE(g_serviceLists.FetchForbiddenWords(session.get()));
    const std::vector<std::string> general = g_serviceLists.GeneralWords().Words();
    const std::vector<std::string> roomA = Cp(std::vector<std::string>{"바보", "늦잠", "Snooze"});
    const std::string roomAOtherCase = "HTTP://127.0.0.1:18080/tonlet/BLACKWORDS/mtlk102.TXT";
    struct Step {
        std::string address;
        bool fetches;
        std::vector<std::string> words;
    };
    // Addresses compare without case, so the upper-case spelling of room A's address fetches
    // nothing. An empty address returns the chat to the general words without a request, even
    // twice in a row. A room entered after another address is fetched again, and naming the
    // general list's own address as a room still makes a request.
    const Step steps[] = {
        {kRoomA, true, roomA},
        {roomAOtherCase, false, roomA},
        {kRoomA, false, roomA},
        {kRoomB, true, {"spoiler"}},
        {"", false, general},
        {"", false, general},
        {kRoomB, true, {"spoiler"}},
        {g_descriptor.Get("mymsg.blackwordlisturl"), true, general},
    };
    for (const Step& step : steps) {
        const std::size_t before = Requests();
        EXPECT_TRUE(g_serviceLists.LoadRoomWordList(session.get(), step.address)) << step.address;
        EXPECT_EQ(Requests() - before, step.fetches ? 1U : 0U) << step.address;
        EXPECT_EQ(ChatWords(), step.words) << step.address;
    }
}

TEST_F(WordListsTest, AListThatCannotBeDownloadedRefusesNothing)
{
    // With the general list answered 404 the fetch fails and both lists stay empty, so the chat
    // refuses nothing.
    Answer("mymsg.blackwordlisturl", "", 404);
    EXPECT_FALSE(g_serviceLists.FetchForbiddenWords(session.get()));
    EXPECT_TRUE(g_serviceLists.GeneralWords().Words().empty());
    EXPECT_TRUE(ChatWords().empty());

    Answer("mymsg.blackwordlisturl", Cp("바보\r\n"));
    ASSERT_TRUE(g_serviceLists.FetchForbiddenWords(session.get()));
    const std::string broken = "http://127.0.0.1:18080/tonlet/blackwords/broken.txt";
    // The answer's last flag is set, which makes this room's load report failure.
    platform.http.SetAnswer(broken, {200, "spoiler\r\n", "", true});
    EXPECT_FALSE(g_serviceLists.LoadRoomWordList(session.get(), broken));
    // A failed room load empties the chat list rather than falling back to the general words, so
    // even the general list's word passes.
    EXPECT_TRUE(ChatWords().empty());
    EXPECT_EQ(g_serviceLists.ChatWords().ContainsBannedWord(Cp("바보 spoiler")), std::nullopt);
    // The room's list is not asked for again on every line; entering the room anew does not fetch it either.
    const std::size_t before = Requests();
    EXPECT_TRUE(g_serviceLists.LoadRoomWordList(session.get(), broken));
    EXPECT_EQ(Requests(), before);
    // The general list is untouched by the failed room.
    EXPECT_EQ(g_serviceLists.GeneralWords().Words(), Cp(std::vector<std::string>{"바보"}));
}

TEST(PublishChecksTest, AChatLineIsCheckedForSeatEmptinessGateRepetitionAndWordsInThatOrder)
{
    const WordList words(Cp(std::vector<std::string>{"바보", "Spam"}), "");
    struct Case {
        PublishChecks::ChatLine line;
        std::optional<Check> check;
        const char* text;
    };
    const std::string fool = Cp("<b>너 바보</b>");
    const std::string foolPlain = Cp("너 바보");
    // A chat line holds, in order, whether the user is seated, its markup, its plain text, whether
    // the gate is open, and the previous line's markup. Checks run seat, empty, gate, repeat,
    // words, and the first failure wins, so a repeated line with a banned word is refused as a
    // repeat. Repetition compares markup exactly, so a different case, a trailing space or added
    // tags is no repeat; banned words are looked for only in the plain text, which lets a word
    // inside a tag attribute pass.
    const Case cases[] = {
        {{false, "", "", false, ""}, Check::Seat, "먼저 초원톡에 입장해 주세요"},
        {{true, "", "", false, ""}, Check::Empty, "채팅 메세지를 입력하세요"},
        {{true, "hi", "hi", false, "hi"}, Check::Gate, "초원의 법칙을 따라 주세요"},
        {{true, "hi", "hi", true, "hi"}, Check::Repeat, "초원에서는 도배 금지 입니다"},
        {{true, fool, foolPlain, true, fool}, Check::Repeat, "초원에서는 도배 금지 입니다"},
        {{true, "Hi", "Hi", true, "hi"}, std::nullopt, nullptr},
        {{true, "hi ", "hi ", true, "hi"}, std::nullopt, nullptr},
        {{true, fool, foolPlain, true, "hi"}, Check::Word, "코뿔소의 정서에 좋지 않은 언어 입니다."},
        {{true, "no SPAM", "no SPAM", true, ""}, Check::Word, "코뿔소의 정서에 좋지 않은 언어 입니다."},
        {{true, "<i title=\"spam\">hi</i>", "hi", true, ""}, std::nullopt, nullptr},
        {{true, "<b>hi</b>", "hi", true, "hi"}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<PublishChecks::Refusal> refusal = PublishChecks::CheckChatLine(c.line, words);
        EXPECT_EQ(CheckOf(refusal), c.check) << c.line.markup;
        if (refusal && c.text) {
            EXPECT_EQ(refusal->text, Cp(c.text)) << c.line.markup;
        }
    }
    // An empty word list refuses no words, whatever the plain text holds.
    EXPECT_EQ(PublishChecks::CheckChatLine({true, "hi", "idiot", true, ""}, WordList()), std::nullopt);
}

TEST(PublishChecksTest, AMemoNeedsAReceiverAndContentWithoutBannedWordsOrMarkup)
{
    const WordList words(Cp(std::vector<std::string>{"Stupid", "욕설"}), "");
    const std::string banned = Cp("고운말 쓰기 운동본부\n에서 알려드립니다.\n\"욕설/비속어는 금지 입니다\"");
    struct Case {
        std::string receiver;
        std::string content;
        std::optional<Check> check;
        std::string text;
    };
    // Memo checks run receiver, empty content, words, then markup, so content with both a tag and
    // a banned word is refused for the word. Words are found in the raw content even with tags
    // around them, a tag far past two thousand bytes is still caught, and a lone trailing < is not
    // markup.
    const Case cases[] = {
        {"", "", Check::Receiver, Cp("받을 사람을 입력해 주세요.")},
        {"kim", "", Check::Empty, Cp("내용을 입력해 주세요.")},
        {"kim", "<b>stupid</b>", Check::Word, banned},
        {"kim", Cp("그건 욕설이야"), Check::Word, banned},
        {"kim", "<b>bold</b>", Check::Markup, Cp("코뿔소는 태그를 보낼 수 없습니다.")},
        {"kim", std::string(2100, 'a') + "<i>x</i>", Check::Markup, Cp("코뿔소는 태그를 보낼 수 없습니다.")},
        {"kim", "see you at 3 <", std::nullopt, ""},
        {"kim", Cp("안녕하세요"), std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<PublishChecks::Refusal> refusal = PublishChecks::CheckMemo(c.receiver, c.content, words);
        EXPECT_EQ(CheckOf(refusal), c.check) << c.content.substr(0, 40);
        if (refusal) {
            EXPECT_EQ(refusal->text, c.text) << c.content.substr(0, 40);
        }
    }
}

TEST(PublishChecksTest, ABoardPostWaitsForTheGateAndNeedsContentAndAProgramme)
{
    const WordList words(std::vector<std::string>{"spam"}, "");
    const std::string hint = Cp("이곳에 글을 남겨 주세요");
    const std::string status = Cp("글을 올리는 중입니다");
    // Content equal to either box text counts as empty, while the hint with anything added is
    // ordinary content.
    const std::vector<std::string> boxTexts = {hint, status};
    const std::string banned = Cp("고운말 쓰기 운동본부\n에서 알려드립니다.\n\"욕설/비속어는 금지 입니다\"");
    struct Case {
        bool gateOpen;
        std::string content;
        bool programmeSelected;
        std::optional<Check> check;
        std::string text;
    };
    // Board checks run gate, empty, words, markup, then programme. A single line break is empty
    // but two are not, so that case gets through to the programme check and is refused there.
    const Case cases[] = {
        {false, "", false, Check::Gate, Cp("코뿔소는 이렇게 빨리 읽지는 못한답니다.")},
        {true, "", true, Check::Empty, Cp("내용을 입력해 주세요.")},
        {true, "\r\n", true, Check::Empty, Cp("내용을 입력해 주세요.")},
        {true, "\n", true, Check::Empty, Cp("내용을 입력해 주세요.")},
        {true, hint, true, Check::Empty, Cp("내용을 입력해 주세요.")},
        {true, status, true, Check::Empty, Cp("내용을 입력해 주세요.")},
        {true, "SPAM <b>x</b>", false, Check::Word, banned},
        {true, "<b>x</b>", false, Check::Markup, Cp("코뿔소는 태그를 좋아하지 않습니다.")},
        {true, "\r\n\r\n", false, Check::Programme, Cp("방송이 선택되어 있지 않습니다.")},
        {true, hint + "!", true, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const PublishChecks::BoardPost post{c.gateOpen, c.content, boxTexts, c.programmeSelected};
        const std::optional<PublishChecks::Refusal> refusal = PublishChecks::CheckBoardPost(post, words);
        EXPECT_EQ(CheckOf(refusal), c.check) << c.content;
        if (refusal) {
            EXPECT_EQ(refusal->text, c.text) << c.content;
        }
    }
}

class BoardGateTest : public ServiceQueriesFixture {};

TEST_F(BoardGateTest, TheBoardClosesForThePeriodTheDescriptorGivesWhenItIsAboveZero)
{
    // With the fixture's descriptor the period starts at 10000 ms.
    EXPECT_EQ(PublishChecks::BoardPostGateMs(), 10000U) << "the built-in default";
    struct Case {
        const char* value;
        std::optional<std::uint32_t> period;
    };
    // Only a value whose leading digits give a number above zero sets a period, so 2500ms reads as
    // 2500; zero, a negative number, text and an empty value leave no period at all.
    const Case cases[] = {
        {"10000", 10000U}, {"1", 1U}, {"0", std::nullopt}, {"-5", std::nullopt},
        {"soon", std::nullopt}, {"", std::nullopt}, {"2500ms", 2500U},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(g_descriptor.Set("blockwritemilli", c.value));
        EXPECT_EQ(PublishChecks::BoardPostGateMs(), c.period) << c.value;
    }
}

}  // namespace
