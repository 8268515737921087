/*
 * Appends the listener's encoded identity, with the user id sent twice under two names, and only
 * for service addresses.
 */
#include "program/Tonlet/service/SessionQuery.h"

#include "program/Tonlet/core/FormEncode.h"
#include "program/Tonlet/core/Globals.h"
#include "program/Tonlet/service/ServiceDescriptor.h"

bool AppendSessionQuery(std::string& text, const std::string& url)
{
    if (!g_descriptor.IsServiceAddress(url)) {
        return false;
    }
    const std::string user = FormEncode(g_userId);
    text += "uid=" + user + "&otpkey=" + FormEncode(g_sessionKey) + "&userid=" + user;
    return true;
}
