#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Lib/util/Cp949.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/GtkWebSystem.h"
#include "service/ObkService.h"
#include "tests/platform/gtk/web/WebRecorder.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

std::string Cp949Of(const char* utf8)
{
    return util::Cp949::FromUtf8(utf8).value_or("?");
}

using webtest::Listed;
using webtest::NullWindowHandler;
using webtest::Recorder;

// Fixture pages on 127.0.0.1, with the paths asked for.
class PageServer {
public:
    PageServer()
    {
        // Answers only when released (or after ten seconds): a page that needs it never finishes loading.
        m_server.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_requested.push_back("/slow");
            m_released.wait_for(lock, 10s, [this] { return m_release; });
            response.status = 404;
        });
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_requested.push_back(request.path);
            const auto page = m_pages.find(request.path);
            if (page == m_pages.end()) {
                response.status = 404;
                return;
            }
            response.set_content(page->second, "text/html; charset=utf-8");
        });
        // The engine keeps connections open; the server would wait for them when it stops.
        m_server.set_keep_alive_max_count(1);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(10ms);
    }
    ~PageServer()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
        m_server.stop();
        m_thread.join();
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    void Put(const std::string& path, const std::string& html)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pages[path] = html;
    }
    bool WasRequested(const std::string& path)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_requested.begin(), m_requested.end(), path) != m_requested.end();
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_pages;
    std::vector<std::string> m_requested;
    std::condition_variable m_released;
    bool m_release = false;
};

constexpr const char* kDonePage = "<html><head><title>done</title></head><body>done</body></html>";

class GtkWebViewTest : public ::testing::Test {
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
        WindowOptions options;
        options.title = "web";
        options.bounds = {60, 60, 640, 480};
        options.showInTaskbar = false;
        window = loop->CreateWindow(options, windowHandler);
        web = std::make_unique<GtkWebSystem>(*loop);
        pages.Put("/done", kDonePage);
    }

    std::unique_ptr<WebView> MakeView(Recorder& recorder, WebViewOptions options = {})
    {
        return web->CreateView(window->Handle(), {10, 10, 600, 400}, options, recorder);
    }

    // Runs the loop until the condition holds or the time is up; answers the condition.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            loop->RunUntilIdle();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }

    // Loads the address through the program and waits for its document; false when it never completes.
    bool Load(WebView& view, Recorder& recorder, const std::string& address)
    {
        view.Navigate(address);
        return PumpUntil([&] {
            const auto completes = recorder.Of("complete");
            return std::any_of(completes.begin(), completes.end(),
                               [&](const std::string& c) { return c.starts_with(address + " |"); });
        });
    }

    std::unique_ptr<GtkMessageLoop> loop;
    NullWindowHandler windowHandler;
    std::unique_ptr<platform::Window> window;
    PageServer pages;
    std::unique_ptr<GtkWebSystem> web;
};

