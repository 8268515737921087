#pragma once

#include <dlfcn.h>

#include <string>
#include <vector>

#include "Lib/middle/ApiModuleBinding.h"
#include "platform/headless/FakeModuleLoader.h"
#include "program/Tonlet/app/CTonletApp.h"

// Puts the built network module, with the export names given, into the program's folder of a fake desktop, so
// that the start-up binds and starts it as it does on a real one.
inline void InstallNetModule(platform::FakeModuleLoader& modules, const std::string& programDir,
                             const std::vector<std::string>& exports = GetExportNames())
{
    // Loaded once for the test process; the fake loader hands out its addresses.
    static void* const built =
        ::dlopen((std::string(VELOMIRA_PROGRAM_DIR) + "/" + CTonletApp::kNetModuleFile).c_str(), RTLD_NOW);
    platform::FakeModuleLoader::Symbols symbols;
    for (const std::string& name : exports) {
        symbols[name] = built != nullptr ? ::dlsym(built, name.c_str()) : nullptr;
    }
    modules.AddModule(programDir + "/" + CTonletApp::kNetModuleFile, symbols);
}
