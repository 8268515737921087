/*
 * Reads a service's descriptor once over http, then builds an httplib client for each address
 * asked for. The constructor keeps each "tonlet." key without that prefix, with its value passed
 * through util::Cp949::ToUtf8Lossy. Get and Post both go through ClientFor, which accepts only
 * loopback addresses and gives every client the CA path and the same timeouts.
 */
#include "tests/support/DescriptorClient.h"

#include "Lib/util/Util.h"
#include "service/ObkService.h"
#include "tests/support/AnswerLines.h"

namespace obk::test {

namespace {

// What a client gets when it cannot even connect: no response.
httplib::Result NoAnswer()
{
    // A Result with no response and a connection error, so callers test it like any failed
    // request.
    return httplib::Result(nullptr, httplib::Error::Connection, httplib::Headers());
}

}  // namespace

DescriptorClient::DescriptorClient(const ObkService& service)
    : DescriptorClient(service.HttpDescriptorAddress(), service.CaPath())
{
}

DescriptorClient::DescriptorClient(const std::string& httpDescriptorAddress, const std::string& caPath)
    : m_caPath(caPath)
{
    const std::optional<std::vector<std::string>> lines = Lines(Get(httpDescriptorAddress));
    // A failed fetch or a malformed body gives no entries, and Address then answers an empty
    // string for every key.
    for (const std::string& line : lines.value_or(std::vector<std::string>())) {
        const std::size_t equals = line.find('=');
        if (line.rfind("tonlet.", 0) == 0 && equals != std::string::npos) {
            // The offset 7 is the length of "tonlet.": "tonlet.version=2.056" gives the key
            // "version". A later duplicate key overwrites an earlier one.
            m_descriptor[line.substr(7, equals - 7)] = util::Cp949::ToUtf8Lossy(line.substr(equals + 1));
        }
    }
}

std::string DescriptorClient::Address(const std::string& key) const
{
    const auto found = m_descriptor.find(key);
    return found == m_descriptor.end() ? std::string() : found->second;
}

httplib::Result DescriptorClient::Get(const std::string& address) const
{
    std::string path;
    const std::unique_ptr<httplib::Client> client = ClientFor(address, path);
    return client ? client->Get(path.c_str()) : NoAnswer();
}

httplib::Result DescriptorClient::PostForm(const std::string& address, const std::string& body) const
{
    return Post(address, body, "application/x-www-form-urlencoded");
}

httplib::Result DescriptorClient::Post(const std::string& address, const std::string& body,
                                       const std::string& type) const
{
    std::string path;
    const std::unique_ptr<httplib::Client> client = ClientFor(address, path);
    return client ? client->Post(path.c_str(), body, type.c_str()) : NoAnswer();
}

std::optional<std::vector<std::string>> DescriptorClient::Lines(const httplib::Result& result)
{
    if (!result) {
        return std::nullopt;
    }
    return AnswerLines::Split(result->body);
}

std::unique_ptr<httplib::Client> DescriptorClient::ClientFor(const std::string& address, std::string& path) const
{
    const std::size_t scheme = address.find("://");
    const std::size_t slash = scheme == std::string::npos ? std::string::npos : address.find('/', scheme + 3);
    if (slash == std::string::npos || address.compare(scheme + 3, 10, "127.0.0.1:") != 0) {
        return nullptr;
    }
    path = address.substr(slash);
    auto client = std::make_unique<httplib::Client>(address.substr(0, slash));
    // The same CA and timeout settings are given whatever the scheme.
    client->set_ca_cert_path(m_caPath.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(10);
    client->set_read_timeout(30);
    return client;
}

}  // namespace obk::test
