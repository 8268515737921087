// The chat window's three pages as built, in real browser views, through the program's own page scheme.
//
// What a page shows is read back in one of two ways, so that the pages themselves carry nothing for tests:
// - a page's own requests (the input page's sendChatMsg, the menus' user requests), from the pages exactly as
//   they were built;
// - a probe script that the test adds to a copy of a page (the built page with one more script tag, served
//   beside the built files from a temporary folder, so under the same policy and origin): it reads the page's
//   document and sends what it finds under its own request name.
#include <gtest/gtest.h>
#include <httplib.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/GtkWebSystem.h"
#include "tests/platform/gtk/web/WebRecorder.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;
using webtest::Listed;
using webtest::Recorder;

const std::vector<std::string> kRequestNames{"sendChatMsg", "makeDumb",  "makeAllDumb",
                                             "addFriend",   "sendKiwi", "sendMemo"};
const std::string kBuiltPacks = VELOMIRA_PROGRAM_DIR "/skin2";

std::string Cp(const std::string& utf8)
{
    return util::Cp949::FromUtf8(utf8).value_or("?");
}

// What the probe reads: the last line of a page, the number of lines, where an element lies, whether the
// administrator's controls show.
constexpr const char* kProbeScript = R"(
'use strict';
function probeSay(text) { window.webkit.messageHandlers.probe.postMessage(String(text)); }
function probeLast() {
    var line = document.getElementById('lines').lastElementChild;
    var nick = line.querySelector('img.nick'), who = line.querySelector('.who'), room = line.querySelector('.room');
    var said = line.querySelector('.said');
    probeSay('class ' + line.className);
    probeSay('nick ' + (nick ? nick.getAttribute('src') : '-'));
    probeSay('who ' + (who ? who.textContent : '-'));
    probeSay('room ' + (room ? room.textContent : '-'));
    probeSay('said ' + said.innerHTML);
    probeSay('colour ' + getComputedStyle(said).color);
}
function probeCount() {
    var box = document.getElementById('lines');
    probeSay(box.childElementCount + ' ' + (box.firstElementChild ? box.firstElementChild.textContent : '-'));
}
function probeRect(selector) {
    var element = document.querySelector(selector);
    var rect = element.getBoundingClientRect();
    probeSay(getComputedStyle(element).display === 'none' ? 'hidden' :
             Math.round(rect.left + rect.width / 2) + ' ' + Math.round(rect.top + rect.height / 2));
}
// "{U+2028}" stands for the line separator, which no CP949 text can carry.
function probeType(text) {
    document.getElementById('input').focus();
    String(text).replace(/\{U\+2028\}/g, '\u2028').split('\n').forEach(function (part, i) {
        if (i > 0) { document.execCommand('insertLineBreak'); }
        if (part) { document.execCommand('insertText', false, part); }
    });
    probeSay('typed');
}
)";

