#pragma once

#include "Lib/util/Util.h"

// Every text the program shows, in one place.
namespace texts {

extern const util::Cp949Literal kMessageCaption;
extern const util::Cp949Literal kSocketInitFailed;
extern const util::Cp949Literal kPartnerRunning;
extern const util::Cp949Literal kAlreadyRunning;
// printf form: the error kind and the error name.
extern const util::Cp949Literal kDamagedSkin;

}  // namespace texts
