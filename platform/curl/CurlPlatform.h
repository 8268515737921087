#pragma once

// Public header of the libcurl backend of the HTTP client.
#include "platform/curl/CurlHttpClient.h"
