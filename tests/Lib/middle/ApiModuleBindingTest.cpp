/*
 * Checks that BindModule fills the export table from a stub module and UnbindModule empties it
 * again, with BoundExports counting the filled slots. A failed bind records the name of the first
 * missing export and keeps whatever it bound before that point.
 */
#include <gtest/gtest.h>

#include "Lib/middle/ApiModuleBinding.h"

namespace {

// The address of every pointer of the table, in the binding order.
int BoundExports()
{
    // Treats the export table as a plain array of pointers, one slot per export, and counts the
    // slots that are not null.
    const auto* slots = reinterpret_cast<void* const*>(&g_moduleExports);
    int bound = 0;
    for (size_t i = 0; i < sizeof(ApiModuleExports) / sizeof(void*); ++i) {
        bound += slots[i] != nullptr ? 1 : 0;
    }
    return bound;
}

TEST(ApiModuleBinding, BindsEveryExportOfACompleteModuleAndClearsThemWhenUnbound)
{
    static_assert(sizeof(ApiModuleExports) == 67 * sizeof(void*));
    ASSERT_EQ(BindModule(STUB_MODULE_FULL), 1) << GetMissingExport();
    EXPECT_EQ(BoundExports(), 67);
    EXPECT_NE(g_moduleExports.SetupFile_SaveRawData, nullptr);
    EXPECT_EQ(UnbindModule(), 1);
    EXPECT_EQ(BoundExports(), 0);
}

TEST(ApiModuleBinding, StopsAtTheFirstMissingExportOrAModuleThatCannotBeLoaded)
{
    EXPECT_EQ(BindModule(STUB_MODULE_LACKING), 0);
    EXPECT_STREQ(GetMissingExport(), "Dll_Ory_SetupFile_SaveRawData");
    // With 67 slots and binding stopping at the first gap, 66 bound slots mean the missing export
    // is the last in binding order.
    EXPECT_EQ(BoundExports(), 66) << "the exports before the missing one stay bound";
    UnbindModule();

    // A module that cannot be loaded binds nothing, and unbinding still answers 1.
    EXPECT_EQ(BindModule("/nonexistent/libQxNetModule10.so"), 0);
    EXPECT_EQ(BoundExports(), 0);
    EXPECT_EQ(UnbindModule(), 1);
}

}  // namespace
