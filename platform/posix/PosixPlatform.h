#pragma once

// Public header of the POSIX backends: the parts of the desktop that need nothing but the C library.
#include "platform/posix/DlModuleLoader.h"
#include "platform/posix/FileProfileStore.h"
#include "platform/posix/FlockInstanceLock.h"
#include "platform/posix/MakePrivateDir.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixProcessControl.h"
#include "platform/posix/PosixRandom.h"
#include "platform/posix/ReadOsVersion.h"
#include "platform/posix/UnixInstanceChannel.h"
#include "platform/posix/XdgFolders.h"
#include "platform/posix/XdgUrlOpener.h"
