#pragma once

#include <string>

// The program's diagnostic output (standard error). Session keys and passwords never reach it: the values of
// "otpkey", "pwd" and "password" parameters are masked.
void WriteDiagnostic(const std::string& text);
std::string MaskSecrets(const std::string& text);