// Every way a page or the program navigates reaches the handler once, with the address the page meant, and a
// vetoed address is neither loaded nor completed.
TEST_F(GtkWebViewTest, EveryNavigationReachesTheVetoOnceWithItsAddress)
{
    struct Case {
        const char* name;
        std::string page;      // served and loaded first; empty: the program navigates itself
        std::string navigate;  // what the program navigates to when there is no page
        std::string expected;
    };
    const std::vector<Case> cases{
        {"click",
         "<a id='l' href='app://mymsg/write?Receiver=Bob&amp;text=a%26b%20c%22d'>x</a>"
         "<script>onload = function() { document.getElementById('l').click(); };</script>",
         "", "app://mymsg/write?Receiver=Bob&text=a%26b%20c%22d"},
        {"location.href", "<script>onload = function() { location.href = 'APP://MYMSG/WRITE?Receiver=Bob'; };</script>",
         "", "app://MYMSG/WRITE?Receiver=Bob"},
        {"raw space and quote", "<script>onload = function() { location.href = 'app://chat/say?t=a b\"c'; };</script>",
         "", "app://chat/say?t=a%20b%22c"},
        {"meta refresh", "<html><head><meta http-equiv='refresh' content='0;url=app://close'></head></html>", "",
         "app://close"},
        {"form submit",
         "<form id='f' action='app://friend/selected' method='get'>"
         "<input name='id1' value='kim'><input name='id2' value='lee'></form>"
         "<script>onload = function() { document.getElementById('f').submit(); };</script>",
         "", "app://friend/selected?id1=kim&id2=lee"},
        {"iframe", "<iframe src='app://popup/open?pop_title=%ED%8C%9D%EC%97%85&amp;x=1'></iframe>", "",
         "app://popup/open?pop_title=" + Cp949Of("팝업") + "&x=1"},
        {"program", "", "app://close", "app://close"},
        {"program with Korean text", "", "app://memo/write?to=" + Cp949Of("김민수") + "&t=%26",
         "app://memo/write?to=" + Cp949Of("김민수") + "&t=%26"},
    };
    Recorder recorder;
    recorder.allow = [](const std::string& address) { return address.starts_with("http://127.0.0.1:"); };
    const auto view = MakeView(recorder);
    ASSERT_NE(view, nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& test = cases[i];
        SCOPED_TRACE(test.name);
        recorder.events.clear();
        const std::string path = "/case" + std::to_string(i);
        const std::string page = pages.Url(path);
        if (!test.page.empty()) {
            pages.Put(path, test.page);
            view->Navigate(page);
        } else {
            view->Navigate(test.navigate);
        }
        ASSERT_TRUE(PumpUntil([&] {
            const auto completes = recorder.Of("complete");
            return recorder.Has("before " + test.expected) &&
                   (test.page.empty() || std::any_of(completes.begin(), completes.end(), [&](const std::string& c) {
                        return c.starts_with(page + " |");
                    }));
        })) << Listed(recorder.events);
        // Whatever the veto could still cause comes before the program's next page.
        const std::string done = pages.Url("/done?" + std::to_string(i));
        ASSERT_TRUE(Load(*view, recorder, done)) << Listed(recorder.events);

        const std::vector<std::string> loaded =
            test.page.empty() ? std::vector<std::string>{done} : std::vector<std::string>{page, done};
        std::vector<std::string> befores = loaded;
        befores.insert(befores.end() - 1, test.expected);
        EXPECT_EQ(recorder.Of("before"), befores) << Listed(recorder.events);
        EXPECT_EQ(recorder.Of("commit"), loaded) << Listed(recorder.events);
        std::vector<std::string> completed;
        for (const std::string& complete : recorder.Of("complete"))
            completed.push_back(complete.substr(0, complete.find(" |")));
        EXPECT_EQ(completed, loaded) << Listed(recorder.events);
        EXPECT_EQ(view->Address(), done);
        EXPECT_EQ(view->Title(), "done");
    }
}

// What the view's scheme rule refuses is never requested, whatever the handler says, and a page's new windows
// are only reported.
TEST_F(GtkWebViewTest, RefusedSchemesAreNeverLoaded)
{
    Recorder recorder;
    const auto view = MakeView(recorder);
    ASSERT_NE(view, nullptr);
    struct Refused {
        const char* name;
        std::string address;
    };
    const std::vector<Refused> refused{{"local file", "file:///etc/hostname"}, {"unknown scheme", "foo://x"}};
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const Refused& test = refused[i];
        SCOPED_TRACE(test.name);
        recorder.events.clear();
        view->Navigate(test.address);
        ASSERT_TRUE(PumpUntil([&] { return recorder.Has("before " + test.address); })) << Listed(recorder.events);
        const std::string done = pages.Url("/done?" + std::to_string(i));
        ASSERT_TRUE(Load(*view, recorder, done)) << Listed(recorder.events);
        EXPECT_EQ(recorder.Of("before"), (std::vector<std::string>{test.address, done}));
        EXPECT_EQ(recorder.Of("commit"), std::vector<std::string>{done});
    }

    // A page's own link to an unknown scheme; its link to a local file the engine drops by itself.
    pages.Put("/links", "<a id='file' href='file:///etc/hostname'>f</a><a id='foo' href='foo://x'>u</a>"
                        "<script>onload = function() {"
                        "  document.getElementById('file').click(); document.getElementById('foo').click();"
                        "};</script>");
    recorder.events.clear();
    const std::string links = pages.Url("/links");
    ASSERT_TRUE(Load(*view, recorder, links));
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("before foo://x"); })) << Listed(recorder.events);
    const std::string done = pages.Url("/done?links");
    ASSERT_TRUE(Load(*view, recorder, done)) << Listed(recorder.events);
    EXPECT_EQ(recorder.Of("commit"), (std::vector<std::string>{links, done}));
    for (const std::string& before : recorder.Of("before"))
        EXPECT_NE(before, "file:///etc/hostname") << "the engine let a web page link to a local file";
}

