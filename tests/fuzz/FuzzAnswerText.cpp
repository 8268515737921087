// Feeds arbitrary service answers to every reader of answer texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "program/Tonlet/service/AnswerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A 0x01 byte splits the input into a field name and a body. Without one, the name is "login"
    // and the whole input is the body.
    const size_t split = text.find('\x01');
    const std::string name = split == std::string::npos ? "login" : text.substr(0, split);
    const std::string body = split == std::string::npos ? text : text.substr(split + 1);

    std::string value;
    GetAnswerValue(body, name, value);
    GetQueryParam(body, name, value);
    std::vector<std::string> fields;
    // `size % 12` gives a field count from 0 to 11, taken from the input's length.
    SplitFields(body, fields, static_cast<int>(size % 12));
    GetSectionName(body, value);
    std::time_t time = 0;
    // One time value passes through both parsers, so the second one starts from whatever the first
    // one left in it.
    ParseStamp(body, time);
    ParseDate(body, time);
    CompareVersions(name, body);
    return 0;
}
