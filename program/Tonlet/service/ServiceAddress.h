#pragma once

// Where the service lives unless its descriptor says otherwise. The defaults are the stand-in service's default
// addresses on this machine; a build for another service sets them.
#ifndef VELOMIRA_SERVICE_HTTP_BASE
#define VELOMIRA_SERVICE_HTTP_BASE "http://127.0.0.1:18080"
#endif
#ifndef VELOMIRA_SERVICE_HTTPS_BASE
#define VELOMIRA_SERVICE_HTTPS_BASE "https://127.0.0.1:18443"
#endif

inline constexpr const char* kServiceHttpBase = VELOMIRA_SERVICE_HTTP_BASE;
inline constexpr const char* kServiceHttpsBase = VELOMIRA_SERVICE_HTTPS_BASE;
// The service descriptor page the program reads at start unless an "http..." argument names another. It is
// fetched over https: it decides where the password and the downloads go.
inline constexpr const char* kBuiltInDescriptorAddress = VELOMIRA_SERVICE_HTTPS_BASE "/tonlet/descriptor.txt";
