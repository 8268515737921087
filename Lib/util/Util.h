#pragma once

// Public header of the core utilities shared by the program and the network module.
#include "Lib/util/CPropertyFile.h"
#include "Lib/util/Cp949.h"
#include "Lib/util/Cp949Literal.h"
#include "Lib/util/FileNames.h"
#include "Lib/util/Numbers.h"
#include "Lib/util/TextCase.h"
