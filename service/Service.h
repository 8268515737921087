#pragma once

// Public header of the stand-in service, for its program and its tests.
#include "service/CommandLine.h"
#include "service/DemoMembers.h"
#include "service/ObkService.h"
#include "service/RequestLog.h"
#include "service/ServiceConfig.h"
#include "service/SqliteDatabase.h"
#include "service/Store.h"
