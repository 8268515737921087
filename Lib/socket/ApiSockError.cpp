/*
 * Translates socket failures into Windows Sockets terms through two constant tables, each searched
 * from the top: errno to code, then code to name. ApiSockErrorName chains both lookups, and the
 * trace functions do the same before formatting one line for the global trace. A value missing
 * from either table falls through to 0 or "", so an unknown errno traces as "word = " with an
 * empty name. errno is saved around the formatting and tracing and restored afterwards.
 */
#include "Lib/socket/ApiSockError.h"

#include <cerrno>
#include <cstdio>

#include "Lib/util/ApiCommon.h"

namespace {

// One row of the name table. Several rows may share nCode, and only the first of them is ever
// returned.
struct SockCodeName {
    int nCode;
    const char* pName;
};

// The order is that of the Windows Sockets headers; the lookup takes the first match, which is what makes the
// shared code 11004 read "WSANO_DATA".
constexpr SockCodeName s_arrCodeNames[] = {
    {10004, "WSAEINTR"},
    {10009, "WSAEBADF"},
    {10013, "WSAEACCES"},
    {10014, "WSAEFAULT"},
    {10022, "WSAEINVAL"},
    {10024, "WSAEMFILE"},
    {10035, "WSAEWOULDBLOCK"},
    {10036, "WSAEINPROGRESS"},
    {10037, "WSAEALREADY"},
    {10038, "WSAENOTSOCK"},
    {10039, "WSAEDESTADDRREQ"},
    {10040, "WSAEMSGSIZE"},
    {10041, "WSAEPROTOTYPE"},
    {10042, "WSAENOPROTOOPT"},
    {10043, "WSAEPROTONOSUPPORT"},
    {10044, "WSAESOCKTNOSUPPORT"},
    {10045, "WSAEOPNOTSUPP"},
    {10046, "WSAEPFNOSUPPORT"},
    {10047, "WSAEAFNOSUPPORT"},
    {10048, "WSAEADDRINUSE"},
    {10049, "WSAEADDRNOTAVAIL"},
    {10050, "WSAENETDOWN"},
    {10051, "WSAENETUNREACH"},
    {10052, "WSAENETRESET"},
    {10053, "WSAECONNABORTED"},
    {10054, "WSAECONNRESET"},
    {10055, "WSAENOBUFS"},
    {10056, "WSAEISCONN"},
    {10057, "WSAENOTCONN"},
    {10058, "WSAESHUTDOWN"},
    {10059, "WSAETOOMANYREFS"},
    {10060, "WSAETIMEDOUT"},
    {10061, "WSAECONNREFUSED"},
    {10062, "WSAELOOP"},
    {10063, "WSAENAMETOOLONG"},
    {10064, "WSAEHOSTDOWN"},
    {10065, "WSAEHOSTUNREACH"},
    {10066, "WSAENOTEMPTY"},
    {10067, "WSAEPROCLIM"},
    {10068, "WSAEUSERS"},
    {10069, "WSAEDQUOT"},
    {10070, "WSAESTALE"},
    {10071, "WSAEREMOTE"},
    {10091, "WSASYSNOTREADY"},
    {10092, "WSAVERNOTSUPPORTED"},
    {10093, "WSANOTINITIALISED"},
    {10101, "WSAEDISCON"},
    {10102, "WSAENOMORE"},
    {10103, "WSAECANCELLED"},
    {10104, "WSAEINVALIDPROCTABLE"},
    {10105, "WSAEINVALIDPROVIDER"},
    {10106, "WSAEPROVIDERFAILEDINIT"},
    {10107, "WSASYSCALLFAILURE"},
    {10108, "WSASERVICE_NOT_FOUND"},
    {10109, "WSATYPE_NOT_FOUND"},
    {10110, "WSA_E_NO_MORE"},
    {10111, "WSA_E_CANCELLED"},
    {10112, "WSAEREFUSED"},
    {11001, "WSAHOST_NOT_FOUND"},
    {11002, "WSATRY_AGAIN"},
    {11003, "WSANO_RECOVERY"},
    {11004, "WSANO_DATA"},
    {11004, "WSANO_ADDRESS"},
};

// One row of the errno table. Several errno values may map to one nCode. Where two macros have the
// same value, the same errno appears twice, and both rows give the same code.
struct ErrnoCode {
    int nErrno;
    int nCode;
};

// Several errno values share a code where Windows Sockets has only one condition (EPIPE and ESHUTDOWN are both
// writes after the connection went down). EAGAIN and EWOULDBLOCK are one value on Linux but not everywhere.
constexpr ErrnoCode s_arrErrnoCodes[] = {
    {EINTR, 10004},
    {EBADF, 10009},
    {EACCES, 10013},
    {EPERM, 10013},
    {EFAULT, 10014},
    {EINVAL, 10022},
    {EMFILE, 10024},
    {ENFILE, 10024},
    {EWOULDBLOCK, 10035},
    {EAGAIN, 10035},
    {EINPROGRESS, 10036},
    {EALREADY, 10037},
    {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},
    {ENOBUFS, 10055},
    {ENOMEM, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {EPIPE, 10058},
    {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},
    {EUSERS, 10068},
    {EDQUOT, 10069},
    {ESTALE, 10070},
    {EREMOTE, 10071},
    {ECANCELED, 10103},
};

}  // namespace

// Linear search where the first match wins. For example, ECONNREFUSED gives 10061, and EPERM gives
// 10013 just as EACCES does. No row holds 0, so a result of 0 can only mean no match.
int ApiSockErrorCode(int nErrno)
{
    for (const ErrnoCode& entry : s_arrErrnoCodes) {
        if (entry.nErrno == nErrno) {
            return entry.nCode;
        }
    }
    return 0;
}

// No row has code 0, so 0 yields "". The returned text is a string literal and needs no freeing.
const char* ApiSockCodeName(int nCode)
{
    for (const SockCodeName& entry : s_arrCodeNames) {
        if (entry.nCode == nCode) {
            return entry.pName;
        }
    }
    return "";
}

// ECONNREFUSED becomes 10061, which becomes "WSAECONNREFUSED". An errno outside the table becomes
// 0, which becomes "".
const char* ApiSockErrorName(int nErrno)
{
    return ApiSockCodeName(ApiSockErrorCode(nErrno));
}

void ApiTraceSockCode(const char* pMgrName, const char* pWord, int nCode)
{
    // Saved first because snprintf and the trace call may change errno themselves.
    const int nSavedErrno = errno;
    // snprintf cuts longer text to 255 bytes and still ends it with a terminator.
    char szText[256];
    // An empty manager name counts as none. For example, (nullptr, "Connect", 10061) writes
    // "Connect = WSAECONNREFUSED\r\n".
    if (pMgrName != nullptr && pMgrName[0] != '\0') {
        std::snprintf(szText, sizeof szText, "%s : %s = %s\r\n", pMgrName, pWord, ApiSockCodeName(nCode));
    } else {
        std::snprintf(szText, sizeof szText, "%s = %s\r\n", pWord, ApiSockCodeName(nCode));
    }
    ApiTraceGlobal(szText);
    errno = nSavedErrno;
}

// Converts first, so an errno without a code traces with an empty name.
void ApiTraceSockError(const char* pMgrName, const char* pWord, int nErrno)
{
    ApiTraceSockCode(pMgrName, pWord, ApiSockErrorCode(nErrno));
}
