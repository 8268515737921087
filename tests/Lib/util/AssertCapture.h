#pragma once

#include <string>
#include <vector>

#include "Lib/util/ApiCommon.h"

// Collects the library's precondition reports for the life of a test instead of writing "error.txt".
class AssertCapture {
public:
    AssertCapture()
    {
        ApiSetAssertHook([this](const char*, int, const char* condition) { conditions.emplace_back(condition); });
    }
    ~AssertCapture() { ApiSetAssertHook(nullptr); }
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    bool Saw(const std::string& condition) const
    {
        for (const auto& seen : conditions) {
            if (seen == condition) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> conditions;
};
