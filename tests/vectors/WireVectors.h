#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The shared wire vectors (tests/vectors/wire-vectors.txt) by name; a test fails at once when the file is missing
// or a line cannot be read.
const std::map<std::string, std::vector<std::uint8_t>>& WireVectors();
const std::vector<std::uint8_t>& WireVector(const std::string& name);
