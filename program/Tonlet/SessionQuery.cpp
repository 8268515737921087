/*
 * Appends uid, otpkey and userid fields to text, but only when the address is the service's own;
 * otherwise it returns false and leaves text unchanged.
 */
#include "program/Tonlet/SessionQuery.h"

#include "program/Tonlet/FormEncode.h"
#include "program/Tonlet/Globals.h"

bool AppendSessionQuery(std::string& text, const std::string& url)
{
    if (!g_descriptor.IsServiceAddress(url)) {
        return false;
    }
    const std::string user = FormEncode(g_userId);
    text += "uid=" + user + "&otpkey=" + FormEncode(g_sessionKey) + "&userid=" + user;
    return true;
}
