#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "service/server/UniqueFd.h"

namespace httplib {
struct Request;
}

namespace obk {

// One line per request, for people and tests to see what a client asked:
//   <local time YYYYMMDDhhmmss> <method> <path> <query> <form body>
// with "-" for an absent query or body. Path, query and body are logged as sent (percent-encoded), with any
// other byte that could break the line escaped, and with the values of secret parameters replaced by "***",
// so that the log never holds a session key or a password.
class RequestLog {
public:
    static constexpr const char* kFileName = "requests.log";

    bool Open(const std::string& path);
    void Close();
    // Called from every request thread; lines never interleave.
    void Record(const httplib::Request& request);

    // "a=1&pwd=x" becomes "a=1&pwd=***"; the names otpkey, pwd and password are recognised in any case and
    // percent-encoding.
    static std::string MaskSecrets(std::string_view parameters);

private:
    std::mutex m_mutex;
    UniqueFd m_fd;
};

}  // namespace obk
