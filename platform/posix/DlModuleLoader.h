#pragma once

#include "platform/ModuleLoader.h"

namespace platform {

// Loads with every symbol bound at once, so a missing dependency fails the load rather than a later call,
// and keeps the module's symbols out of the way of other modules.
class DlModuleLoader final : public ModuleLoader {
public:
    std::unique_ptr<Module> Load(const std::string& absolutePath) override;
};

}  // namespace platform
