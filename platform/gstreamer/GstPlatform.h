#pragma once

// Public header of the GStreamer backend of the media player.
#include "platform/gstreamer/GstMediaSystem.h"
