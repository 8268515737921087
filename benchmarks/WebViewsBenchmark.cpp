// The cost of the browser views the main window opens at once: the programme title, the news line, the tab
// menu and the side panel's content, all four from obk-service, in one window. Each view in a web process of
// its own, beside all four in one shared process, in the same run: the time from creating the side panel's view
// to its document being complete, and the proportional memory (PSS) of this program with every process it
// started (the stand-in service left out) once all four have completed. Needs an X display:
//   build/benchmarks/web_views_benchmark [runs]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/GtkWebSystem.h"

// Declared so that posix_spawn hands this program's own environment to the service.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// All four views must reach document complete within this time, or the program ends with an error.
constexpr auto kLoadLimit = 60s;
// How long Start waits for the service to print its "ready" line.
constexpr auto kServiceLimit = 30s;
// How long a run waits, after its views are gone, for their processes to exit before the next run
// starts anyway.
constexpr auto kProcessesGoneLimit = 15s;

// obk-service as a child with its standard output on a pipe; stopped when the object goes.
class ServiceProcess {
public:
    ServiceProcess() = default;
    // Asks the service to stop with SIGTERM and polls for its exit every 20 ms; after 10 s it
    // sends SIGKILL and reaps it. m_pid stays -1 after a failed spawn, so no signal goes out then.
    ~ServiceProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            const auto deadline = Clock::now() + 10s;
            while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
                if (Clock::now() > deadline) {
                    kill(m_pid, SIGKILL);
                    waitpid(m_pid, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(20ms);
            }
        }
        if (m_output >= 0)
            close(m_output);
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // Starts the service on free ports and waits until it is ready; false when it did not come up.
    bool Start(const std::string& dataDir)
    {
        // Close-on-exec keeps both raw pipe ends out of the child; the dup2 below gives it only
        // the write end, as its standard output.
        std::array<int, 2> pipeEnds{};
        if (pipe2(pipeEnds.data(), O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        // Port 0 on every listener lets the service choose free ports, so the only address learnt
        // is the one it prints on its "descriptor-http" line.
        std::vector<std::string> arguments{OBK_SERVICE_PATH, "--data", dataDir, "--http-port", "0",
                                           "--https-port", "0", "--chat-port", "0", "--room-port", "0",
                                           "--headcount-port", "0"};
        // posix_spawn wants a null-terminated array of char*; these point into arguments, which
        // outlives the call.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&m_pid, OBK_SERVICE_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Without this close the parent would still hold a writer, and ReadLine would wait for the
        // deadline instead of seeing end-of-file when the child exits.
        close(pipeEnds[1]);
        m_output = pipeEnds[0];
        // The pipe's read end is kept even on failure; the destructor closes it, and m_pid = -1
        // keeps it from signalling.
        if (failed != 0) {
            m_pid = -1;
            return false;
        }
        const auto deadline = Clock::now() + kServiceLimit;
        // Lines before "ready" are scanned for the descriptor address; "descriptor-http " is 16
        // characters, so the rest of the line is the address. Ready counts as success only when
        // that line came first.
        while (const auto line = ReadLine(deadline)) {
            if (line->starts_with("descriptor-http "))
                m_descriptor = line->substr(16);
            if (*line == "ready")
                return !m_descriptor.empty();
        }
        return false;
    }

    pid_t Pid() const { return m_pid; }
    const std::string& DescriptorAddress() const { return m_descriptor; }

private:
    // Returns the next complete line, reading up to 4096 bytes at a time and polling only for the
    // time left; timeout, a poll error, end-of-file or a read error give nullopt. A partial line
    // stays in m_buffer for the next call.
    std::optional<std::string> ReadLine(Clock::time_point deadline)
    {
        while (true) {
            if (const auto end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            // Truncated to whole milliseconds, so less than 1 ms left counts as expired.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd ready{m_output, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            std::array<char, 4096> chunk{};
            const ssize_t got = read(m_output, chunk.data(), chunk.size());
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(chunk.data(), static_cast<std::size_t>(got));
        }
    }

    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
    std::string m_descriptor;
};

// "http://host:port/path" split for the client; empty when the address is not plain http.
std::optional<std::pair<std::string, std::string>> SplitHttp(const std::string& address)
{
    constexpr std::string_view kScheme = "http://";
    if (!address.starts_with(kScheme))
        return std::nullopt;
    const std::size_t path = address.find('/', kScheme.size());
    if (path == std::string::npos)
        return std::make_pair(address, std::string("/"));
    return std::make_pair(address.substr(0, path), address.substr(path));
}

// Fetches the address with a 10 s connect and a 30 s read timeout and splits the body into lines,
// dropping a trailing CR. A non-http address, a failed request or any status but 200 all give an
// empty list, which callers treat as missing data.
std::vector<std::string> GetLines(const std::string& address)
{
    std::vector<std::string> lines;
    const auto split = SplitHttp(address);
    if (!split)
        return lines;
    httplib::Client client(split->first);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    const auto result = client.Get(split->second);
    if (!result || result->status != 200)
        return lines;
    std::istringstream text(result->body);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Splits on ';' and keeps empty fields in the middle; "a;;b;" gives "a", "", "b", since getline
// yields nothing after the last separator.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream text(line);
    for (std::string field; std::getline(text, field, ';');)
        fields.push_back(field);
    return fields;
}

struct Pages {
    std::string sidePanel;
    std::string title;
    std::string news;
    std::string tabMenu;
};

// The four addresses as the program finds them: the descriptor's, and the LarkFM programme on air.
std::optional<Pages> FindPages(const std::string& descriptorAddress)
{
    std::map<std::string, std::string> descriptor;
    for (const std::string& line : GetLines(descriptorAddress)) {
        const std::size_t equals = line.find('=');
        if (line.starts_with("tonlet.") && equals != std::string::npos)
            descriptor[line.substr(7, equals - 7)] = line.substr(equals + 1);
    }
    if (descriptor["titleurl"].empty() || descriptor["textad2"].empty() || descriptor["tabmenupageurl"].empty())
        return std::nullopt;
    // A programme line: id;title;board;programme id;viewer;start;end;board page;on air;mutable page;...
    std::string programmeId;
    std::string mutablePage;
    bool inLarkFm = false;
    // An absent programurl is an empty address, for which GetLines returns nothing, leaving
    // programmeId and mutablePage empty.
    for (const std::string& line : GetLines(descriptor["programurl"])) {
        // A bracketed header switches the section; only lines under exactly "[LarkFM]" are read.
        if (line.starts_with("[")) {
            inLarkFm = line == "[LarkFM]";
            continue;
        }
        const std::vector<std::string> fields = Fields(line);
        // Ten fields are needed to read index 9. The first LarkFM programme is taken as a
        // fallback, and any later one whose on-air field is "on" replaces it, so with several on
        // air the last wins.
        if (inLarkFm && fields.size() > 9 && (programmeId.empty() || fields[8] == "on")) {
            programmeId = fields[3];
            mutablePage = fields[9];
        }
    }
    const auto base = SplitHttp(descriptorAddress);
    if (!base)
        return std::nullopt;
    Pages pages;
    // Without a mutable page the side panel is the service's own playlist page on the descriptor's
    // host; otherwise "&view=playlist" is appended to the mutable page as it stands.
    pages.sidePanel = mutablePage.empty() ? base->first + "/tab/playlist.html" : mutablePage + "&view=playlist";
    // An empty programme id still yields "?ProgId=&chnid=LarkFM".
    pages.title = descriptor["titleurl"] + "?ProgId=" + programmeId + "&chnid=LarkFM";
    pages.news = descriptor["textad2"];
    pages.tabMenu = descriptor["tabmenupageurl"];
    return pages;
}

// Lets every navigation through and remembers when the document completed.
class CompletionClock : public platform::WebViewHandler {
public:
    // Set only by the first document-complete, so later completions of the same view do not move
    // the measured time.
    std::optional<Clock::time_point> completed;

    bool OnBeforeNavigate(const std::string&) override { return true; }
    void OnNavigateComplete(const std::string&) override {}
    void OnDocumentComplete(const std::string&, const std::string&) override
    {
        if (!completed)
            completed = Clock::now();
    }
    void OnTitleChange(const std::string&) override {}
    void OnNewWindow(const std::string&) override {}
    void OnPageRequest(const std::string&, const std::string&) override {}
};

// The window only hosts the views: every message is answered with 0 and painting draws nothing.
class NullWindowHandler : public platform::WindowHandler {
public:
    platform::LResult OnMessage(std::uint32_t, platform::WParam, platform::LParam) override { return 0; }
    void OnPaint(cairo_t*) override {}
};

struct ProcessInfo {
    pid_t parent = 0;
    std::string name;
};

// Maps every numeric /proc entry to its parent and name from its stat line. A process that exits
// during the scan leaves empty text and is skipped by the parenthesis check.
std::map<pid_t, ProcessInfo> Processes()
{
    std::map<pid_t, ProcessInfo> processes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        // pid (name) state ppid ...: the name may hold blanks and parentheses, the last ')' ends it.
        const std::size_t open = text.find('(');
        const std::size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        // After the last ')' come the state and then the parent: "123 (a b) S 45 ..." gives name
        // "a b" and parent 45.
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        processes[std::stoi(name)] = {parent, text.substr(open + 1, close - open - 1)};
    }
    return processes;
}

// This process and every process it started, directly or not, but the one left out.
std::vector<pid_t> Family(pid_t leftOut)
{
    // Breadth-first over parent links, starting from this process. The left-out process is never
    // added, so it is never visited as a parent and its descendants stay out too. Element 0 is
    // always this process, so a size of 1 means no started process remains.
    const std::map<pid_t, ProcessInfo> processes = Processes();
    std::vector<pid_t> family{getpid()};
    for (std::size_t i = 0; i < family.size(); ++i) {
        for (const auto& [pid, info] : processes) {
            if (info.parent == family[i] && pid != leftOut)
                family.push_back(pid);
        }
    }
    return family;
}

// Reads the "Pss:" line of smaps_rollup, in KiB; atol skips the blanks after the colon. A process
// that is gone or unreadable counts as 0.
long PssKiB(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with("Pss:"))
            return std::atol(line.c_str() + 4);
    }
    return 0;
}