// The pointer reaches the view where it lies on the window, as it reaches any control: a user's click on a link
// that opens a new window is only reported (the engine opens nothing for a page's script alone), and nothing is
// requested for it.
TEST_F(GtkWebViewTest, PointerClicksReachTheViewAndNewWindowsAreOnlyReported)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const std::unique_ptr<Display, decltype(&XCloseDisplay)> closeDisplay(display, &XCloseDisplay);
    Recorder recorder;
    recorder.allow = [](const std::string& address) { return address.starts_with("http://127.0.0.1:"); };
    const auto view = MakeView(recorder);
    ASSERT_NE(view, nullptr);
    const std::string elsewhere = pages.Url("/elsewhere");
    pages.Put("/elsewhere", kDonePage);
    pages.Put("/targets", "<html><head><style>body { margin: 0; } a { display: block; height: 100px; }</style></head>"
                          "<body><a target='_blank' href='" + elsewhere + "'>web</a>"
                          "<a target='_blank' href='app://mymsg/write'>app</a>"
                          "<a href='app://clicked'>same</a>"
                          "<a href='#' onclick=\"window.open('" + elsewhere + "?opened'); return false;\">open</a>"
                          "</body></html>");
    window->Show(true);
    ASSERT_TRUE(Load(*view, recorder, pages.Url("/targets")));
    // The first frame of the page reaches the screen some time after it has loaded.
    PumpUntil([] { return false; }, 1s);

    struct Click {
        const char* name;
        int y;  // in the view
        std::string expected;
    };
    const std::vector<Click> clicks{
        {"new window on the web", 50, "new " + elsewhere},
        {"new window of the program", 150, "new app://mymsg/write"},
        {"link in the view", 250, "before app://clicked"},
        {"window.open", 350, "new " + elsewhere + "?opened"},
    };
    const Rect windowBounds = window->Bounds();
    const Rect viewBounds = view->Bounds();
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.name);
        recorder.events.clear();
        XTestFakeMotionEvent(display, -1, windowBounds.x + viewBounds.x + 50, windowBounds.y + viewBounds.y + click.y,
                             CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        ASSERT_TRUE(PumpUntil([&] { return recorder.Has(click.expected); })) << Listed(recorder.events);
        // Past the double-click time, so no click pairs with the one before it.
        PumpUntil([] { return false; }, 500ms);
        EXPECT_EQ(recorder.events, std::vector<std::string>{click.expected});
    }
    EXPECT_FALSE(pages.WasRequested("/elsewhere"));
}

