/*
 * Drives a real GTK web view through pages kept in a temporary folder under the qxlocal scheme and
 * checks which of them load, what they may fetch and what they may run. Each fixture test makes a
 * message loop, a window and a GtkWebSystem rooted at that folder, writes files below it with Put
 * or Link, navigates a view, then pumps the loop until the Recorder shows the awaited event. A
 * CountingServer on the loopback address plays the web: its request count shows whether a local
 * page reached out, and its one page tries to pull local files in. Tests are skipped when the loop
 * cannot be created for want of a display.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

// A picture of one pixel.
const std::string kPicture("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
                           "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64"
                           "\xf8\xcf\x50\x0f\x00\x03\x86\x01\x80\x5a\x34\x7d\x6b\x00\x00\x00\x00\x49\x45\x4e\x44\xae"
                           "\x42\x60\x82",
                           70);

// Admits scripts, style sheets and pictures only from the page's own origin and nothing else, so
// in a page's head it makes any inline script and any picture from the server be refused.
constexpr const char* kPolicy =
    "<meta http-equiv='Content-Security-Policy' "
    "content=\"default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'\">";

// A server on 127.0.0.1 that counts what it is asked for and serves one web page.
class CountingServer {
public:
    // Registers one handler for every GET, binds a free loopback port and serves on its own
    // thread, then waits up to 500 turns of 10 ms, 5 s in all, for the server to run, so that a
    // test never asks it before it listens.
    CountingServer()
    {
        // Every GET is counted, whatever path it names, so Requests reveals any fetch at all from
        // a local page; only /web is answered and every other path gets 404.
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            ++m_requests;
            if (request.path == "/web") {
                response.set_content(m_page, "text/html; charset=utf-8");
                return;
            }
            response.status = 404;
        });
        // Each connection is closed after one request.
        m_server.set_keep_alive_max_count(1);
        // The port is chosen here and then used by Url for every address the tests build.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop is called, which is why it runs on a thread of its
        // own.
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~CountingServer()
    {
        // stop must come before join, or join would wait for a listen that never returns.
        m_server.stop();
        m_thread.join();
    }
    CountingServer(const CountingServer&) = delete;
    CountingServer& operator=(const CountingServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Set before the server is asked for it.
    void SetPage(const std::string& html) { m_page = html; }
    int Requests() const { return m_requests; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::string m_page;
    // Atomic because it is incremented on the server thread while the test thread reads it.
    std::atomic<int> m_requests{0};
};

// Members are destroyed in reverse order, so the server stops first, then the web system, window
// and loop go, and the root folder is removed last, after everything that reads from it.
class LocalPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Containers cannot start the web process's sandbox; the program itself never turns it off.
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    }

    // Builds each piece after the one it needs: the loop, then a window on it, then the web system
    // on the loop and the root. Every test gets pack/done.html as a page known to load.
    void SetUp() override
    {
        loop = GtkMessageLoop::Create();
        if (!loop)
            GTEST_SKIP() << "no X display";
        ASSERT_FALSE(root.Path().empty());
        WindowOptions options;
        options.title = "local pages";
        options.bounds = {60, 60, 640, 480};
        options.showInTaskbar = false;
        window = loop->CreateWindow(options, windowHandler);
        // The root passed here is the folder qxlocal pages are read from; NoRootNoPages shows that
        // a system made without one serves nothing.
        web = std::make_unique<GtkWebSystem>(*loop, "", root.Path());
        Put("pack/done.html", "<html><head><title>done</title></head><body>done</body></html>");
    }

    // Writes a file below the root, making its folders.
    void Put(const std::string& path, const std::string& content)
    {
        // The path is relative to the root: for "pack/style/page.css", create_directories makes
        // pack/style before the file is written in binary mode.
        const std::filesystem::path file = std::filesystem::path(root.Path()) / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    // The target is stored as given and resolved from the link's own folder, so
    // Link("pack/link.html", "../outside.html") points at root/outside.html.
    void Link(const std::string& path, const std::string& target)
    {
        std::filesystem::create_symlink(target, std::filesystem::path(root.Path()) / path);
    }

    // allowedPrefixes bounds what the view may load, as IsLoadableWebAddress shows; requestNames
    // are the handler names a page can post to, such as window.webkit.messageHandlers.probe, which
    // the Recorder logs as "request probe <text>".
    std::unique_ptr<WebView> MakeView(Recorder& recorder, std::vector<std::string> allowedPrefixes,
                                      std::vector<std::string> requestNames = {})
    {
        WebViewOptions options;
        options.allowedPrefixes = std::move(allowedPrefixes);
        options.requestNames = std::move(requestNames);
        return web->CreateView(window->Handle(), {10, 10, 600, 400}, options, recorder);
    }

    // Runs the loop until it is idle, repeatedly, sleeping 5 ms between turns so the web process
    // can make progress, until done holds or the limit passes. done is checked once more at the
    // end, so a result reached on the last turn still counts.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            loop->RunUntilIdle();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }

    // Waits for a complete event, not a commit, so it also returns true when the load was refused,
    // as long as a complete event names the address; tests check commits separately.
    bool Load(WebView& view, Recorder& recorder, const std::string& address)
    {
        view.Navigate(address);
        return PumpUntil([&] { return recorder.Completed(address); });
    }

    obk::test::TempDir root;
    std::unique_ptr<GtkMessageLoop> loop;
    webtest::NullWindowHandler windowHandler;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<GtkWebSystem> web;
    CountingServer server;
};

TEST(LocalPageAddressTest, NamesThePackAndTheFile)
{
    EXPECT_STREQ(kLocalPageScheme, "qxlocal");
    EXPECT_EQ(LocalPageAddress("emoticon", "chat.html"), "qxlocal://emoticon/chat.html");
    EXPECT_EQ(LocalPageAddress("emoticon", "em/03.png"), "qxlocal://emoticon/em/03.png");
    EXPECT_TRUE(IsLoadableWebAddress("qxlocal://emoticon/chat.html", {"qxlocal://emoticon/"}));
    EXPECT_FALSE(IsLoadableWebAddress("qxlocal://emoticon/chat.html", {}));
    EXPECT_FALSE(IsLoadableWebAddress("qxlocal://other/chat.html", {"qxlocal://emoticon/"}));
}

// A page of a pack loads with its own script, style sheet and picture under a policy that admits only 'self';
// its inline script and a picture from the web are refused, and its texts are read as UTF-8.
TEST_F(LocalPagesTest, PageLoadsWithItsOwnFilesUnderItsPolicy)
{
    // If the policy failed, the inline script would set the title to "inline ran" and the web
    // picture would reach the server, so the probe text "title waiting", "web picture 0" and a
    // request count of 0 together show that it held.
    Put("pack/page.html", std::string("<!DOCTYPE html><html><head>") + kPolicy +
                              "<title>waiting</title><link rel='stylesheet' href='style/page.css'></head><body>"
                              "<p id='styled'>styled</p><img id='own' src='pic.png'>"
                              "<img id='web' src='" + server.Url("/picture.png") + "'>"
                              "<script>document.title = 'inline ran';</script>"
                              "<script src='sub/page.js'></script></body></html>");
    // The computed colour rgb(1, 2, 3) proves the style sheet in a subfolder was read.
    Put("pack/style/page.css", "#styled { color: rgb(1, 2, 3); }");
    Put("pack/pic.png", kPicture);
    // Runs on load, once the pictures have settled, and posts one line through the probe handler.
    Put("pack/sub/page.js",
        "window.addEventListener('load', function () {"
        "  var own = document.getElementById('own'), web = document.getElementById('web');"
        "  window.webkit.messageHandlers.probe.postMessage("
        "    'colour ' + getComputedStyle(document.getElementById('styled')).color +"
        "    ', own picture ' + own.naturalWidth + ', web picture ' + web.naturalWidth + ', title ' + document.title);"
        "});");
    // No charset named in the page itself: the answer's content type names it.
    Put("pack/korean.html", "<html><head><title>한글 제목</title></head><body>한글</body></html>");

    Recorder recorder;
    // Only this pack is admitted, and probe is the single handler name the page may post to.
    const auto view = MakeView(recorder, {"qxlocal://pack/"}, {"probe"});
    ASSERT_NE(view, nullptr);
    const std::string page = LocalPageAddress("pack", "page.html");
    ASSERT_TRUE(Load(*view, recorder, page)) << Listed(recorder.events);
    // The load message can arrive after the document completes, so the test pumps again until it
    // comes.
    ASSERT_TRUE(PumpUntil([&] { return !recorder.Of("request").empty(); })) << Listed(recorder.events);
    EXPECT_EQ(recorder.Of("request"),
              std::vector<std::string>{"probe colour rgb(1, 2, 3), own picture 1, web picture 0, title waiting"});
    // A single commit: the page's style sheet, script and picture do not count as navigations.
    EXPECT_EQ(recorder.Of("commit"), std::vector<std::string>{page});
    EXPECT_EQ(server.Requests(), 0);

    const std::string korean = LocalPageAddress("pack", "korean.html");
    ASSERT_TRUE(Load(*view, recorder, korean)) << Listed(recorder.events);
    // The view reports its title in CP949, so the expected text is converted; a failed conversion
    // gives "?" instead.
    EXPECT_EQ(view->Title(), util::Cp949::FromUtf8("한글 제목").value_or("?"));
}

// Only what names a plain file of a pack loads: no way leads out of the root or through a symbolic link, and
// files of other kinds, too large or not regular, fail as a missing one does.
TEST_F(LocalPagesTest, OnlyPlainFilesOfAPackLoad)
{
    Put("outside.html", "<title>outside</title>");
    Put("pack/sub/inner.html", "<title>inner</title>");
    Put("pack/.hidden.html", "<title>hidden</title>");
    Put("pack/notes.txt", "notes");
    Put("pack/noext", "<title>no extension</title>");
    Put("pack/page.HTML", "<title>upper case</title>");
    // "<title>exact</title>" is 20 bytes, so the file is exactly 1024 × 1024 bytes; big.html below
    // has an 18-byte head plus 1048559 spaces, one byte more, and must fail.
    Put("pack/exact.html", "<title>exact</title>" + std::string(1024 * 1024 - 20, ' '));
    Put("pack/big.html", "<title>big</title>" + std::string(1024 * 1024 - 17, ' '));
    // A folder and a FIFO with page names, so only the file type tells them apart from pages.
    std::filesystem::create_directories(std::filesystem::path(root.Path()) / "pack/dir.html");
    ASSERT_EQ(mkfifo((root.Path() + "/pack/fifo.html").c_str(), 0600), 0);
    // link.html leads out of the pack, sublink makes a folder inside it a link, and linked names
    // the whole pack by another name from the root.
    Link("pack/link.html", "../outside.html");
    Link("pack/sublink", "sub");
    Link("linked", "pack");

    struct Case {
        std::string address;
        bool loads;
    };
    const std::vector<Case> cases{
        {"qxlocal://pack/sub/inner.html", true},
        {"qxlocal://pack/exact.html", true},
        {"qxlocal://pack/../outside.html", false},
        {"qxlocal://pack/%2E%2E/outside.html", false},
        {"qxlocal://pack/sub/..%2F..%2Foutside.html", false},
        {"qxlocal://../outside.html", false},
        {"qxlocal://pack//done.html", false},
        {"qxlocal://pack/", false},
        {"qxlocal://pack", false},
        {"qxlocal://pack/missing.html", false},
        {"qxlocal://pack/link.html", false},
        {"qxlocal://pack/sublink/inner.html", false},
        {"qxlocal://linked/done.html", false},
        {"qxlocal://pack/.hidden.html", false},
        {"qxlocal://pack/notes.txt", false},
        {"qxlocal://pack/noext", false},
        {"qxlocal://pack/page.HTML", false},
        {"qxlocal://pack/big.html", false},
        {"qxlocal://pack/dir.html", false},
        {"qxlocal://pack/fifo.html", false},
    };
    Recorder recorder;
    const auto view = MakeView(recorder, {"qxlocal://"});
    ASSERT_NE(view, nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& test = cases[i];
        SCOPED_TRACE(test.address);
        // Cleared each round, so the wait and the commit count look only at this case.
        recorder.events.clear();
        view->Navigate(test.address);
        // A refused address still produces a complete event, so waiting for any complete event
        // works for both outcomes.
        ASSERT_TRUE(PumpUntil([&] { return !recorder.Of("complete").empty(); })) << Listed(recorder.events);
        // Whatever the address could still cause comes before the next page.
        const std::string done = "qxlocal://pack/done.html?" + std::to_string(i);
        ASSERT_TRUE(Load(*view, recorder, done)) << Listed(recorder.events);
        const std::vector<std::string> commits = recorder.Of("commit");
        ASSERT_FALSE(commits.empty());
        EXPECT_EQ(commits.back(), done);
        // A case that loads commits its own address and then done, giving 2; a refused one commits
        // only done, giving 1. back() is checked first so that the count is known to come from
        // this round.
        EXPECT_EQ(commits.size(), test.loads ? 2u : 1u) << Listed(recorder.events);
    }
}

// A view loads the local pages only when its prefixes name them, and a web page cannot show, embed or run
// them even in a view that may load them itself.
TEST_F(LocalPagesTest, OnlyViewsThatNameThemLoadThemAndWebPagesCannotEmbedThem)
{
    Put("pack/pic.png", kPicture);
    Put("pack/page.html", std::string("<html><head>") + kPolicy + "<title>page</title></head><body>"
                                                                  "<script src='page.js'></script></body></html>");
    Put("pack/page.js", "window.webkit.messageHandlers.probe.postMessage('local page ran');");
    // The web page tries to show a local picture, embed a local page and run a local script; its
    // onload writes the picture's width into the title, so "picture 0" means the picture was
    // refused.
    server.SetPage("<html><head><title>web</title></head><body>"
                   "<img id='pic' src='qxlocal://pack/pic.png'>"
                   "<iframe src='qxlocal://pack/page.html'></iframe>"
                   "<script src='qxlocal://pack/page.js'></script>"
                   "<script>onload = function() {"
                   "  document.title = 'picture ' + document.getElementById('pic').naturalWidth;"
                   "};</script></body></html>");
    const std::string page = LocalPageAddress("pack", "page.html");

    struct Case {
        const char* name;
        std::vector<std::string> allowedPrefixes;
        std::vector<std::string> commits;
    };
    // "not named" admits nothing, "other pack" admits only a prefix that misses this pack, and
    // "named" admits this pack; only the last should commit the page.
    const std::vector<Case> cases{
        {"not named", {}, {}},
        {"other pack", {"qxlocal://other/"}, {}},
        {"named", {"qxlocal://pack/"}, {page}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Recorder recorder;
        const auto view = MakeView(recorder, test.allowedPrefixes, {"probe"});
        ASSERT_NE(view, nullptr);
        view->Navigate(page);
        // A refused view still reports "before", so the wait can end there; the named view must
        // also finish the page and post its probe message before the test goes on.
        ASSERT_TRUE(PumpUntil([&] {
            return recorder.Has("before " + page) &&
                   (test.commits.empty() || (recorder.Completed(page) && !recorder.Of("request").empty()));
        })) << Listed(recorder.events);
        const std::string web = server.Url("/web");
        ASSERT_TRUE(Load(*view, recorder, web)) << Listed(recorder.events);
        EXPECT_EQ(view->Title(), "picture 0");
        std::vector<std::string> commits = test.commits;
        commits.push_back(web);
        // Only the web address follows the local commit: the iframe adds no commit of its own.
        EXPECT_EQ(recorder.Of("commit"), commits) << Listed(recorder.events);
        std::vector<std::string> requests;
        if (!test.commits.empty())
            requests.push_back("probe local page ran");
        // At most one "local page ran", posted by the local page itself; the web page's script and
        // iframe must not run page.js again.
        EXPECT_EQ(recorder.Of("request"), requests) << Listed(recorder.events);
    }
}

// Without a folder for them, the local pages do not exist.
TEST_F(LocalPagesTest, NoRootNoPages)
{
    // Made with the loop only, so this system has no folder to serve pages from.
    GtkWebSystem bare(*loop);
    Recorder recorder;
    WebViewOptions options;
    options.allowedPrefixes = {"qxlocal://"};
    const auto view = bare.CreateView(window->Handle(), {10, 10, 600, 400}, options, recorder);
    ASSERT_NE(view, nullptr);
    const std::string page = LocalPageAddress("pack", "done.html");
    // Load still succeeds because a complete event arrives, yet no commit occurs for an existing
    // pack file.
    ASSERT_TRUE(Load(*view, recorder, page)) << Listed(recorder.events);
    EXPECT_TRUE(recorder.Of("commit").empty()) << Listed(recorder.events);
}

}  // namespace
