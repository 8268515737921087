#pragma once

// The program's own version, compared as a dotted version against the service's and the profile's.
inline constexpr const char* kProgramVersion = "2.056";
