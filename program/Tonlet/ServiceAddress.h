#pragma once

#ifndef VELOMIRA_DESCRIPTOR_ADDRESS
#define VELOMIRA_DESCRIPTOR_ADDRESS "http://127.0.0.1:18080/tonlet/descriptor.txt"
#endif

// The service descriptor page the program reads at start unless an "http..." argument names another.
inline constexpr const char* kBuiltInDescriptorAddress = VELOMIRA_DESCRIPTOR_ADDRESS;
