/*
 * Exercises the library wrapper on files of a Linux system: opening, looking up symbols, moving
 * and closing, and the error text left by a failure. It also checks the reverse lookup, from an
 * address to the file that holds it.
 */
#include "platform/win/DynamicLibrary.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {
using namespace vn::win;

TEST(DynamicLibrary, OpensFindsAndCloses)
{
    DynamicLibrary lib;
    ASSERT_TRUE(lib.Open("libm.so.6")) << lib.Error();
    auto cosine = lib.Find<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr) << lib.Error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // A failed lookup returns null and leaves the symbol's name in the error text; the library
    // stays open.
    EXPECT_EQ(lib.Symbol("no_such_symbol_here"), nullptr);
    EXPECT_NE(lib.Error().find("no_such_symbol_here"), std::string::npos) << lib.Error();

    // The handle passes to the new object, and the old one must then report itself closed.
    DynamicLibrary moved = std::move(lib);
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Symbol("cos"), nullptr);
}

TEST(DynamicLibrary, FailuresCarryTheLoaderText)
{
    struct Case {
        std::filesystem::path file;
        const char* errorPart;
    };
    const Case cases[] = {
        {"/no/such/library.so", "/no/such/library.so"},
        {"/etc/hostname", "/etc/hostname"},  // not a shared object
        {"", "no library"},
    };
    for (const Case& c : cases) {
        DynamicLibrary lib;
        EXPECT_FALSE(lib.Open(c.file));
        EXPECT_FALSE(lib.IsOpen());
        EXPECT_NE(lib.Error().find(c.errorPart), std::string::npos) << lib.Error();
    }
}

TEST(DynamicLibrary, NamesTheFileHoldingAnAddress)
{
    std::error_code ec;
    // The kernel's link to the running program gives the path to compare with.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    ASSERT_FALSE(ec);
    // Linked statically into this test program, so "our library" is it.
    EXPECT_EQ(std::filesystem::weakly_canonical(OwnLibraryPath()), self);

    DynamicLibrary lib;
    ASSERT_TRUE(lib.Open("libm.so.6")) << lib.Error();
    auto file = LoadedFileContaining(lib.Symbol("cos"));
    EXPECT_TRUE(file.is_absolute()) << file;
    EXPECT_NE(file.filename().string().find("libm"), std::string::npos) << file;

    // A stack address belongs to no loaded file, so the answer is an empty path.
    int onTheStack = 0;
    EXPECT_TRUE(LoadedFileContaining(&onTheStack).empty());
}

}  // namespace
