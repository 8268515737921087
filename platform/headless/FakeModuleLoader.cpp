/*
 * Each Load copies the symbol map registered for a path into a new module, whose Symbol returns
 * null for unknown names.
 */
#include "platform/headless/FakeModuleLoader.h"

namespace platform {
namespace {

class FakeModule : public Module {
public:
    explicit FakeModule(FakeModuleLoader::Symbols symbols) : m_symbols(std::move(symbols)) {}

    void* Symbol(const char* name) const override
    {
        const auto found = m_symbols.find(name);
        return found == m_symbols.end() ? nullptr : found->second;
    }

private:
    FakeModuleLoader::Symbols m_symbols;
};

}  // namespace

std::unique_ptr<Module> FakeModuleLoader::Load(const std::string& absolutePath)
{
    m_requested.push_back(absolutePath);
    const auto found = m_modules.find(absolutePath);
    // Every path is recorded first; an empty or relative path is refused even when it is
    // registered.
    if (absolutePath.empty() || absolutePath.front() != '/' || found == m_modules.end()) {
        return nullptr;
    }
    return std::make_unique<FakeModule>(found->second);
}

}  // namespace platform
