/*
 * Closes the dlopen handle on destruction and looks up symbols through it.
 */
#include "platform/posix/DlModule.h"

#include <dlfcn.h>

namespace platform {

DlModule::~DlModule()
{
    ::dlclose(m_handle);
}

void* DlModule::Symbol(const char* name) const
{
    return name != nullptr ? ::dlsym(m_handle, name) : nullptr;
}

}  // namespace platform
