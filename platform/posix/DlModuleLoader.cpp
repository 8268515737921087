/*
 * Opens a shared library by absolute path and wraps the handle in a DlModule. Any failure yields
 * null.
 */
#include "platform/posix/DlModuleLoader.h"

#include <dlfcn.h>

#include "platform/posix/DlModule.h"

namespace platform {

std::unique_ptr<Module> DlModuleLoader::Load(const std::string& absolutePath)
{
    // Relative paths are refused, so the result does not depend on the working directory.
    if (!absolutePath.starts_with('/')) {
        return nullptr;
    }
    void* handle = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    return std::make_unique<DlModule>(handle);
}

}  // namespace platform
