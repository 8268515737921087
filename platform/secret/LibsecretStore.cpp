/*
 * Stores, looks up and clears named secrets in the desktop keyring through libsecret's synchronous
 * password calls. All of them use one schema that keys each item by a single string attribute,
 * "name". Text arrives in CP949 and is converted to UTF-8 for the service, then converted back on
 * lookup. Text that will not convert, or that holds a NUL, is refused. Each call first checks
 * availability, which probes the session bus once per object and keeps the answer. Each GLib
 * allocation goes straight into a unique_ptr with the matching free, so it is released on every
 * path.
 */
#include "platform/secret/LibsecretStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "Lib/util/Util.h"

namespace platform {
namespace {

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct TextFree {
    void operator()(gchar* text) const { g_free(text); }
};
using TextPtr = std::unique_ptr<gchar, TextFree>;

// secret_password_free wipes the memory before giving it back.
struct PasswordFree {
    void operator()(gchar* password) const { secret_password_free(password); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

struct ServiceUnref {
    void operator()(SecretService* service) const { g_object_unref(service); }
};
using ServicePtr = std::unique_ptr<SecretService, ServiceUnref>;

const SecretSchema& Schema()
{
    // The schema is built once, on first use. The value-initialized attribute entries after the
    // first are zero, which ends libsecret's attribute list.
    static const SecretSchema schema = [] {
        SecretSchema result{};
        result.name = "org.obk.Velomira";
        result.flags = SECRET_SCHEMA_NONE;
        result.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return result;
    }();
    return schema;
}

// libsecret takes C strings, so a NUL inside would silently cut the text short.
std::optional<std::string> ToServiceText(const std::string& cp949)
{
    // A failed conversion or an embedded NUL both give nothing, and every caller turns that into
    // failure.
    std::optional<std::string> utf8 = util::Cp949::ToUtf8(cp949);
    if (!utf8 || utf8->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return utf8;
}

bool ServiceAnswers()
{
    // Without an address GLib would try to autolaunch a bus, which can block a headless start.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr || *address == '\0') {
        return false;
    }
    GError* rawError = nullptr;
    // The error is handed to an owner at once, so it is freed whatever the service returned.
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &rawError));
    const ErrorPtr error(rawError);
    if (error || !service) {
        return false;
    }
    // The proxy is created even when nobody owns the name, so only an owner proves a keyring is there.
    const TextPtr owner(g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service.get())));
    // g_dbus_proxy_get_name_owner returns a new string or null; TextPtr frees the string.
    return owner != nullptr;
}

}  // namespace

bool LibsecretStore::IsAvailable()
{
    // Only the first call probes. A false answer is kept too, so a keyring that appears later goes
    // unseen by this object.
    if (!m_available) {
        m_available = ServiceAnswers();
    }
    return *m_available;
}

bool LibsecretStore::Store(const std::string& name, const std::string& secret)
{
    if (!IsAvailable()) {
        return false;
    }
    const std::optional<std::string> serviceName = ToServiceText(name);
    const std::optional<std::string> serviceSecret = ToServiceText(secret);
    if (!serviceName || !serviceSecret) {
        return false;
    }
    // The label is only what the keyring shows; lookups and clears match on the name attribute
    // alone.
    const std::string label = "Velomira: " + *serviceName;
    GError* rawError = nullptr;
    // Storing again under the same name in the default collection updates the existing item. The
    // trailing nullptr ends the attribute list.
    const gboolean stored = secret_password_store_sync(&Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
        serviceSecret->c_str(), nullptr, &rawError, "name", serviceName->c_str(), nullptr);
    const ErrorPtr error(rawError);
    return stored && !error;
}

std::optional<std::string> LibsecretStore::Lookup(const std::string& name)
{
    if (!IsAvailable()) {
        return std::nullopt;
    }
    const std::optional<std::string> serviceName = ToServiceText(name);
    if (!serviceName) {
        return std::nullopt;
    }
    GError* rawError = nullptr;
    const PasswordPtr password(
        secret_password_lookup_sync(&Schema(), nullptr, &rawError, "name", serviceName->c_str(), nullptr));
    const ErrorPtr error(rawError);
    if (error || !password) {
        return std::nullopt;
    }
    // PasswordPtr frees and wipes libsecret's copy of the password when this returns, after the
    // conversion back to CP949.
    return util::Cp949::FromUtf8(std::string_view(password.get()));
}

bool LibsecretStore::Clear(const std::string& name)
{
    if (!IsAvailable()) {
        return false;
    }
    const std::optional<std::string> serviceName = ToServiceText(name);
    if (!serviceName) {
        return false;
    }
    GError* rawError = nullptr;
    // False without an error only means there was nothing to remove.
    secret_password_clear_sync(&Schema(), nullptr, &rawError, "name", serviceName->c_str(), nullptr);
    const ErrorPtr error(rawError);
    // Success therefore means the item was removed or was never there; only an error reports
    // false.
    return !error;
}

}  // namespace platform
