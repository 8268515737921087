/*
 * Declares an HTTP session that runs requests over one libcurl handle, m_curl, with the session's
 * options and a proxy exclusion string. Copying is deleted, so no two sessions share m_curl.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/HttpSession.h"

// Lets the class hold the handle pointer without pulling libcurl's header into this one.
typedef void CURL;

namespace platform {

class CurlHttpSession : public HttpSession {
public:
    explicit CurlHttpSession(const HttpSessionOptions& options);
    ~CurlHttpSession() override;
    CurlHttpSession(const CurlHttpSession&) = delete;
    CurlHttpSession& operator=(const CurlHttpSession&) = delete;

    HttpResult Perform(const HttpRequest& request, const HttpHandlers& handlers) override;

private:
    struct Transfer;
    // Static, in libcurl's callback shape, with the request's Transfer passed through the last
    // argument.
    static size_t OnHeader(char* data, size_t size, size_t count, void* transfer);
    static size_t OnBody(char* data, size_t size, size_t count, void* transfer);
    void ApplyCommonOptions();

    HttpSessionOptions m_options;
    std::string m_noProxy;
    CURL* m_curl;
};

}  // namespace platform
