// Feeds arbitrary file contents to the readers of the program's own files (property files, the profile).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Lib/util/Util.h"
#include "platform/ProfileData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entries = CPropertyFile::Parse(text);
    (void)entries;
    const platform::ProfileData profile = platform::ProfileData::Parse(text);
    (void)platform::ProfileData::Parse(profile.Serialize());
    return 0;
}
