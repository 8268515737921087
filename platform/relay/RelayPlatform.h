#pragma once

// Public header of the HTTP relay backend of the peer-to-peer client.
#include "platform/relay/RelayOptions.h"
#include "platform/relay/RelayPeerSystem.h"
