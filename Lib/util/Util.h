#pragma once

// Public header of the core utilities shared by the program and the network module.
#include "Lib/util/ApiCommon.h"
#include "Lib/util/ApiZip.h"
#include "Lib/util/CApiFile.h"
#include "Lib/util/CApiLock.h"
#include "Lib/util/CApiMemItem.h"
#include "Lib/util/CApiSerial.h"
#include "Lib/util/CApiSerialObj.h"
#include "Lib/util/CApiString.h"
#include "Lib/util/CApiThread.h"
#include "Lib/util/CPropertyFile.h"
#include "Lib/util/Cp949.h"
#include "Lib/util/Cp949Literal.h"
#include "Lib/util/FileNames.h"
#include "Lib/util/Numbers.h"
#include "Lib/util/TextCase.h"
