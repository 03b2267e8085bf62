/*
 * Checks how a file name is accepted and matched to a file in the current directory without regard
 * to case. The plain-name rule comes first: the search finds nothing for a name with a directory
 * part, and name resolution then hands the name back untouched. The search tests run in a
 * temporary directory and create differently cased names, so they need a file system that tells
 * case apart.
 */
#include "storage/FileNames.h"

#include <sys/stat.h>

#include "TempDirectory.h"

namespace vrt {
namespace {

TEST(IsPlainFileName, AcceptsOnlyNamesInTheCurrentDirectory) {
    struct Case {
        std::string name;
        bool plain;
    };
    // Dots alone are no reason to refuse: "..." is an ordinary name, while "." and ".." are
    // directories. The name with a zero byte is built with its length of 9, or it would end at
    // "FA". The last two cases stand on either side of 255 bytes: 251 + 4 fits, 252 + 4 does not.
    const Case cases[] = {
        {"FARM.VRT", true},
        {".hidden", true},
        {"...", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../FARM.VRT", false},
        {"sub/FARM.VRT", false},
        {"/etc/passwd", false},
        {std::string("FA\0RM.VRT", 9), false},
        {std::string(251, 'N') + ".VRT", true},
        {std::string(252, 'N') + ".VRT", false},  // longer than any name a directory holds
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(c.name), c.plain) << '"' << c.name << '"';
}

TEST(UpperCase, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase("farm.vrt"), "FARM.VRT");
    EXPECT_EQ(UpperCase("Mixed_9.@#@"), "MIXED_9.@#@");
    // Bytes above 127 pass through unchanged whatever they mean in a code page; only the t between
    // them changes.
    EXPECT_EQ(UpperCase("\x82t\xe9"), "\x82T\xe9");
}

using FindFileTest = TempDirectoryTest;

TEST_F(FindFileTest, FindsAnExistingFileWhateverItsCase) {
    WriteBytes("name.vrt", "");
    EXPECT_EQ(FindFileIgnoringCase("NAME.VRT"), "name.vrt");
    EXPECT_EQ(FindFileIgnoringCase("Name.Vrt"), "name.vrt");
    EXPECT_EQ(FindFileIgnoringCase("name.vrt"), "name.vrt");
    EXPECT_EQ(FindFileIgnoringCase("NAME.VR"), std::nullopt);
    EXPECT_EQ(FindFileIgnoringCase("OTHER.VRT"), std::nullopt);
}

TEST_F(FindFileTest, PrefersTheExactSpellingThenTheSameOneEveryTime) {
    // "A.VRT" has no exact match among the three. The expected "A.vrt" is the first in byte order,
    // so the answer does not hang on the order in which the directory lists its names.
    for (const char* name : {"a.vrt", "A.vrt", "a.VRT"}) WriteBytes(name, name);
    EXPECT_EQ(FindFileIgnoringCase("a.vrt"), "a.vrt");
    EXPECT_EQ(FindFileIgnoringCase("a.VRT"), "a.VRT");
    EXPECT_EQ(FindFileIgnoringCase("A.VRT"), "A.vrt");
}

TEST_F(FindFileTest, NeverLooksOutsideTheCurrentDirectory) {
    ASSERT_EQ(mkdir("sub", 0755), 0);
    // The file exists under exactly this spelling, so it is the slash that makes the search fail,
    // not a missing file.
    WriteBytes("sub/x.vrt", "");
    EXPECT_EQ(FindFileIgnoringCase("sub/x.vrt"), std::nullopt);
    EXPECT_EQ(FindFileIgnoringCase("SUB/X.VRT"), std::nullopt);
    EXPECT_EQ(FindFileIgnoringCase(".."), std::nullopt);
}

TEST_F(FindFileTest, ResolvesToTheExistingSpellingOrTheNameAsGiven) {
    WriteBytes("farm.@#@", "");
    // A name without a match comes back as given, so a caller can create the file under the
    // spelling the user chose.
    EXPECT_EQ(ResolveFileName("FARM.@#@"), "farm.@#@");
    EXPECT_EQ(ResolveFileName("NEW.@#@"), "NEW.@#@");
    // With several spellings the same one as the search, the exact one first.
    for (const char* name : {"a.vrt", "A.vrt", "a.VRT"}) WriteBytes(name, name);
    for (const char* name : {"a.vrt", "a.VRT", "A.VRT", "A.vrt"}) {
        EXPECT_EQ(ResolveFileName(name), FindFileIgnoringCase(name).value()) << name;
    }
    EXPECT_EQ(ResolveFileName("sub/farm.@#@"), "sub/farm.@#@") << "only plain names are looked up";
}

}  // namespace
}  // namespace vrt
