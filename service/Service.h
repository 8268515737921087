#pragma once

// Public header of the stand-in service, for its program and its tests.
#include "service/ObkService.h"
#include "service/server/CommandLine.h"
#include "service/server/RequestLog.h"
#include "service/server/ServiceConfig.h"
#include "service/store/DemoMembers.h"
#include "service/store/SqliteDatabase.h"
#include "service/store/Store.h"
