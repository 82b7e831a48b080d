// The run-time library loader: a library opened by its soname gives typed functions that work;
// a library that cannot be loaded, or lacks a symbol, says which library and which symbol.

#include "platform/os/shared_library.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

TEST(SharedLibrary, BindsTypedFunctionsThatWork) {
    os::SharedLibrary c;
    ASSERT_TRUE(c.Open("libc.so.6")) << c.error();
    EXPECT_TRUE(c.isOpen());
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(c.Bind(length, "strlen")) << c.error();
    EXPECT_EQ(length("tiles"), 5u);
    // Moved, the library stays open and its functions keep working.
    os::SharedLibrary moved = std::move(c);
    EXPECT_TRUE(moved.isOpen());
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(length("moor"), 4u);
}

TEST(SharedLibrary, EveryFailureNamesTheLibraryAndTheSymbol) {
    const std::filesystem::path junk =
        std::filesystem::path(::testing::TempDir()) /
        ("tilemoor-not-a-library-" + std::to_string(std::random_device{}()) + ".so");
    std::ofstream(junk) << "not a shared library";
    struct Case {
        const char* what;
        std::string soname;  // empty: libc, which opens
        const char* symbol;  // null: only the opening is tried
        std::string errorPart;
    };
    for (const Case& c : {
             Case{"no such library", "libtilemoor-absent.so.9", nullptr,
                  "libtilemoor-absent.so.9: cannot be loaded ("},
             Case{"a file that is not a library", junk.string(), nullptr,
                  junk.string() + ": cannot be loaded ("},
             Case{"a missing symbol", "", "tilemoor_no_such_function",
                  "libc.so.6: has no symbol tilemoor_no_such_function"},
             Case{"a symbol of a library that did not open", "libtilemoor-absent.so.9", "strlen",
                  "libtilemoor-absent.so.9: not loaded, so it has no symbol strlen"},
         }) {
        SCOPED_TRACE(c.what);
        os::SharedLibrary library;
        std::string soname = c.soname.empty() ? "libc.so.6" : c.soname;
        EXPECT_EQ(library.Open(soname), c.soname.empty());
        if (c.symbol) {
            decltype(&std::strlen) function = &std::strlen;
            EXPECT_FALSE(library.Bind(function, c.symbol));
            EXPECT_EQ(function, nullptr);
        }
        EXPECT_NE(library.error().find(c.errorPart), std::string::npos) << library.error();
    }
    std::filesystem::remove(junk);
}

}  // namespace
