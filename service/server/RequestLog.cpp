/*
 * Appends one masked and escaped line per request to a file shared by all request threads. Record
 * builds the whole line before taking the mutex and then writes it under the lock, so lines never
 * interleave. Open and Close take the same lock, so swapping or closing the file cannot overlap a
 * write. MaskSecrets hides secret values in the query and the body first, and Field then
 * percent-escapes every space, control byte and non-ASCII byte.
 */
#include "service/server/RequestLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include <httplib.h>

#include "service/server/ServerClock.h"
#include "service/server/UrlCoding.h"

namespace obk {

namespace {

// Compared against names that have already been decoded and lowercased.
constexpr std::array<std::string_view, 3> kSecretNames = {"otpkey", "pwd", "password"};
// Enough for any form the client sends; a larger body is cut after masking, so no secret survives the cut.
constexpr std::size_t kMostBodyBytes = 4096;

// Decoding first means that "PWD" and "%70wd" both match "pwd".
bool IsSecretName(std::string_view encodedName)
{
    std::string name = UrlCoding::Decode(encodedName);
    // Lowercases ASCII letters only, whatever the locale; all other bytes stay as they are.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return std::find(kSecretNames.begin(), kSecretNames.end(), name) != kSecretNames.end();
}

// Spaces separate the fields and line ends separate the records, so neither may come through from a request.
std::string Field(std::string_view text)
{
    if (text.empty()) {
        return "-";
    }
    // A space becomes %20, a newline %0A and byte 0xC3 %C3. '%' itself is kept, so text that is
    // already encoded keeps its form.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string field;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) {
            field += '%';
            field += kHex[byte >> 4];
            field += kHex[byte & 0x0f];
        } else {
            field += c;
        }
    }
    return field;
}

bool IsForm(const httplib::Request& request)
{
    const std::string type = request.get_header_value("Content-Type");
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

}  // namespace

bool RequestLog::Open(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // O_APPEND puts each write at the current end of the file, and 0600 lets only the service's
    // user read it. A failed open leaves m_fd invalid, and Record then writes nothing.
    m_fd = UniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    return m_fd.Valid();
}

void RequestLog::Close()
{
    std::lock_guard lock(m_mutex);
    m_fd.Close();
}

void RequestLog::Record(const httplib::Request& request)
{
    // The target holds the path and query as sent, still percent-encoded, and that is the form the
    // log keeps.
    const std::string_view target = request.target;
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    // Only form bodies are logged. Masking runs before the cut below, so a secret split by the cut
    // is already "***".
    std::string body = IsForm(request) ? MaskSecrets(request.body) : std::string();
    if (body.size() > kMostBodyBytes) {
        body.resize(kMostBodyBytes);
    }
    const std::string line = ServerClock::LocalNow() + " " + Field(request.method) + " " + Field(path) + " " +
                             Field(MaskSecrets(query)) + " " + Field(body) + "\n";

    std::lock_guard lock(m_mutex);
    std::string_view rest = line;
    // A failing write drops the rest of the line without reporting it; the request is answered all
    // the same.
    while (m_fd.Valid() && !rest.empty()) {
        const ssize_t written = ::write(m_fd.Get(), rest.data(), rest.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string RequestLog::MaskSecrets(std::string_view parameters)
{
    std::string masked;
    std::size_t start = 0;
    // The <= bound and the break at end give an empty string one empty pair and keep a trailing
    // '&': "a=1&" stays "a=1&".
    while (start <= parameters.size()) {
        const std::size_t end = std::min(parameters.find('&', start), parameters.size());
        const std::string_view pair = parameters.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        // A pair without '=' is kept whole. For "pwd=x=y" only the first '=' counts, so "pwd="
        // stays and all of "x=y" becomes "***".
        if (equals != std::string_view::npos && IsSecretName(pair.substr(0, equals))) {
            masked.append(pair.substr(0, equals + 1));
            masked += "***";
        } else {
            masked.append(pair);
        }
        if (end == parameters.size()) {
            break;
        }
        masked += '&';
        start = end + 1;
    }
    return masked;
}

}  // namespace obk
