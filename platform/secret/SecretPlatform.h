#pragma once

// Public header of the desktop keyring backend.
#include "platform/secret/LibsecretStore.h"
