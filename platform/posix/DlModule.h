/*
 * Wraps a handle from dlopen and closes it when destroyed. Copying is deleted so that no copy
 * closes the same handle again.
 */
#pragma once

#include "platform/ModuleLoader.h"

namespace platform {

// Owns one dlopen handle.
class DlModule final : public Module {
public:
    explicit DlModule(void* handle) : m_handle(handle) {}
    ~DlModule() override;
    DlModule(const DlModule&) = delete;
    DlModule& operator=(const DlModule&) = delete;

    void* Symbol(const char* name) const override;

private:
    void* m_handle;
};

}  // namespace platform
