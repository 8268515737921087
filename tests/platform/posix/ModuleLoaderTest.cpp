/*
 * Checks that DlModuleLoader refuses relative and empty names, even from the module's own folder,
 * where a relative name would find the file. It must also fail on a missing file, load the module
 * by absolute path, and find an exported symbol but not an absent one.
 */
#include "platform/posix/DlModuleLoader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace platform {
namespace {

// Makes a relative path name the test module, so refusing it is the loader's doing and not a failed lookup.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& folder)
    {
        char previous[PATH_MAX];
        // The previous folder is kept only when both steps succeed, so Entered reports success and
        // the destructor changes back only then.
        if (::getcwd(previous, sizeof previous) != nullptr && ::chdir(folder.c_str()) == 0) {
            m_previous = previous;
        }
    }
    ~WorkingFolder()
    {
        if (!m_previous.empty() && ::chdir(m_previous.c_str()) != 0) {
            // Failing to go back would leave every later test in the wrong working folder, so the
            // process stops.
            std::abort();
        }
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool Entered() const { return !m_previous.empty(); }

private:
    std::string m_previous;
};

TEST(DlModuleLoaderTest, LoadsByAbsolutePathOnlyAndFindsExportedSymbols)
{
    const std::string path = VELOMIRA_TEST_MODULE;
    // The module path is split at its last slash into its folder and its file name.
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    DlModuleLoader loader;
    {
        const WorkingFolder inModuleFolder(folder);
        ASSERT_TRUE(inModuleFolder.Entered());
        for (const std::string& relative : {"./" + name, name, std::string()}) {
            SCOPED_TRACE(relative);
            EXPECT_EQ(loader.Load(relative), nullptr);
        }
    }
    EXPECT_EQ(loader.Load(folder + "/missing.so"), nullptr);

    const auto module = loader.Load(path);
    ASSERT_NE(module, nullptr);
    // The symbol is cast to the type of the module's exported function, which returns 42.
    const auto answer = reinterpret_cast<int (*)()>(module->Symbol("velomira_test_module_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(module->Symbol("velomira_test_module_missing"), nullptr);
}

}  // namespace
}  // namespace platform