// Summed in KiB and then divided: 2048 + 1024 KiB gives 3.0 MiB.
double FamilyPssMiB(const std::vector<pid_t>& family)
{
    long pss = 0;
    for (const pid_t pid : family)
        pss += PssKiB(pid);
    return static_cast<double>(pss) / 1024.0;
}

int WebProcesses(const std::vector<pid_t>& family)
{
    const std::map<pid_t, ProcessInfo> processes = Processes();
    return static_cast<int>(std::count_if(family.begin(), family.end(), [&](pid_t pid) {
        const auto found = processes.find(pid);
        // The kernel keeps the first fifteen bytes of a process's name.
        return found != processes.end() && found->second.name.starts_with("WebKitWebProces");
    }));
}

// Alternates one idle run of the GTK loop with a 1 ms sleep until the condition holds or the limit
// passes; the final check reports whether it holds, even when it was met at the deadline.
bool PumpUntil(platform::GtkMessageLoop& loop, const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) {
        loop.RunUntilIdle();
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

struct Run {
    double sidePanelMs = 0;
    double pssMiB = 0;
    int webProcesses = 0;
};

std::optional<Run> OpenFour(platform::GtkMessageLoop& loop, platform::WindowHandle window, const Pages& pages,
                            const std::string& group, pid_t service)
{
    // Holds references into Pages, which outlives the vector.
    struct Placed {
        const std::string& address;
        platform::Rect bounds;
    };
    // The side panel's view first: its time is the one measured.
    const std::vector<Placed> placed{
        {pages.sidePanel, {10, 10, 300, 560}},
        {pages.title, {320, 10, 460, 40}},
        {pages.news, {320, 60, 460, 40}},
        {pages.tabMenu, {320, 110, 460, 460}},
    };
    // Stays empty unless all four views complete in time.
    std::optional<Run> run;
    {
        // The inner scope destroys the views and the web system before the wait below, so that
        // their web processes can exit.
        platform::GtkWebSystem web(loop);
        // Declared before views, so the views are destroyed first and never outlive their
        // handlers; web, declared before both, outlives them.
        std::vector<std::unique_ptr<CompletionClock>> clocks;
        std::vector<std::unique_ptr<platform::WebView>> views;
        platform::WebViewOptions options;
        // main passes either an empty group or one shared name for all four views.
        options.processGroup = group;
        // Taken before the first view is created; the other three views are created and navigated
        // before the loop is pumped, so their setup falls inside the side panel's time.
        const auto start = Clock::now();
        for (const Placed& view : placed) {
            clocks.push_back(std::make_unique<CompletionClock>());
            views.push_back(web.CreateView(window, view.bounds, options, *clocks.back()));
            // A view that cannot be created ends the run at once; the views already made are
            // destroyed on return, and the wait for their processes is skipped.
            if (!views.back())
                return std::nullopt;
            views.back()->Navigate(view.address);
        }
        const bool complete = PumpUntil(
            loop,
            [&] { return std::all_of(clocks.begin(), clocks.end(), [](const auto& clock) { return clock->completed; }); },
            std::chrono::duration_cast<std::chrono::seconds>(kLoadLimit));
        if (complete) {
            run = Run{};
            // front() is the side panel, created first.
            run->sidePanelMs = std::chrono::duration<double, std::milli>(*clocks.front()->completed - start).count();
            // Taken while all four views are alive, so the PSS covers this program and every
            // process it started except the service.
            const std::vector<pid_t> family = Family(service);
            run->pssMiB = FamilyPssMiB(family);
            run->webProcesses = WebProcesses(family);
        }
    }
    // The next run starts without this one's processes.
    PumpUntil(loop, [service] { return Family(service).size() == 1; },
              std::chrono::duration_cast<std::chrono::seconds>(kProcessesGoneLimit));
    return run;
}

// Sorts a copy; an odd count gives the middle value, an even count the mean of the two middle
// ones: {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. main always passes at least one value, since runs is
// at least 1.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // A non-numeric or non-positive argument makes atoi's result below 1, so at least one run is
    // made; 5 without an argument.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    auto loop = platform::GtkMessageLoop::Create();
    if (!loop) {
        std::fprintf(stderr, "web_views_benchmark: no X display\n");
        return 1;
    }
    // mkdtemp replaces the XXXXXX in place, so folder holds the created path afterwards.
    char folder[] = "/tmp/web-views-benchmark-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "web_views_benchmark: no temporary folder\n");
        return 1;
    }
    // Removes the folder tree on every return; declared before service, so it runs after the
    // service has been stopped.
    const std::unique_ptr<char, void (*)(char*)> removeFolder(folder, [](char* path) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    });
    ServiceProcess service;
    if (!service.Start(folder)) {
        std::fprintf(stderr, "web_views_benchmark: obk-service did not start\n");
        return 1;
    }
    const auto pages = FindPages(service.DescriptorAddress());
    if (!pages) {
        std::fprintf(stderr, "web_views_benchmark: the descriptor lacks the views' pages\n");
        return 1;
    }
    NullWindowHandler windowHandler;
    platform::WindowOptions options;
    options.title = "web views";
    options.bounds = {40, 40, 800, 600};
    const auto window = loop->CreateWindow(options, windowHandler);
    window->Show(true);

    // One idle pass so the shown window is in place before the baseline PSS is taken.
    loop->RunUntilIdle();
    std::printf("side panel: %s\ntitle:      %s\nnews:       %s\ntab menu:   %s\n%d runs per process model\n",
                pages->sidePanel.c_str(), pages->title.c_str(), pages->news.c_str(), pages->tabMenu.c_str(), runs);
    std::printf("PSS of this program with its window and no view: %.1f MiB\n\n",
                FamilyPssMiB(Family(service.Pid())));
    struct Model {
        const char* name;
        std::string group;
    };
    // The empty group is the per-view model and "main window" the shared one; their order makes
    // index 0 and 1 in the ratios below.
    const std::vector<Model> models{{"a web process per view", ""}, {"one shared web process", "main window"}};
    std::printf("%-24s %12s %12s %12s %14s %14s\n", "process model", "side ms med", "side ms min", "side ms max",
                "PSS MiB med", "web processes");
    std::vector<double> medianTimes;
    std::vector<double> medianPss;
    for (const Model& model : models) {
        std::vector<double> times;
        std::vector<double> pss;
        int webProcesses = 0;
        for (int i = 0; i < runs; ++i) {
            // Every run of the first model comes before any run of the second.
            const auto run = OpenFour(*loop, window->Handle(), *pages, model.group, service.Pid());
            if (!run) {
                std::fprintf(stderr, "web_views_benchmark: the views did not complete within %lld s\n",
                             static_cast<long long>(kLoadLimit.count()));
                return 1;
            }
            times.push_back(run->sidePanelMs);
            pss.push_back(run->pssMiB);
            // The highest web process count seen in any run is reported.
            webProcesses = std::max(webProcesses, run->webProcesses);
        }
        std::printf("%-24s %12.1f %12.1f %12.1f %14.1f %14d\n", model.name, Median(times),
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                    Median(pss), webProcesses);
        medianTimes.push_back(Median(times));
        medianPss.push_back(Median(pss));
    }
    // Shared divided by own: with medians of 200 ms own and 250 ms shared, the time ratio prints
    // as x1.25.
    std::printf("\nshared against own processes: side panel time x%.2f, PSS x%.2f\n", medianTimes[1] / medianTimes[0],
                medianPss[1] / medianPss[0]);
    return 0;
}
