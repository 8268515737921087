/*
 * Cuts a C string at a token into new strings appended to a list, with optional ASCII case
 * folding.
 */
#include "Lib/util/SplitByToken.h"

#include <cstring>
#include <string>

#include "Lib/util/ApiCommon.h"
#include "Lib/util/TextCase.h"

int SplitByToken(CApiStringArray& list, bool bNoCase, const char* pText, const char* pToken)
{
    const int nTokenLen = pToken != nullptr ? static_cast<int>(std::strlen(pToken)) : 0;
    if (!API_ASSERT(nTokenLen > 0) || pText == nullptr) {
        return list.GetSize();
    }
    // Only the copies that are searched are folded. Folding keeps the length, so offsets found in
    // them cut the original pText.
    const std::string text = bNoCase ? util::ToUpperAscii(pText) : std::string(pText);
    const std::string token = bNoCase ? util::ToUpperAscii(pToken) : std::string(pToken);
    size_t start = 0;
    while (true) {
        const size_t found = text.find(token, start);
        const size_t end = found == std::string::npos ? text.size() : found;
        // For example, text "a,,b" with token "," adds "a", "" and "b": one part per match, then
        // the rest after the last match.
        list.Add(std::make_unique<CApiString>(pText + start, static_cast<int>(end - start)));
        if (found == std::string::npos) {
            break;
        }
        start = found + token.size();
    }
    return list.GetSize();
}
