#pragma once

#include <ctime>
#include <string>
#include <vector>

// Readers of the service's answer texts. Results are 1 when found or valid, 0 otherwise; out values are left as
// they were on failure.

// The value of "tonlet.<key>=" in an answer: the whole key must match (ignoring case), so "login" never reads a
// "logintype" line. The value is the first run after "=" without TAB, line feed or "<".
int GetAnswerValue(const std::string& text, const std::string& key, std::string& value);

// The value of "<name>=" in a link's parameter text, where the name starts the text or follows "&" or "?" (case
// counts). The value ends at "&" or a line feed and has a fixed set of upper-case %XX escapes decoded; "%22"
// becomes "." so no quote reaches a page script.
int GetQueryParam(const std::string& text, const std::string& name, std::string& value);

// Splits a line at ";" and line feeds into at most max trimmed fields; two adjacent ";" keep an empty field
// between them, a leading ";" adds none. Answers the number of fields, which replace the contents of fields.
int SplitFields(const std::string& line, std::vector<std::string>& fields, int max);

// The name of a "[name]" section line.
int GetSectionName(const std::string& line, std::string& name);

// "YYYYMMDDhhmm", or "YYYYMMDDhhmmss" when exactly 14 characters, as local time; dates that do not exist (the
// 31st of February) are refused.
int ParseStamp(const std::string& text, std::time_t& time);
// "YYYYMMDD" at 00:00:00 local time.
int ParseDate(const std::string& text, std::time_t& time);

// 1 when a is the newer dotted version, -1 when older, 0 when equal. The part after the dot counts as a
// three-digit fraction: "2.1" is newer than "2.056", "2.05" equals "2.050".
int CompareVersions(const std::string& a, const std::string& b);
