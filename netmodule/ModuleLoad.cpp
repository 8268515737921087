// What the module does when the system loader maps it. Its error-log entries must be told apart from the
// program's, which carries its own copy of the utilities. Sockets need no start-up here, and every send of the
// library passes MSG_NOSIGNAL, so the process's SIGPIPE disposition is left as the program set it.
#include "Lib/util/ApiCommon.h"

namespace {

[[gnu::constructor]] void OnModuleLoad()
{
    ApiSetLogRole("Module");
}

}  // namespace