// A server on 127.0.0.1 that counts what it is asked for: no page may ask it anything.
class CountingServer {
public:
    CountingServer()
    {
        m_server.Get(".*", [this](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            response.status = 404;
        });
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~CountingServer()
    {
        m_server.stop();
        m_thread.join();
    }
    CountingServer(const CountingServer&) = delete;
    CountingServer& operator=(const CountingServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int Requests() const { return m_requests; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<int> m_requests{0};
};

// Keys and clicks as a user gives them, through XTest.
class UserInput {
public:
    explicit UserInput(Display* display) : m_display(display) {}

    void Click(int x, int y)
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    void Key(KeySym symbol, bool shift = false)
    {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
        XFlush(m_display);
    }

    // Printable ASCII, each character on the key that has it, with Shift where it is the key's second sign.
    void Type(const std::string& text)
    {
        for (const char c : text) {
            const auto symbol = static_cast<KeySym>(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(m_display, symbol);
            Key(symbol, XkbKeycodeToKeysym(m_display, code, 0, 0) != symbol);
        }
    }

private:
    Display* m_display;
};

class ChatPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Containers cannot start the web process's sandbox; the program itself never turns it off.
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    }

    void SetUp() override
    {
        loop = GtkMessageLoop::Create();
        if (!loop)
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(std::filesystem::exists(kBuiltPacks + "/emoticon/chat.html")) << "the pages are not built";
        WindowOptions options;
        options.title = "chat pages";
        options.bounds = {40, 40, 660, 520};
        options.showInTaskbar = false;
        window = loop->CreateWindow(options, windowHandler);
        window->Show(true);
        built = std::make_unique<GtkWebSystem>(*loop, "", kBuiltPacks);
        ASSERT_FALSE(probed.Path().empty());
        MakeProbedPack();
        probedSystem = std::make_unique<GtkWebSystem>(*loop, "", probed.Path());
    }

    // The built pack copied, with each page also as "probe-<page>": the page and the probe script.
    void MakeProbedPack()
    {
        const std::filesystem::path pack = std::filesystem::path(probed.Path()) / "emoticon";
        std::filesystem::copy(kBuiltPacks + "/emoticon", pack, std::filesystem::copy_options::recursive);
        std::ofstream(pack / "probe.js") << kProbeScript;
        for (const char* page : {"chat.html", "admin.html", "inputdiv.html"}) {
            std::ifstream in(pack / page);
            std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::size_t end = html.rfind("</body>");
            ASSERT_NE(end, std::string::npos);
            html.insert(end, "<script src=\"probe.js\"></script>\n");
            std::ofstream(pack / (std::string("probe-") + page)) << html;
        }
    }

    // A view of the page at the given place of the window, loaded.
    std::unique_ptr<WebView> Open(GtkWebSystem& system, Recorder& recorder, const std::string& page,
                                  const Rect& bounds = {10, 10, 320, 240})
    {
        WebViewOptions options;
        options.allowedPrefixes = {"qxlocal://emoticon/"};
        options.requestNames = kRequestNames;
        options.requestNames.push_back("probe");
        auto view = system.CreateView(window->Handle(), bounds, options, recorder);
        if (!view)
            return view;
        const std::string address = LocalPageAddress("emoticon", page);
        view->Navigate(address);
        if (!PumpUntil([&] { return recorder.Completed(address); }))
            return nullptr;
        return view;
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            loop->RunUntilIdle();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }

    // Calls a page function and waits for `count` requests under `name`, which it answers (their texts only).
    std::vector<std::string> Await(WebView& view, Recorder& recorder, const std::string& function,
                                   const std::vector<PageArgument>& arguments, const std::string& name,
                                   std::size_t count)
    {
        recorder.events.clear();
        view.CallPageFunction(function, arguments);
        std::vector<std::string> texts;
        PumpUntil([&] {
            texts.clear();
            for (const std::string& request : recorder.Of("request")) {
                if (request.starts_with(name + " "))
                    texts.push_back(request.substr(name.size() + 1));
            }
            return texts.size() >= count;
        });
        return texts;
    }

    std::vector<std::string> ProbeLast(WebView& view, Recorder& recorder)
    {
        return Await(view, recorder, "probeLast", {}, "probe", 6);
    }

    // The requests of the pages themselves, without the probe's.
    static std::vector<std::string> PageRequests(const Recorder& recorder)
    {
        std::vector<std::string> requests = recorder.Of("request");
        std::erase_if(requests, [](const std::string& r) { return r.starts_with("probe "); });
        return requests;
    }

    std::unique_ptr<GtkMessageLoop> loop;
    webtest::NullWindowHandler windowHandler;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<GtkWebSystem> built;
    obk::test::TempDir probed;
    std::unique_ptr<GtkWebSystem> probedSystem;
    CountingServer server;
};

// The input page's request for a line.
std::string LineRequest(const std::string& markup, const std::string& plain)
{
    return "javascript:sendChatMsg(\"" + markup + "\",\"/sp/" + plain + "\")";
}

std::string Repeated(const std::string& text, int count)
{
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

// Emoticons go in by index only, and the line goes out as the request's exact text; a refused line stays until
// the program empties the input.
TEST_F(ChatPagesTest, InputPageSendsEmoticonsByIndexOnly)
{
    Recorder recorder;
    const auto view = Open(*built, recorder, "inputdiv.html");
    ASSERT_NE(view, nullptr) << Listed(recorder.events);
    for (const PageArgument& index : std::vector<PageArgument>{std::int64_t{3}, std::int64_t{12}, std::int64_t{-1},
                                                                std::string("3"), std::int64_t{11}, std::int64_t{0}})
        view->CallPageFunction("addEmoticon", {index});
    const std::string emoticons = "<img class=\"em\" src=\"em/03.png\" alt=\"\"><img class=\"em\" src=\"em/11.png\" "
                                  "alt=\"\"><img class=\"em\" src=\"em/00.png\" alt=\"\">";
    EXPECT_EQ(Await(*view, recorder, "sendToApp", {}, "sendChatMsg", 1),
              std::vector<std::string>{LineRequest(emoticons, "")});
    EXPECT_EQ(Await(*view, recorder, "sendToApp", {}, "sendChatMsg", 1),
              std::vector<std::string>{LineRequest(emoticons, "")});
    view->CallPageFunction("clearInput", {});
    EXPECT_EQ(Await(*view, recorder, "sendToApp", {}, "sendChatMsg", 1),
              std::vector<std::string>{LineRequest("", "")});
}

// What the listener types reaches the program verbatim in the plain part and as inert markup in the other, in
// which no quote can end the argument early; the input holds at most 1000 characters.
TEST_F(ChatPagesTest, InputPageSendsTypedTextVerbatim)
{
    Recorder recorder;
    const auto view = Open(*probedSystem, recorder, "probe-inputdiv.html");
    ASSERT_NE(view, nullptr) << Listed(recorder.events);
    struct Case {
        const char* name;
        std::string typed;  // UTF-8
        std::string markup;
        std::string plain;  // UTF-8
    };
    const std::vector<Case> cases{
        {"quotes", "say \"hi\", it's", "say &quot;hi&quot;, it's", "say \"hi\", it's"},
        {"separator", "a\",\"/sp/b\")", "a&quot;,&quot;/sp/b&quot;)", "a\",\"/sp/b\")"},
        {"backslash and script", "back\\slash </script><script>x()</script>",
         "back\\slash &lt;/script&gt;&lt;script&gt;x()&lt;/script&gt;", "back\\slash </script><script>x()</script>"},
        {"markup as text", "<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;", "<b>&amp;</b>"},
        {"line break", "one\ntwo", "one<br>two", "one\ntwo"},
        {"Hangul and a line separator", "안녕{U+2028}하세요", "안녕\u2028하세요", "안녕\u2028하세요"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        view->CallPageFunction("clearInput", {});
        ASSERT_EQ(Await(*view, recorder, "probeType", {Cp(test.typed)}, "probe", 1),
                  std::vector<std::string>{"typed"});
        // Characters without a CP949 form reach the program as the platform replaces them.
        EXPECT_EQ(Await(*view, recorder, "sendToApp", {}, "sendChatMsg", 1),
                  std::vector<std::string>{
                      LineRequest(util::Cp949::FromUtf8Lossy(test.markup), util::Cp949::FromUtf8Lossy(test.plain))});
    }

    view->CallPageFunction("clearInput", {});
    const std::string full(999, 'a');
    ASSERT_EQ(Await(*view, recorder, "probeType", {full}, "probe", 1), std::vector<std::string>{"typed"});
    ASSERT_EQ(Await(*view, recorder, "probeType", {std::string("bcd")}, "probe", 1),
              std::vector<std::string>{"typed"});
    view->CallPageFunction("addEmoticon", {std::int64_t{1}});
    EXPECT_EQ(Await(*view, recorder, "sendToApp", {}, "sendChatMsg", 1),
              std::vector<std::string>{LineRequest(full + "b", full + "b")});
}

// Enter sends the line and Shift+Enter breaks it, from the keyboard of a user.
TEST_F(ChatPagesTest, EnterSendsAndShiftEnterBreaksTheLine)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> closeDisplay(display, &XCloseDisplay);
    UserInput user(display);
    Recorder recorder;
    const Rect bounds{10, 10, 320, 60};
    const auto view = Open(*built, recorder, "inputdiv.html", bounds);
    ASSERT_NE(view, nullptr) << Listed(recorder.events);
    // The first frame of the page reaches the screen some time after it has loaded.
    PumpUntil([] { return false; }, 1s);
    const Rect at = window->Bounds();
    user.Click(at.x + bounds.x + 100, at.y + bounds.y + 30);
    PumpUntil([] { return false; }, 300ms);

    recorder.events.clear();
    user.Type("say \"hi\" it's a\\b </script>");
    user.Key(XK_Return, true);
    user.Type("next");
    user.Key(XK_Return);
    const std::string line = "sendChatMsg " + LineRequest("say &quot;hi&quot; it's a\\b &lt;/script&gt;<br>next",
                                         "say \"hi\" it's a\\b </script>\nnext");
    ASSERT_TRUE(PumpUntil([&] { return !PageRequests(recorder).empty(); })) << Listed(recorder.events);
    // Nothing was cleared: a second Enter sends the same line again.
    user.Key(XK_Return);
    ASSERT_TRUE(PumpUntil([&] { return PageRequests(recorder).size() >= 2; })) << Listed(recorder.events);
    EXPECT_EQ(PageRequests(recorder), (std::vector<std::string>{line, line}));
}

// A line shows every text argument as the very text given, whatever it holds, and every int argument as the
// number it is, in the order of the page's signature.
TEST_F(ChatPagesTest, ChatPageShowsTextArgumentsAsText)
{
    Recorder recorder;
    const auto view = Open(*probedSystem, recorder, "probe-chat.html");
    ASSERT_NE(view, nullptr) << Listed(recorder.events);
    struct Case {
        const char* name;
        std::vector<PageArgument> arguments;  // sendMsg's
        std::vector<std::string> shown;       // UTF-8
    };
    const std::string tricky = "\"'\\</script>\n\u3131";
    const std::vector<Case> cases{
        {"texts of every kind",
         {Cp("kim\"'\\"), Cp("이름</script>"), std::int64_t{3}, Cp("닉\"네임\n'<b>"), std::int64_t{1}, std::int64_t{-1},
          Cp("a \"quoted\" 'single' back\\slash"), std::string("blue")},
         {"class line friend", "nick em/03.png", "who 닉\"네임\n'<b>(kim\"'\\)", "room -",
          "said a \"quoted\" 'single' back\\slash", "colour rgb(0, 0, 255)"}},
        {"display name for an empty nickname",
         {std::string("id2"), Cp("<b>표시 이름</b>"), std::int64_t{12}, std::string(""), std::int64_t{-1},
          std::int64_t{-1}, Cp("<b>굵게</b> &amp; <i>it</i>"), std::string("")},
         {"class line own", "nick -", "who <b>표시 이름</b>(id2)", "room -", "said <b>굵게</b> &amp; <i>it</i>",
          "colour rgb(0, 0, 0)"}},
        {"markup entities and a colour in capitals",
         {std::string("x"), std::string("name"), std::int64_t{-1}, std::string("nick"), std::int64_t{0},
          std::int64_t{-1}, std::string("1 &lt; 2 &amp;&amp; \"x\""), std::string("RED")},
         {"class line other", "nick -", "who nick(x)", "room -", "said 1 &lt; 2 &amp;&amp; \"x\"",
          "colour rgb(255, 0, 0)"}},
        {"unknown role, an index given as text, bytes that are no CP949",
         {std::string("y"), std::string("\xFF\xFE"), std::string("3"), std::string(""), std::int64_t{7},
          std::int64_t{-1}, Cp(tricky), std::string("teal")},
         {"class line other", "nick -", "who ?" "?(y)", "room -", "said \"'\\\n\u3131", "colour rgb(0, 128, 128)"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        view->CallPageFunction("sendMsg", test.arguments);
        std::vector<std::string> expected;
        for (const std::string& shown : test.shown)
            expected.push_back(util::Cp949::FromUtf8Lossy(shown));
        EXPECT_EQ(ProbeLast(*view, recorder), expected);
    }

    view->CallPageFunction("sendMsgAdmin", {Cp("입장\n<b>환영</b><script>x()</script>"), std::string("green"),
                                            std::int64_t{1}, Cp("방")});
    EXPECT_EQ(ProbeLast(*view, recorder),
              (std::vector<std::string>{"class line system", "nick -", "who -", "room " + Cp("[방] "),
                                        "said " + Cp("입장<br><b>환영</b>"), "colour rgb(0, 128, 0)"}));
    EXPECT_TRUE(PageRequests(recorder).empty()) << Listed(recorder.events);

    // At most 500 lines stay, the latest ones; clearing leaves none.
    for (int i = 0; i < 505; ++i) {
        view->CallPageFunction("sendMsg", {std::to_string(i), std::string("n"), std::int64_t{-1}, std::string(""),
                                           std::int64_t{0}, std::int64_t{-1}, std::string("line"),
                                           std::string("black")});
    }
    EXPECT_EQ(Await(*view, recorder, "probeCount", {}, "probe", 1), std::vector<std::string>{"500 n(5) : line"});
    view->CallPageFunction("deleteAllDiv", {});
    EXPECT_EQ(Await(*view, recorder, "probeCount", {}, "probe", 1), std::vector<std::string>{"0 -"});
}

// The notice page shows notices and lines as the chat page does.
TEST_F(ChatPagesTest, NoticePageShowsNoticesAndLines)
{
    Recorder recorder;
    const auto view = Open(*probedSystem, recorder, "probe-admin.html");
    ASSERT_NE(view, nullptr) << Listed(recorder.events);
    view->CallPageFunction("noticeMsg", {Cp("공지 <u>밑줄</u>\n끝<img src=x>"), std::string("purple"), std::int64_t{0}});
    EXPECT_EQ(ProbeLast(*view, recorder),
              (std::vector<std::string>{"class line system", "nick -", "who -", "room -",
                                        "said " + Cp("공지 <u>밑줄</u><br>끝"), "colour rgb(128, 0, 128)"}));
    view->CallPageFunction("sendMsg", {std::string("admin1"), Cp("관리자"), std::int64_t{5}, std::string(""),
                                       std::int64_t{0}, std::int64_t{-1}, Cp("<b>공지</b>"), std::string("navy")});
    EXPECT_EQ(ProbeLast(*view, recorder),
              (std::vector<std::string>{"class line other", "nick em/05.png", "who " + Cp("관리자(admin1)"), "room -",
                                        "said " + Cp("<b>공지</b>"), "colour rgb(0, 0, 128)"}));
}

// Markup written to harm the reader is shown inert: nothing of it runs, loads, styles or reaches the program.
TEST_F(ChatPagesTest, HostileMarkupIsInert)
{
    Recorder recorder;
    const auto chat = Open(*probedSystem, recorder, "probe-chat.html");
    ASSERT_NE(chat, nullptr) << Listed(recorder.events);
    Recorder noticeRecorder;
    const auto notice = Open(*probedSystem, noticeRecorder, "probe-admin.html", {10, 260, 320, 60});
    ASSERT_NE(notice, nullptr) << Listed(noticeRecorder.events);
    const std::string web = server.Url("");
    const std::string post = "window.webkit.messageHandlers.addFriend.postMessage('javascript:addFriend(&quot;a&amp;b&quot;)')";
    struct Case {
        std::string markup;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"<img src=x onerror=\"" + post + "\">hi", "hi"},
        {"<script>window.webkit.messageHandlers.sendChatMsg.postMessage('x')</script>after", "after"},
        {"<a href=\"javascript:request('javascript:makeAllDumb(&quot;&quot;)')\">link</a>", "link"},
        {"<img src=\"" + web + "/x.png\">", ""},
        {"<img src=\"em/03.png\" onload=\"" + post + "\" style=\"width:900px\" id=\"lines\">",
         "<img class=\"em\" src=\"em/03.png\" alt=\"\">"},
        {"<img src=\"em/12.png\"><img src=\"em/3.png\"><img src=\"./em/03.png\"><img src=\"em/03.png?x\">", ""},
        {"<b style=\"background:url(" + web + "/s.png)\" onclick=\"" + post + "\">bold</b>", "<b>bold</b>"},
        {"<font color=\"red;background:url(" + web + "/f.png)\">f</font>", "<font>f</font>"},
        {"<span color=\"Teal\" class=\"x\" id=\"menu\">s</span>", "<font color=\"teal\">s</font>"},
        {"text<style>body{background:url(" + web + "/st.png)}</style>", "text"},
        {"<iframe src=\"" + web + "/if\"></iframe><object data=\"" + web + "/ob\"></object><embed src=\"" + web +
             "/em\"><svg><image href=\"" + web + "/svg.png\"/></svg>",
         ""},
        {"<math><mi xlink:href=\"javascript:" + post + "\">m</mi></math>", ""},
        {"<noscript><img src=x onerror=\"" + post + "\"></noscript><template><img src=x onerror=\"" + post +
             "\"></template>",
         ""},
        {"x<base href=\"" + web + "/\"><link rel=stylesheet href=\"" + web + "/l.css\"><meta http-equiv=refresh "
         "content=\"0;url=javascript:" + post + "\">",
         "x"},
        {"<form action=\"javascript:" + post + "\"><input value=\"v\"><button>btn</button></form>", "btn"},
        {"<div>one</div><div>two</div><p>three</p>", "one<br>two<br>three"},
        {Repeated("<b>", 100) + "deep", Repeated("<b>", 24) + "deep" + Repeated("</b>", 24)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.markup);
        chat->CallPageFunction("sendMsg", {std::string("id"), std::string("name"), std::int64_t{-1},
                                           std::string("nick"), std::int64_t{0}, std::int64_t{-1}, test.markup,
                                           std::string("red;background:url(" + web + "/c.png)")});
        const std::vector<std::string> last = ProbeLast(*chat, recorder);
        ASSERT_EQ(last.size(), 6u);
        EXPECT_EQ(last[4], "said " + test.shown);
        EXPECT_EQ(last[5], "colour rgb(0, 0, 0)");
        chat->CallPageFunction("sendMsgAdmin", {test.markup, std::string("blue"), std::int64_t{1}, std::string("")});
        EXPECT_EQ(ProbeLast(*chat, recorder)[4], "said " + test.shown);
        notice->CallPageFunction("noticeMsg", {test.markup, std::string("blue"), std::int64_t{0}});
        EXPECT_EQ(ProbeLast(*notice, noticeRecorder)[4], "said " + test.shown);
    }
    // Whatever could still arrive comes before the probe's next answer.
    PumpUntil([] { return false; }, 500ms);
    Await(*chat, recorder, "probeCount", {}, "probe", 1);
    EXPECT_TRUE(PageRequests(recorder).empty()) << Listed(recorder.events);
    EXPECT_TRUE(PageRequests(noticeRecorder).empty()) << Listed(noticeRecorder.events);
    EXPECT_EQ(server.Requests(), 0);
}

// A click on someone else's name opens the menu whose items send the user requests with the id and the
// nickname, from which no quote or "&" can break out; the administrator's items show only for an
// administrator, and one's own name opens nothing.
TEST_F(ChatPagesTest, NameMenusSendTheUserRequests)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> closeDisplay(display, &XCloseDisplay);
    UserInput user(display);
    Recorder recorder;
    const Rect bounds{10, 10, 320, 240};
    const auto view = Open(*probedSystem, recorder, "probe-chat.html", bounds);
    ASSERT_NE(view, nullptr) << Listed(recorder.events);
    PumpUntil([] { return false; }, 1s);
    const Rect at = window->Bounds();
    // Clicks an element the probe finds; false when it is not shown.
    const auto clickOn = [&](const std::string& selector) {
        const std::vector<std::string> place = Await(*view, recorder, "probeRect", {selector}, "probe", 1);
        if (place.empty() || place[0] == "hidden")
            return false;
        std::istringstream numbers(place[0]);
        int x = 0;
        int y = 0;
        numbers >> x >> y;
        recorder.events.clear();
        user.Click(at.x + bounds.x + x, at.y + bounds.y + y);
        // Past the double-click time, so no click pairs with the one before it.
        PumpUntil([] { return false; }, 500ms);
        return true;
    };
    view->CallPageFunction("sendMsg", {Cp("kim\"&x"), Cp("이름"), std::int64_t{-1}, Cp("닉\"&네임"), std::int64_t{0},
                                       std::int64_t{-1}, std::string("hello"), std::string("black")});
    const std::string argument = "(\"" + Cp("kimx&닉네임") + "\")";
    struct Item {
        const char* name;
        int admin;
        std::string selector;
        std::string request;  // empty: the item is not shown
    };
    const std::vector<Item> items{
        {"friend", 0, "#menu button:nth-child(1)", "addFriend javascript:addFriend" + argument},
        {"gift", 0, "#menu button:nth-child(2)", "sendKiwi javascript:sendKiwi" + argument},
        {"memo", 0, "#menu button:nth-child(3)", "sendMemo javascript:sendMemo" + argument},
        {"mute for others", 0, "#menu button:nth-child(4)", ""},
        {"mute", 1, "#menu button:nth-child(4)", "makeDumb javascript:makeDumb" + argument},
        {"friend for an administrator", 1, "#menu button:nth-child(1)", "addFriend javascript:addFriend" + argument},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        view->CallPageFunction("setAdmin", {std::int64_t{item.admin}});
        ASSERT_TRUE(clickOn("#lines .line:last-child .who"));
        const bool shown = clickOn(item.selector);
        EXPECT_EQ(shown, !item.request.empty());
        if (shown) {
            EXPECT_EQ(PageRequests(recorder), std::vector<std::string>{item.request}) << Listed(recorder.events);
        }
        // The menu closes after its item, or on a click elsewhere.
        user.Click(at.x + bounds.x + bounds.width - 30, at.y + bounds.y + bounds.height - 10);
        PumpUntil([] { return false; }, 500ms);
        EXPECT_EQ(Await(*view, recorder, "probeRect", {std::string("#menu")}, "probe", 1),
                  std::vector<std::string>{"hidden"});
    }

    // Freezing the room is for administrators only.
    view->CallPageFunction("setAdmin", {std::int64_t{0}});
    EXPECT_FALSE(clickOn("#freeze"));
    view->CallPageFunction("setAdmin", {std::int64_t{1}});
    ASSERT_TRUE(clickOn("#freeze"));
    EXPECT_EQ(PageRequests(recorder), std::vector<std::string>{"makeAllDumb javascript:makeAllDumb(\"\")"});

    // One's own line has no menu.
    view->CallPageFunction("sendMsg", {std::string("me"), std::string("me"), std::int64_t{-1}, std::string("me"),
                                       std::int64_t{-1}, std::int64_t{-1}, std::string("mine"), std::string("black")});
    ASSERT_TRUE(clickOn("#lines .line:last-child .who"));
    EXPECT_EQ(Await(*view, recorder, "probeRect", {std::string("#menu")}, "probe", 1),
              std::vector<std::string>{"hidden"});
    EXPECT_TRUE(PageRequests(recorder).empty()) << Listed(recorder.events);
}

}  // namespace
