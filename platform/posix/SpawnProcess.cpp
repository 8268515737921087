/*
 * Starts a child with posix_spawn or posix_spawnp. Before that, it prepares attributes that
 * restore default signal handling with an empty mask, and file actions that close every descriptor
 * from 3 up. Both helpers are RAII wrappers whose setup methods fail when their init call failed,
 * and SpawnProcess refuses to spawn unless both succeed. Each started child is handed to
 * ReapInBackground.
 */
#include "platform/posix/SpawnProcess.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/posix/ReapInBackground.h"

namespace platform {
namespace {

// Owns a posix_spawnattr_t; m_ready records whether init succeeded, so destroy runs only on an
// initialized object and the setters refuse otherwise.
class SpawnAttributes {
public:
    SpawnAttributes() { m_ready = ::posix_spawnattr_init(&m_attributes) == 0; }
    ~SpawnAttributes()
    {
        if (m_ready) {
            ::posix_spawnattr_destroy(&m_attributes);
        }
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    // The child must not inherit a blocked or ignored signal (such as SIGPIPE) from this program.
    bool ResetSignals()
    {
        sigset_t all;
        sigset_t none;
        ::sigfillset(&all);
        ::sigemptyset(&none);
        // Every signal is reset to its default action and none is blocked; the flags make
        // posix_spawn apply both settings.
        return m_ready && ::posix_spawnattr_setsigdefault(&m_attributes, &all) == 0
            && ::posix_spawnattr_setsigmask(&m_attributes, &none) == 0
            && ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    }
    const posix_spawnattr_t* Get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes{};
    bool m_ready = false;
};

class SpawnFileActions {
public:
    SpawnFileActions() { m_ready = ::posix_spawn_file_actions_init(&m_actions) == 0; }
    ~SpawnFileActions()
    {
        if (m_ready) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;

    // A descriptor opened without close-on-exec by some library must not outlive this program in the child,
    // least of all a lock file.
    bool CloseAllButStandard() { return m_ready && ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0; }
    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
    bool m_ready = false;
};

}  // namespace

std::optional<pid_t> SpawnProcess(const std::string& program, const std::vector<std::string>& args, bool searchPath)
{
    SpawnAttributes attributes;
    SpawnFileActions actions;
    // Any setup failure refuses the spawn rather than starting a child that might inherit handlers
    // or descriptors.
    if (program.empty() || !attributes.ResetSignals() || !actions.CloseAllButStandard()) {
        return std::nullopt;
    }
    std::vector<std::string> argvStorage;
    argvStorage.reserve(args.size() + 1);
    // argv[0] is the program as given, followed by args; ("xdg-open", {"u"}) gives {"xdg-open",
    // "u", nullptr}.
    argvStorage.push_back(program);
    argvStorage.insert(argvStorage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argvStorage.size() + 1);
    for (auto& arg : argvStorage) {
        argv.push_back(arg.data());
    }
    // posix_spawn needs a null-terminated argv; the pointers point into argvStorage, which
    // outlives the call.
    argv.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp searches $PATH only for a name without a slash.
    const auto spawn = searchPath ? ::posix_spawnp : ::posix_spawn;
    // The child receives this process's environment.
    if (spawn(&child, program.c_str(), actions.Get(), attributes.Get(), argv.data(), environ) != 0) {
        return std::nullopt;
    }
    ReapInBackground(child);
    return child;
}

}  // namespace platform
