#include "platform/posix/ReapInBackground.h"

#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace platform {

void ReapInBackground(pid_t child)
{
    try {
        std::thread([child] {
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays a zombie until this process ends, which is harmless.
    }
}

}  // namespace platform
