// The names a sweep removes: every name the programs give their temporaries,
// and nothing else, so that a sweep never takes a file of the user's, nor a
// temporary still under the name it was made with.
#include <string>

#include <gtest/gtest.h>

#include "system.h"
#include "temporary_names.h"

namespace {

TEST(TemporaryNames, TheNamesGivenAreSwept) {
    for (sys::temporary_kind kind :
         {sys::temporary_kind::assembler, sys::temporary_kind::converter})
        for (int i = 0; i < 50; ++i) {
            std::string name = sys::temporary_name("", kind, 4321, 77);
            EXPECT_TRUE(sys::is_temporary_name(name.c_str())) << name;
            EXPECT_FALSE(sys::is_temporary_name((name + "~").c_str())) << name;
        }
}

TEST(TemporaryNames, TheFolderComesFirst) {
    EXPECT_EQ(
        sys::temporary_name("out/", sys::temporary_kind::assembler, 9, 1).rfind("out/.asm-9-", 0),
        0u);
    EXPECT_EQ(sys::temporary_name("out/", sys::temporary_kind::converter, 9, 1)
                  .rfind("out/.srec-bin-", 0),
              0u);
}

TEST(TemporaryNames, OtherNamesAreNotSwept) {
    for (const char *name :
         {".asm-12", ".asm-12-", ".asm--3", ".asm-1x-2", ".asm-12-3 ", ".asm-refs-12-3", "asm-12-3",
          ".asm-12-3.s19", ".srec-bin-abcdefghi", ".srec-bin-abcdefghijk", ".srec-bin-ABCDEFGHIJ",
          ".srec-bin-abcde.ghij", "srec-bin-abcdefghij", ".srec-bin-", "", ".", ".."})
        EXPECT_FALSE(sys::is_temporary_name(name)) << "[" << name << "]";
    for (const char *name :
         {".asm-12-3", ".asm-0-0", ".srec-bin-0123456789", ".srec-bin-zzzzzzzzzz"})
        EXPECT_TRUE(sys::is_temporary_name(name)) << name;
}

} // namespace
