// Whether a layout loaded from NAME.VRT is still the one the file at that
// name gives, whatever another window has done to the file since.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "TempDirectory.h"
#include "storage/ParameterFile.h"
#include "support/TestDatabase.h"

namespace vrt {
namespace {

// The file written by another name and renamed over NAME.VRT, as setup does.
void RenamedIntoPlace(const DatabaseLayout& layout) {
    WriteBytes("NEW.tmp", EncodeParameterFile(layout));
    ASSERT_EQ(std::rename("NEW.tmp", "NAME.VRT"), 0);
}

// The same file, its bytes written over in place: the inode stays.
void RewrittenInPlace(const DatabaseLayout& layout) {
    const std::string bytes = EncodeParameterFile(layout);
    const int fd = open("NAME.VRT", O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

using LayoutStillCurrentTest = TempDirectoryTest;

TEST_F(LayoutStillCurrentTest, TellsWhetherTheFileAtTheNameGivesTheLayoutLoaded) {
    const struct {
        const char* what;
        std::function<void()> change;
        bool current;
    } cases[] = {
        {"untouched", [] {}, true},
        {"the same layout renamed into place", [] { RenamedIntoPlace(WorkedExampleLayout()); }, true},
        {"the same layout in another letter case of the name",
         [] {
             ASSERT_EQ(std::rename("NAME.VRT", "name.vrt"), 0);
         },
         true},
        {"other sizes renamed into place",
         [] {
             DatabaseLayout other = WorkedExampleLayout();
             other.rowCount = 1;
             other.rowTitles = {"A"};
             other.columnCount = 17;
             other.columnTitles.assign(17, "c");
             RenamedIntoPlace(other);
         },
         false},
        {"other sizes written over the same inode",
         [] {
             DatabaseLayout other = WorkedExampleLayout();
             other.columnWidth = 9;
             other.columnCount = 4;
             other.columnTitles = {"x", "y", "z", "w"};
             RewrittenInPlace(other);
         },
         false},
        {"only a title changed",
         [] {
             DatabaseLayout other = WorkedExampleLayout();
             other.columnTitles[1] = "Y";
             RenamedIntoPlace(other);
         },
         false},
        {"another page file named",
         [] {
             DatabaseLayout other = WorkedExampleLayout();
             other.pageFileName = "OTHER.@#@";
             RenamedIntoPlace(other);
         },
         false},
        {"removed", [] { ASSERT_EQ(std::remove("NAME.VRT"), 0); }, false},
        {"a file that names no page file", [] { WriteBytes("NAME.VRT", ""); }, false},
        {"a link to a copy of the same bytes",
         [] {
             WriteBytes("COPY.VRT", EncodeParameterFile(WorkedExampleLayout()));
             std::filesystem::create_symlink("COPY.VRT", "LINK");
             ASSERT_EQ(std::rename("LINK", "NAME.VRT"), 0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path());
        ASSERT_TRUE(WriteParameterFile(WorkedExampleLayout()));
        DatabaseLayout layout;
        layout.parameterFileName = "NAME.VRT";
        ASSERT_EQ(LoadParameterFile(layout), "");
        c.change();
        EXPECT_EQ(LayoutStillCurrent(layout), c.current);
    }
}

// A layout that was not loaded from a file stays current while there is
// none, and a file that then appears decides by what it gives.
TEST_F(LayoutStillCurrentTest, ALayoutLoadedFromNoFileGoesByTheFileThatAppears) {
    DatabaseLayout layout = WorkedExampleLayout();
    EXPECT_TRUE(LayoutStillCurrent(layout));
    ASSERT_TRUE(WriteParameterFile(WorkedExampleLayout()));
    EXPECT_TRUE(LayoutStillCurrent(layout));
    DatabaseLayout other = WorkedExampleLayout();
    other.rowTitleWidth = 12;
    ASSERT_TRUE(WriteParameterFile(other));
    EXPECT_FALSE(LayoutStillCurrent(layout));
}

}  // namespace
}  // namespace vrt