// Page functions get their arguments as values, whatever characters the texts hold; calls made before the page
// has loaded wait for it, and only the names of plain identifiers are called.
TEST_F(GtkWebViewTest, PageFunctionsGetTypedArgumentsInOrder)
{
    pages.Put("/echo", "<html><head><title>echo</title><script>"
                       "function echo(a, b) { window.webkit.messageHandlers.out.postMessage(String(a) + '|' + b); }"
                       "</script></head><body></body></html>");
    Recorder recorder;
    WebViewOptions options;
    options.requestNames = {"out"};
    const auto view = MakeView(recorder, options);
    ASSERT_NE(view, nullptr);
    const std::string korean = Cp949Of("안녕하세요, 팝업");
    struct Call {
        std::string name;
        std::vector<PageArgument> arguments;
    };
    const std::vector<Call> calls{
        {"echo", {std::string("before any page"), std::int64_t{1}}},
        {"echo", {std::string("it's"), std::int64_t{2}}},
        {"echo", {std::string("say \"hi\""), std::int64_t{-3}}},
        {"echo", {std::string("back\\slash\\"), std::string("\\'")}},
        {"echo", {std::string("</script><script>echo('injected', 0)</script>"), std::string("line\nbreak")}},
        {"echo", {korean, std::int64_t{4294967296000}}},
        {"echo", {std::int64_t{-9007199254740991}, std::string("${b}")}},
        // Names that are no plain identifier: a script built from them would have called echo itself.
        {"echo('x', 'y');void", {}},
        {"1echo", {std::string("digit")}},
        {"", {}},
        {"echo", {std::string("last"), std::int64_t{0}}},
    };
    const std::vector<std::string> expected{
        "out before any page|1",
        "out it's|2",
        "out say \"hi\"|-3",
        "out back\\slash\\|\\'",
        "out </script><script>echo('injected', 0)</script>|line\nbreak",
        "out " + korean + "|4294967296000",
        "out -9007199254740991|${b}",
        "out last|0",
    };
    // The first call is made before the view has any page; the next while its page is still loading.
    view->CallPageFunction(calls[0].name, calls[0].arguments);
    view->Navigate(pages.Url("/echo"));
    view->CallPageFunction(calls[1].name, calls[1].arguments);
    ASSERT_TRUE(PumpUntil([&] { return !recorder.Of("complete").empty(); }));
    for (std::size_t i = 2; i < calls.size(); ++i)
        view->CallPageFunction(calls[i].name, calls[i].arguments);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("request out last|0"); })) << Listed(recorder.events);
    EXPECT_EQ(recorder.Of("request"), expected);
}

// A page reaches the program only through the names of its own view, even beside a view with names in the
// same web process.
TEST_F(GtkWebViewTest, OnlyAViewWithRequestNamesHearsItsPage)
{
    pages.Put("/probe", "<script>onload = function() {"
                        "  var out = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.out;"
                        "  document.title = out ? 'channel' : 'no channel';"
                        "  try { window.webkit.messageHandlers.out.postMessage('from the page'); } catch (e) {}"
                        "};</script>");
    struct Case {
        const char* name;
        std::vector<std::string> requestNames;
        std::string title;
        std::vector<std::string> requests;
    };
    // The view without names comes first, so that its page would be heard before the other's if at all.
    const std::vector<Case> cases{
        {"no names", {}, "no channel", {}},
        {"named", {"out"}, "channel", {"out from the page"}},
    };
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::vector<std::unique_ptr<WebView>> views;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        recorders.push_back(std::make_unique<Recorder>());
        WebViewOptions options;
        options.requestNames = test.requestNames;
        options.processGroup = "probe";
        views.push_back(MakeView(*recorders.back(), options));
        ASSERT_NE(views.back(), nullptr);
        views.back()->Navigate(pages.Url("/probe"));
        ASSERT_TRUE(PumpUntil([&] { return recorders.back()->Has("title " + test.title); }))
            << Listed(recorders.back()->events);
    }
    ASSERT_TRUE(PumpUntil([&] { return !recorders.back()->Of("request").empty(); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(recorders[i]->Of("request"), cases[i].requests);
    }
}

// A view that is not shown still loads its page and reports it with its title; showing and placing it is
// remembered as asked.
TEST_F(GtkWebViewTest, HiddenViewLoadsAndReportsItsTitle)
{
    // The service's pages allow no script but their own; the title is known all the same.
    pages.Put("/hidden", "<html><head><meta http-equiv='Content-Security-Policy' content=\"script-src 'self'\">"
                         "<title>숨은 페이지</title></head><body>hidden</body></html>");
    Recorder recorder;
    WebViewOptions options;
    options.visible = false;
    const auto view = MakeView(recorder, options);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsVisible());
    const std::string address = pages.Url("/hidden");
    ASSERT_TRUE(Load(*view, recorder, address)) << Listed(recorder.events);
    const std::string title = Cp949Of("숨은 페이지");
    EXPECT_TRUE(recorder.Has("complete " + address + " | " + title)) << Listed(recorder.events);
    EXPECT_TRUE(recorder.Has("title " + title));
    EXPECT_EQ(view->Title(), title);
    EXPECT_EQ(view->Address(), address);
    EXPECT_FALSE(view->IsVisible());

    view->SetBounds({5, 6, 70, 80});
    view->Show(true);
    EXPECT_EQ(view->Bounds(), (Rect{5, 6, 70, 80}));
    EXPECT_TRUE(view->IsVisible());
}

