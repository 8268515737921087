#pragma once

#include <memory>
#include <string>

namespace platform {

// A loaded shared library; unloaded when the object goes.
class Module {
public:
    virtual ~Module() = default;
    // The address of an exported symbol, or nullptr.
    virtual void* Symbol(const char* name) const = 0;
};

class ModuleLoader {
public:
    virtual ~ModuleLoader() = default;
    // Loads by absolute path only, so nothing is picked up from a search path; nullptr on failure.
    virtual std::unique_ptr<Module> Load(const std::string& absolutePath) = 0;
};

}  // namespace platform
