/*
 * Runs one HttpFetch and passes each answer line on after removing its trailing blanks, skipping
 * empty and "//" lines. The result needs both a complete transfer (HttpFetch 0) and a status from
 * 200 to 299.
 */
#include "program/Tonlet/service/AnswerLines.h"

#include "Lib/util/Util.h"
#include "program/Tonlet/service/HttpFetch.h"

bool FetchAnswerLines(platform::HttpSession* session, const std::string& url, const char* body, bool stripTags,
                      const AnswerLineCallback& callback)
{
    if (session == nullptr) {
        return false;
    }
    std::string answer;
    HttpFetchInfo info;
    const int result = HttpFetch(
        session, url.c_str(), answer, body, stripTags,
        [&callback](const std::string& raw) {
            std::string line = raw;
            while (!line.empty() && util::IsBlank(line.back())) {
                line.pop_back();
            }
            if (!line.empty() && !line.starts_with("//")) {
                callback(line);
            }
        },
        &info);
    return result == 0 && IsSuccessStatus(info.status);
}