// A load that fails reports its document as IE did, with the failed address; a load that the program replaces
// by another before it has finished reports none of its own.
TEST_F(GtkWebViewTest, FailedLoadsReportTheirDocumentAndReplacedOnesNone)
{
    pages.Put("/stalled", "<html><head><title>stalled</title></head><body><img src='/slow'></body></html>");
    Recorder recorder;
    const auto view = MakeView(recorder);
    ASSERT_NE(view, nullptr);

    // A port held without listening refuses every connection.
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    const std::unique_ptr<int, void (*)(int*)> closeHolder(new int(holder), [](int* fd) {
        close(*fd);
        delete fd;
    });
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(local);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr*>(&local), &length), 0);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(local.sin_port)) + "/";
    ASSERT_TRUE(Load(*view, recorder, refused)) << Listed(recorder.events);
    EXPECT_TRUE(recorder.Of("commit").empty());
    EXPECT_EQ(recorder.Of("complete"), std::vector<std::string>{refused + " | "});

    recorder.events.clear();
    const std::string stalled = pages.Url("/stalled");
    view->Navigate(stalled);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Has("commit " + stalled) && pages.WasRequested("/slow"); }));
    const std::string done = pages.Url("/done");
    ASSERT_TRUE(Load(*view, recorder, done)) << Listed(recorder.events);
    EXPECT_EQ(recorder.Of("commit"), (std::vector<std::string>{stalled, done}));
    EXPECT_EQ(recorder.Of("complete"), std::vector<std::string>{done + " | done"}) << Listed(recorder.events);
}
// A view destroyed from inside the engine's own signal (which the program does not do, but a handler might)
// leaves quietly, and the other views go on.
TEST_F(GtkWebViewTest, ViewDestroyedInsideItsVetoLeavesQuietly)
{
    Recorder recorder;
    std::unique_ptr<WebView> view = MakeView(recorder);
    ASSERT_NE(view, nullptr);
    recorder.allow = [&view](const std::string& address) {
        if (address == "app://close")
            view.reset();
        return false;
    };
    view->Navigate("app://close");
    ASSERT_TRUE(PumpUntil([&] { return view == nullptr; }));

    Recorder other;
    const auto next = MakeView(other);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(Load(*next, other, pages.Url("/done"))) << Listed(other.events);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"before app://close"});
}

// The service's pages over https load when its own authority is trusted, and fail as any page does otherwise.
TEST_F(GtkWebViewTest, HttpsPagesLoadOnlyUnderTheTrustedAuthority)
{
    const obk::test::TempDir data;
    ASSERT_FALSE(data.Path().empty());
    obk::ObkService service;
    obk::ServiceConfig config;
    config.dataDir = data.Path();
    config.httpPort = 0;
    config.httpsPort = 0;
    ASSERT_TRUE(service.Start(config)) << service.Error();
    const std::string address = service.DescriptorAddress();
    ASSERT_TRUE(address.starts_with("https://127.0.0.1:"));
    struct Case {
        const char* name;
        std::string caFile;
        std::vector<std::string> commits;
    };
    const std::vector<Case> cases{
        {"trusted", service.CaPath(), {address}},
        {"untrusted", "", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GtkWebSystem system(*loop, test.caFile);
        Recorder recorder;
        const auto view = system.CreateView(window->Handle(), {10, 10, 600, 400}, {}, recorder);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Load(*view, recorder, address)) << Listed(recorder.events);
        EXPECT_EQ(recorder.Of("before"), std::vector<std::string>{address});
        EXPECT_EQ(recorder.Of("commit"), test.commits);
        EXPECT_EQ(recorder.Of("complete").size(), 1u) << Listed(recorder.events);
    }
    service.Stop();
}

}  // namespace
