#pragma once

// Public header of the network library's instances, message items, and thread proxies and stubs.
#include "Lib/thread/CApiBaseInstImple.h"
#include "Lib/thread/CApiBaseMessItem.h"
#include "Lib/thread/CApiLocalCallItem.h"
#include "Lib/thread/CApiMessItem.h"
#include "Lib/thread/CApiMessPool.h"
#include "Lib/thread/CApiMiddleInstImple.h"
#include "Lib/thread/CApiProxyInstImple.h"
#include "Lib/thread/CApiProxyMessItem.h"
#include "Lib/thread/CApiSockRegistry.h"
#include "Lib/thread/CApiThrLocalMessItem.h"
