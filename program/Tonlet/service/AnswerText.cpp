/*
 * Parses pieces of the service's answers: key values, link parameters, ";"-separated fields,
 * section lines, time stamps and dotted versions. The functions share no state. Only GetQueryParam
 * and SplitFields cap what they examine, at kMaxExamined characters.
 */
#include "program/Tonlet/service/AnswerText.h"

#include "Lib/util/Util.h"

namespace {

constexpr size_t kMaxExamined = 4095;

using util::FirstRun;

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so text produced by a replacement is never
    // scanned again and the loop always ends.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

bool AllDigits(std::string_view text)
{
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

int Number(std::string_view text)
{
    return util::ParseLeadingInt(text);
}

// Makes a local time from its fields and refuses fields that the calendar would have to move.
int MakeLocalTime(int year, int month, int day, int hour, int minute, int second, std::time_t& time)
{
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        return 0;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t made = std::mktime(&tm);
    // mktime normalizes out-of-range days, so a changed day or month means the date does not
    // exist. Day 31 of month 2 rolls into month 3, tm_mon becomes 2 instead of 1, and the stamp is
    // refused. tm_isdst -1 lets mktime choose daylight saving.
    if (made == static_cast<std::time_t>(-1) || tm.tm_mday != day || tm.tm_mon != month - 1) {
        return 0;
    }
    time = made;
    return 1;
}

}  // namespace

int GetAnswerValue(const std::string& text, const std::string& key, std::string& value)
{
    if (text.starts_with("//")) {
        return 0;
    }
    // Matching runs on a lower-cased copy, but FirstRun cuts the value from the original text at
    // the same offset, so the value keeps its case.
    const std::string lower = util::ToLowerAscii(text);
    const std::string wanted = "tonlet." + util::ToLowerAscii(key);
    for (size_t at = lower.find(wanted); at != std::string::npos; at = lower.find(wanted, at + 1)) {
        size_t after = at + wanted.size();
        while (after < lower.size() && (lower[after] == ' ' || lower[after] == '\t')) {
            ++after;
        }
        // Blanks may sit before "=". Any other character means a longer key, as in
        // "tonlet.logintype=" when "login" is wanted, and the search moves to the next occurrence.
        if (after >= lower.size() || lower[after] != '=') {
            continue;
        }
        const std::string run = FirstRun(text, after + 1, std::string_view("\t\n<"));
        if (run.empty()) {
            return 0;
        }
        value = run;
        return 1;
    }
    return 0;
}

int GetQueryParam(const std::string& text, const std::string& name, std::string& value)
{
    if (text.empty() || name.empty()) {
        return 0;
    }
    const std::string wanted = name + "=";
    for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) {
        // A match inside another name, as "userid=" within "xuserid=", is skipped. Position 0
        // counts as a start.
        if (at != 0 && text[at - 1] != '&' && text[at - 1] != '?') {
            continue;
        }
        const size_t begin = at + wanted.size();
        // The value ends at the first "&" or line feed, or at the text's end, and never exceeds
        // kMaxExamined characters.
        const size_t end = std::min(text.find_first_of("&\n", begin), std::min(text.size(), begin + kMaxExamined));
        if (end == begin) {
            return 0;
        }
        std::string decoded = text.substr(begin, end - begin);
        static constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
            {"%3C", "<"}, {"%3E", ">"}, {"%22", "."}, {"%23", "#"}, {"%7B", "{"}, {"%7D", "}"},
            {"%7C", "|"}, {"%5C", "\\"}, {"%5E", "^"}, {"%7E", "~"}, {"%5B", "["}, {"%5D", "]"},
            {"%60", "`"}, {"%20", " "}, {"%2F", "/"}, {"%3F", "?"}, {"%26", "&"},
        };
        for (const auto& [escape, character] : kEscapes) {
            ReplaceAll(decoded, escape, character);
        }
        value = decoded;
        return 1;
    }
    return 0;
}

