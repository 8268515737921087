#pragma once

// Socket failures are reported with the Windows Sockets names the library's traces have always used, so logs from
// every platform read alike. Codes are those of Windows Sockets (10035 = WSAEWOULDBLOCK, ...); 0 means "no code".

// The Windows Sockets code for an errno value, or 0 when the value has none.
int ApiSockErrorCode(int nErrno);

// The standard name of a Windows Sockets code ("WSAECONNREFUSED"); "" for a code without one. Where two names
// share a code the first of the table wins, so 11004 reads "WSANO_DATA".
const char* ApiSockCodeName(int nCode);

// The standard name for an errno value; "" when it has no code.
const char* ApiSockErrorName(int nErrno);

// Traces "<word> = <name>\r\n", prefixed "<manager> : " when a manager name is given. errno is left as it was, so
// the caller may still look at it.
void ApiTraceSockError(const char* pMgrName, const char* pWord, int nErrno);

// The same for failures that have a Windows Sockets code but no errno (a host name that cannot be resolved).
void ApiTraceSockCode(const char* pMgrName, const char* pWord, int nCode);
