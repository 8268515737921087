#pragma once

#include "Lib/util/CApiStringArray.h"

// Cuts a text at every occurrence of a token (bytes compared as they are, or with ASCII letters folded when
// bNoCase) and appends every part to the list, the last one and empty ones included. Answers the new list size;
// an empty token is refused.
int SplitByToken(CApiStringArray& list, bool bNoCase, const char* pText, const char* pToken);
