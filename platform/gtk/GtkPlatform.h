#pragma once

// Public header of the GTK 3 desktop backend. It names no toolkit type, so callers need no GTK headers.
#include "platform/gtk/GtkMessageLoop.h"
