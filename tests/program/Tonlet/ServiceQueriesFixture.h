#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "platform/headless/HeadlessPlatform.h"
#include "program/Tonlet/app/Tonlet.h"

// A session that lets a test look at the program in the middle of a request, as a nested message loop would.
class ProbingSession : public platform::HttpSession {
public:
    using Probe = std::function<void(const platform::HttpRequest& request)>;

    ProbingSession(platform::HttpSession& inner, Probe probe) : m_inner(inner), m_probe(std::move(probe)) {}

    platform::HttpResult Perform(const platform::HttpRequest& request, const platform::HttpHandlers& handlers) override
    {
        m_probe(request);
        return m_inner.Perform(request, handlers);
    }

private:
    platform::HttpSession& m_inner;
    Probe m_probe;
};

// The service's answers scripted on the headless desktop, with the program's service state fresh for every test.
// Local time is Seoul's, so stamps and times of day mean the same on every machine.
class ServiceQueriesFixture : public ::testing::Test {
protected:
    ServiceQueriesFixture()
    {
        setenv("TZ", "Asia/Seoul", 1);
        tzset();
        ResetGlobals();
        m_previousPlatform = g_platform;
        g_platform = &platform.Get();
        session = platform.http.CreateSession({});
    }
    ~ServiceQueriesFixture() override
    {
        g_platform = m_previousPlatform;
        ResetGlobals();
    }

    // The answer at the descriptor address of a key.
    void Answer(const std::string& key, const std::string& body, int status = 200)
    {
        platform.http.SetAnswer(g_descriptor.Get(key), {status, body, "", false});
    }
    void Unreachable(const std::string& key) { platform.http.SetAnswer(g_descriptor.Get(key), {0, "", "", true}); }

    static std::time_t At(const std::string& stamp)
    {
        std::time_t time = 0;
        EXPECT_EQ(ParseStamp(stamp, time), 1) << stamp;
        return time;
    }

    platform::HeadlessPlatform platform;
    std::unique_ptr<platform::HttpSession> session;

private:
    platform::Services* m_previousPlatform = nullptr;
};
