/*
 * Test loader that serves libraries only from paths registered with AddModule and logs every path
 * it is asked for.
 */
#pragma once

#include <map>
#include <vector>

#include "platform/ModuleLoader.h"

namespace platform {

// Libraries that "exist" at given paths with given symbols.
class FakeModuleLoader : public ModuleLoader {
public:
    using Symbols = std::map<std::string, void*>;

    std::unique_ptr<Module> Load(const std::string& absolutePath) override;

    // Adding a path again replaces its symbols; modules already loaded keep their own copy.
    void AddModule(const std::string& absolutePath, Symbols symbols) { m_modules[absolutePath] = std::move(symbols); }
    const std::vector<std::string>& Requested() const { return m_requested; }

private:
    std::map<std::string, Symbols> m_modules;
    std::vector<std::string> m_requested;
};

}  // namespace platform
