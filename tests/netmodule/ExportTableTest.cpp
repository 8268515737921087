/*
 * Checks the net module's shared library against the program's binding. One test reads the ELF64
 * file itself and gathers every name that its dynamic symbol sections define. It then compares
 * that set with the export names the binding expects, which must number 67. The other test loads
 * the module through NetModule and counts the filled slots of `g_moduleExports`. If any slot is
 * empty, the failure message names the missing export.
 */
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/netmodule/NetModuleSupport.h"

namespace {

template <typename T>
bool ReadAt(const std::string& image, std::uint64_t offset, T& value)
{
    // Checking `offset > size` first keeps `size - offset` from wrapping. In a 100-byte image, an
    // 8-byte value at offset 96 is refused because 4 < 8.
    if (offset > image.size() || image.size() - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return true;
}

// The names the library defines in its dynamic symbol table, read from the file itself: what any program that
// loads it can bind to.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    const std::string image = ReadWholeFile(path);
    Elf64_Ehdr header{};
    if (!ReadAt(image, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        // A file that is not ELF, or is 32-bit, gives an empty set, and the equality check then
        // fails.
        return {};
    }
    std::set<std::string> names;
    for (unsigned section = 0; section < header.e_shnum; ++section) {
        Elf64_Shdr symbols{};
        Elf64_Shdr strings{};
        // `sh_link` of a dynamic symbol section names its string table, and that table must lie
        // wholly inside the file. A zero entry size is skipped, because it is used as a divisor.
        if (!ReadAt(image, header.e_shoff + std::uint64_t{section} * header.e_shentsize, symbols) ||
            symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize == 0 ||
            !ReadAt(image, header.e_shoff + std::uint64_t{symbols.sh_link} * header.e_shentsize, strings) ||
            strings.sh_offset > image.size() || image.size() - strings.sh_offset < strings.sh_size) {
            continue;
        }
        for (std::uint64_t index = 0; index < symbols.sh_size / symbols.sh_entsize; ++index) {
            Elf64_Sym symbol{};
            // Undefined entries are imports rather than definitions, and this also skips the empty
            // symbol at index 0. A name offset past the table is skipped as well.
            if (!ReadAt(image, symbols.sh_offset + index * symbols.sh_entsize, symbol) ||
                symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size) {
                continue;
            }
            const char* name = image.data() + strings.sh_offset + symbol.st_name;
            if (*name != '\0') {
                // strnlen stops at the string table's end, so a name without a terminator cannot
                // be read past it.
                names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
            }
        }
    }
    return names;
}

TEST(NetModuleExports, TheLibraryInTheProgramFolderDefinesTheSixtySevenExportsAndNothingElse)
{
    const std::string path = NET_MODULE_PATH;
    EXPECT_TRUE(path.ends_with("/program/Tonlet/libQxNetModule10.so")) << path;
    const std::vector<std::string> bound = GetExportNames();
    ASSERT_EQ(bound.size(), 67u);
    EXPECT_EQ(DefinedDynamicSymbols(path), std::set<std::string>(bound.begin(), bound.end()));
}

TEST(NetModuleExports, TheProgramsBindingFindsEveryExport)
{
    NetModule();
    // The export struct is read as an array of pointer-sized slots, and every non-null slot counts
    // as bound.
    const auto* slots = reinterpret_cast<void* const*>(&g_moduleExports);
    int bound = 0;
    for (std::size_t index = 0; index < sizeof(ApiModuleExports) / sizeof(void*); ++index) {
        bound += slots[index] != nullptr ? 1 : 0;
    }
    EXPECT_EQ(bound, 67) << "missing: " << GetMissingExport();
}

}  // namespace
