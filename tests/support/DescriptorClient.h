#pragma once

#include <httplib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace obk {
class ObkService;
}

namespace obk::test {

// A client of a running service that goes where the descriptor sends it, as the program does: it reads the
// descriptor once and then asks the address of a key, over http or over https trusting the service's CA.
class DescriptorClient {
public:
    // Reads the descriptor; Address answers empty strings when that failed.
    explicit DescriptorClient(const ObkService& service);
    // The same for a service in another process: its http descriptor address and its CA file.
    DescriptorClient(const std::string& httpDescriptorAddress, const std::string& caPath);

    std::string Address(const std::string& key) const;
    httplib::Result Get(const std::string& address) const;
    httplib::Result PostForm(const std::string& address, const std::string& body) const;
    httplib::Result Post(const std::string& address, const std::string& body, const std::string& type) const;

    // The CR LF lines of an answer; empty optional when there is no answer or a line is not so ended.
    static std::optional<std::vector<std::string>> Lines(const httplib::Result& result);

private:
    std::unique_ptr<httplib::Client> ClientFor(const std::string& address, std::string& path) const;

    std::string m_caPath;
    std::map<std::string, std::string> m_descriptor;
};

}  // namespace obk::test
