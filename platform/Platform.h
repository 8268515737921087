#pragma once

// Public header of the program's view of the desktop: the interfaces every backend implements.
#include "platform/Services.h"