int SplitFields(const std::string& line, std::vector<std::string>& fields, int max)
{
    fields.clear();
    if (line.size() < 2 || max < 0) {
        return 0;
    }
    std::string text;
    // A blank is put between two adjacent ";" so that the field search below, which skips runs of
    // separators, still finds a field there. "a;;b" becomes "a; ;b" and splits into "a", "" and
    // "b".
    for (const char c : util::TrimBlanks(line)) {
        if (c == ';' && !text.empty() && text.back() == ';') {
            text += ' ';
        }
        text += c;
        if (text.size() >= kMaxExamined) {
            break;
        }
    }
    size_t offset = 0;
    while (static_cast<int>(fields.size()) < max && offset <= text.size()) {
        const size_t begin = text.find_first_not_of(";\n", offset);
        // Only separators remain from offset on, so an empty field is added. This gives "a;" the
        // fields "a" and "".
        if (begin == std::string::npos) {
            fields.emplace_back();
            ++offset;
            continue;
        }
        const size_t end = text.find_first_of(";\n", begin);
        const size_t length = (end == std::string::npos ? text.size() : end) - begin;
        fields.push_back(util::TrimBlanks(std::string_view(text).substr(begin, length)));
        offset = begin + length + 1;
    }
    return static_cast<int>(fields.size());
}

int GetSectionName(const std::string& line, std::string& name)
{
    if (line.starts_with("//") || !line.starts_with("[")) {
        return 0;
    }
    // The run starts after "[" and stops at a blank, ";", ",", TAB, line feed or "<". When the run
    // holds "]", the name is what precedes it.
    const std::string run = FirstRun(line, 1, std::string_view(" ;,\t\n<"));
    const size_t close = run.find(']');
    if (close != std::string::npos) {
        name = run.substr(0, close);
        return 1;
    }
    if (run.empty() || line.find(']', 1) == std::string::npos) {
        return 0;
    }
    name = run;
    return 1;
}

int ParseStamp(const std::string& text, std::time_t& time)
{
    // Any length of at least 12 other than 14 reads only the first 12 characters, with seconds 0.
    if (text.size() < 12 || !AllDigits(std::string_view(text).substr(0, text.size() == 14 ? 14 : 12))) {
        return 0;
    }
    const std::string_view t(text);
    const int second = text.size() == 14 ? Number(t.substr(12, 2)) : 0;
    return MakeLocalTime(Number(t.substr(0, 4)), Number(t.substr(4, 2)), Number(t.substr(6, 2)), Number(t.substr(8, 2)),
                         Number(t.substr(10, 2)), second, time);
}

int ParseDate(const std::string& text, std::time_t& time)
{
    if (text.size() != 8 || !AllDigits(text)) {
        return 0;
    }
    const std::string_view t(text);
    return MakeLocalTime(Number(t.substr(0, 4)), Number(t.substr(4, 2)), Number(t.substr(6, 2)), 0, 0, 0, time);
}

namespace {

struct Version {
    int major;
    int minor;
};

Version ReadVersion(const std::string& text)
{
    const std::string cut = text.substr(0, 31);
    const size_t dot = cut.find('.');
    const std::string majorText = cut.substr(0, std::min<size_t>(dot, 3));
    std::string minorText;
    if (dot != std::string::npos) {
        minorText = cut.substr(dot + 1);
        minorText = minorText.substr(0, std::min<size_t>(minorText.find('.'), 3));
        if (!minorText.empty()) {
            // Padding makes the minor part a three-digit fraction: "3.4.7" gives minor 400 and
            // "3.45" gives 450.
            minorText.resize(3, '0');
        }
    }
    return {Number(majorText), Number(minorText)};
}

}  // namespace

int CompareVersions(const std::string& a, const std::string& b)
{
    const Version va = ReadVersion(a);
    const Version vb = ReadVersion(b);
    if (va.major != vb.major) {
        return va.major > vb.major ? 1 : -1;
    }
    if (va.minor != vb.minor) {
        return va.minor > vb.minor ? 1 : -1;
    }
    return 0;
}
