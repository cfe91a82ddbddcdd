// The drawing table a module library exports is bound to the engine's
// drawing functions at load, only as far as the library's own table goes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/Drawing.h"
#include "platform/gdi/Objects.h"
#include "platform/win/DynamicLibrary.h"
#include "registry/ModuleDrawingCalls.h"
#include "tests/registry/ModuleLibraryFixtures.h"
#include "vn_sdk/GdiTable.h"

namespace {

// Checks that binding writes whole pointer entries up to the size a library states and nothing
// beyond its table. One real library is loaded, and its table is cleared, given a size and bound
// again for each case. The entries are then compared as plain pointers with the engine's own
// table. Sizes are counted in steps of this pointer width, after the header.
constexpr std::size_t kEntry = sizeof(void*);

vn::sdk::GdiTable* TableOf(vn::win::DynamicLibrary& library)
{
    return static_cast<vn::sdk::GdiTable*>(library.Symbol(vn::sdk::kGdiTableExport));
}

}  // namespace

TEST(ModuleDrawingCalls, LibraryTableIsFilledOnlyAsFarAsItsSizeSays)
{
    vn::win::DynamicLibrary library;
    ASSERT_TRUE(library.Open(sdk_fixture::LibraryPath("vn_sdk_face.vnm").string()));
    vn::sdk::GdiTable* table = TableOf(library);
    ASSERT_NE(table, nullptr);
    // The table lives in the loaded library, so its contents are kept and put back after the
    // cases.
    const vn::sdk::GdiTable saved = *table;
    const vn::sdk::GdiTable engine = EngineDrawingCalls();

    struct Case {
        const char* what;
        std::size_t size;     // what the library says it was built with
        std::size_t entries;  // entries bound
    };
    const std::size_t all = (sizeof(vn::sdk::GdiTable) - vn::sdk::kGdiTableHeader) / kEntry;
    // Partial entries round down: a header plus two entries and 3 bytes binds 2. An oversized
    // claim stops at the entries this build knows.
    const Case cases[] = {
        {"this build's table", sizeof(vn::sdk::GdiTable), all},
        {"an older, shorter table", vn::sdk::kGdiTableHeader + 3 * kEntry, 3},
        {"a size that splits an entry", vn::sdk::kGdiTableHeader + 2 * kEntry + 3, 2},
        {"a newer, longer table", sizeof(vn::sdk::GdiTable) + 10 * kEntry, all},
        {"no room for any entry", vn::sdk::kGdiTableHeader, 0},
        {"a size below the header", 3, 0},
    };
    for (const Case& c : cases) {
        // Clearing the entries keeps pointers bound by the previous case from passing as newly
        // bound ones.
        std::memset(reinterpret_cast<char*>(table) + vn::sdk::kGdiTableHeader, 0,
                    sizeof(vn::sdk::GdiTable) - vn::sdk::kGdiTableHeader);
        table->size = static_cast<uint32_t>(c.size);
        BindDrawingCalls(library);
        const auto* bound =
            reinterpret_cast<void* const*>(reinterpret_cast<const char*>(table) + vn::sdk::kGdiTableHeader);
        const auto* wanted =
            reinterpret_cast<void* const*>(reinterpret_cast<const char*>(&engine) + vn::sdk::kGdiTableHeader);
        for (std::size_t i = 0; i < all; ++i)
            EXPECT_EQ(bound[i], i < c.entries ? wanted[i] : nullptr) << c.what << " entry " << i;
        EXPECT_EQ(table->size, c.size) << c.what;  // the library's own word is left alone
    }
    EXPECT_EQ(engine.CreateSolidBrush, &vn::gdi::CreateSolidBrush);
    const auto* entries =
        reinterpret_cast<void* const*>(reinterpret_cast<const char*>(&engine) + vn::sdk::kGdiTableHeader);
    // A null engine entry would match an unbound one, so the comparisons above prove binding only
    // if none is null.
    for (std::size_t i = 0; i < all; ++i) EXPECT_NE(entries[i], nullptr) << "the engine binds entry " << i;
    *table = saved;
}
