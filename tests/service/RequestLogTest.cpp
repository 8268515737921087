/*
 * Checks obk::RequestLog::MaskSecrets, which rewrites a query-style parameter string so that the
 * values of secret parameters read *** while every other parameter, separator and empty piece
 * passes through unchanged.
 */
#include <gtest/gtest.h>

#include "service/Service.h"

namespace {

TEST(RequestLogMask, HidesTheValuesOfSecretParametersOnly)
{
    struct Case {
        const char* parameters;
        const char* logged;
    };
    // The cases show names matched regardless of case and when percent-encoded, a value running to
    // the next & even when it holds =, an empty value still masked, and a name without = left as
    // it is.
    const Case cases[] = {
        {"", ""},
        {"uid=demo", "uid=demo"},
        {"pwd=x", "pwd=***"},
        {"uid=demo&pwd=secret&next=1", "uid=demo&pwd=***&next=1"},
        {"otpkey=k1&otpkey=k2", "otpkey=***&otpkey=***"},
        {"Password=x&OTPKEY=y", "Password=***&OTPKEY=***"},
        {"p%77d=x", "p%77d=***"},           // the name percent-encoded
        {"otpkey=a=b&c=d", "otpkey=***&c=d"},  // "=" inside the value
        {"pwd=", "pwd=***"},
        {"pwdx=1&xpwd=2&pwd", "pwdx=1&xpwd=2&pwd"},  // other names, and a name without value
        {"&&pwd=1&", "&&pwd=***&"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(obk::RequestLog::MaskSecrets(c.parameters), c.logged) << c.parameters;
    }
}

}  // namespace
