/*
 * Creates a unique folder with mkdtemp, and in the destructor removes the whole tree with nftw.
 */
#include "tests/platform/posix/TestFolder.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace platform::test {

TestFolder::TestFolder()
{
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path. mkdtemp fills in the XXXXXX of the pattern
    // in place.
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/velomira-posix-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    m_path = pattern;
}

TestFolder::~TestFolder()
{
    // Depth first and without following links, so nothing outside the folder is touched.
    ::nftw(
        m_path.c_str(),
        [](const char* path, const struct stat*, int, FTW*) {
            std::remove(path);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace platform::test
