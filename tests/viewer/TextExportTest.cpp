#include "viewer/TextExport.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <iostream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ViewerRun.h"

namespace vrt {
namespace {

constexpr std::uint8_t MessageAttribute = 15;
// The viewer's last help line, which the message covers a part of while it shows.
constexpr const char* LastHelpLine = " Press [Esc] to Exit Viewer.     [F1] for Information.  [F3] Find  [F6] Totals  ";
constexpr std::uint8_t HelpAttribute = 0 + 16 * 7;
constexpr std::uint8_t FailureAttribute = 12;

std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> names;
    for (const std::string& name : DirectoryNames()) {
        if (name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
}

// Runs check; one that needs file permissions to hold runs where they do,
// as an unprivileged user when the tests run as root, and is reported as
// skipped where that cannot be had.
void RunCase(const char* name, bool needsPermissions, const std::function<void()>& check) {
    if (!needsPermissions) {
        check();
        return;
    }
    if (const std::string skipped = RunWithFilePermissions(check); !skipped.empty()) {
        std::cout << "skipped \"" << name << "\": " << skipped << '\n';
    }
}

// count pages named prefix1, ... as the export writes them from a layout of
// one row and one column titled T.
std::string ExportOfNumberedPages(const std::string& prefix, int count) {
    std::string text;
    for (int n = 1; n <= count; ++n) text += "  T \r\nR1  \r\n" + prefix + std::to_string(n) + " - D\r\n\r\n";
    return text;
}

std::string Text(const Screen& screen, int row, int column, int length) {
    return ScreenRowText(screen, row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

// The cells of row 23 where the message stands, seen each time the screen
// is presented.
struct MessageWatch {
    int presentsShowingIt = 0;
    int presentsBeforeTheFile = 0;  // of those, the ones before VRT.TXT was there
    void Watch(Platform& platform) {
        platform.present = [this, present = platform.present](const Screen& screen) {
            if (Text(screen, 23, 65, 11) == " Saving... " && ReadScreenColour(screen, 23, 65) == MessageAttribute) {
                ++presentsShowingIt;
                if (!std::filesystem::exists("VRT.TXT")) ++presentsBeforeTheFile;
            }
            present(screen);
        };
    }
};

TEST(TextExport, WorkedExampleByteForByte) {
    ViewerRun run(TestLayout(2, 6, 3, 4, {"A", "BB", "CCC"}));
    run.WritePages(PageFileBytes({TestPage(run.layout, "SMITH, J", "SALES", {{1, 2}, {2, 1}, {2, 3}})}));
    run.Keys({KeyF5});
    EXPECT_FALSE(run.Returns());
    EXPECT_EQ(ReadFile("VRT.TXT"),
              "       A   BB CCC \r\n"
              "R1         X      \r\n"
              "R2    .X.......X..\r\n"
              "SMITH, J - SALES\r\n"
              "\r\n");
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST(TextExport, OneRowDatabaseWritesBlocksOfFourLinesForEveryPage) {
    ViewerRun run(TestLayout(1, 3, 2, 2, {"a", "bc"}));
    run.WritePages(PageFileBytes({TestPage(run.layout, "ONE", "X", {{1, 2}}), TestPage(run.layout, "TWO", "Y"),
                                  TestPage(run.layout, " THREE", "Z  ", {{1, 1}, {1, 2}})}));
    run.Keys({KeyDown, KeyF5});  // from page 2: every page is written all the same
    EXPECT_FALSE(run.Returns());
    EXPECT_EQ(ReadFile("VRT.TXT"),
              "   a bc\r\nR1   X \r\nONE - X\r\n\r\n"
              "   a bc\r\nR1     \r\nTWO - Y\r\n\r\n"
              "   a bc\r\nR1 X X \r\nTHREE - Z\r\n\r\n");
}

// Records of 60 bytes (one row of five cells, the name, the department);
// the file holds whole records of marks, name and department, then a part.
TEST(TextExport, APartRecordAtTheEndCountsByRoundingAndReadsItsMissingBytesAsZero) {
    const DatabaseLayout layout = TestLayout(1, 1, 5, 1, {"a", "b", "c", "d", "e"});
    const std::string record = EncodeRecord(TestPage(layout, "NAME", "DEPT", {{1, 1}, {1, 5}}));
    ASSERT_EQ(record.size(), 60u);
    const std::string whole = "RX   X\r\nNAME - DEPT\r\n";
    const struct {
        long long length;
        int pages;
        std::string lastBlock;  // after the heading
    } cases[] = {
        {150, 2, whole},                   // 2.5 records: the half rounds to even
        {151, 3, "RX   X\r\nNAME - D\r\n"},  // 31 bytes of the third: one of the department
        {210, 4, "RX   X\r\nNAME - \r\n"},   // 3.5 records round up to 4
        {185, 3, whole},
        {6, 1, "RX   X\r\n - \r\n"},          // the cells and one byte of the name, a zero one
        {0, 1, "R     \r\n - \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        ViewerRun run(layout);
        std::string bytes;
        while (static_cast<long long>(bytes.size()) < c.length) bytes += record;
        bytes.resize(static_cast<std::size_t>(c.length));
        if (c.length == 6) bytes[5] = '\0';
        run.WritePages(bytes);
        run.Keys({KeyF5});
        EXPECT_FALSE(run.Returns());

        const std::string heading = " abcde\r\n";
        std::string expected;
        for (int n = 1; n < c.pages; ++n) expected += heading + whole + "\r\n";
        expected += heading + c.lastBlock + "\r\n";
        const std::string text = ReadFile("VRT.TXT");
        EXPECT_EQ(text, expected);
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(run.Row(24).substr(0, 23), "Record 1 of " + std::to_string(c.pages) + "   page 1 ");
    }
}

// The old file is longer than the new one, and the page changes between two
// exports: each replaces the file whole.
TEST(TextExport, EachExportReplacesTheWholeFile) {
    ViewerRun run(TestLayout(1, 2, 1, 2, {"T"}));
    run.WritePages(PageFileBytes({TestPage(run.layout, "A LONG NAME", "A LONG DEPARTMENT")}));
    WriteFile("VRT.TXT", std::string(5000, 'o'));
    std::vector<std::string> seen;
    run.beforeKey[2] = [&run, &seen] {
        seen.push_back(ReadFile("VRT.TXT"));
        run.RewriteRecord(1, TestPage(run.layout, "B", "C", {{1, 1}}));
    };
    run.Keys({KeyF5});
    Pause(run.script, 1500);
    run.Keys({KeyF5});
    EXPECT_FALSE(run.Returns());

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "  T \r\nR1  \r\nA LONG NAME - A LONG DEPARTMENT\r\n\r\n");
    EXPECT_EQ(ReadFile("VRT.TXT"), "  T \r\nR1X \r\nB - C\r\n\r\n");
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// Before the export: page 2 is shown on the second column screen. The export
// reads every page, yet the screen afterwards is as before, the help line
// under the message too, and the page buffer holds page 2 again, as the
// sideways move after it shows.
TEST(TextExport, LeavesTheScreenAndThePageAsTheyWereAndShowsTheMessageMeanwhile) {
    const DatabaseLayout layout = TestLayout(4, 4, 30, 4);
    const std::vector<PageRecord> pages = {TestPage(layout, "ONE", "D1", {{1, 1}, {2, 22}}),
                                           TestPage(layout, "TWO", "D2", {{1, 2}, {3, 21}, {4, 30}}),
                                           TestPage(layout, "THREE", "D3", {{1, 3}, {2, 20}})};
    Screen without;
    for (const bool exporting : {false, true}) {
        SCOPED_TRACE(exporting ? "with the export" : "without");
        ViewerRun run(layout);
        MessageWatch watch;
        watch.Watch(run.platform);
        run.WritePages(PageFileBytes(pages));
        run.Keys({KeyDown, KeyRight});
        if (exporting) {
            run.Keys({KeyF5});
            Pause(run.script, 1500);
        }
        run.Keys({KeyLeft});
        EXPECT_FALSE(run.Returns());
        if (!exporting) {
            without = run.console.screen;
            EXPECT_EQ(watch.presentsShowingIt, 0);
            continue;
        }
        EXPECT_GE(watch.presentsBeforeTheFile, 1) << "the message is seen while the file is written";
        EXPECT_TRUE(std::filesystem::exists("VRT.TXT"));
        EXPECT_EQ(run.page.name, FitField("TWO", NameWidth));
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
                ASSERT_EQ(CellAt(run.console.screen, row, column), CellAt(without, row, column));
            }
        }
    }
}

// An export that succeeds says on row 25, in light cyan, how many pages it
// wrote and to which file (one of another letter case is the one written);
// the next key takes that away, and row 25 shows what it held before.
TEST(TextExport, SaysOnRow25HowManyPagesItWroteUntilTheNextKey) {
    const struct {
        const char* what;
        int pages;
        const char* existing;  // a file there before, or ""
        std::string said;
    } cases[] = {
        {"one page", 1, "", "VRT.TXT: 1 page written"},
        {"thirteen pages", 13, "", "VRT.TXT: 13 pages written"},
        {"over a vrt.txt of small letters", 2, "vrt.txt", "vrt.txt: 2 pages written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(TestLayout(1, 2, 1, 2, {"T"}));
        run.WritePages(NumberedPages(run.layout, "P", c.pages));
        if (*c.existing != '\0') WriteFile(c.existing, "old");
        SetColour(run.console.screen, 7, 0);
        MoveCursor(run.console.screen, ScreenRows, 1);
        WriteText(run.console.screen, "held before");
        const Screen before = run.console.screen;
        Screen said;
        run.beforeKey[2] = [&run, &said] { said = run.console.screen; };
        run.Keys({KeyF5});
        Pause(run.script, 1500);
        run.Keys({"x"});
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(ScreenRowText(said, ScreenRows), FitField(c.said, ScreenColumns));
        EXPECT_EQ(ReadScreenColour(said, ScreenRows, 1), 11);
        EXPECT_EQ(ScreenRowText(run.console.screen, ScreenRows), ScreenRowText(before, ScreenRows));
        EXPECT_EQ(run.script.buzzes, 0);
    }
}

// The hold reads no key: the keys typed meanwhile are taken, each of them,
// once it ends.
TEST(TextExport, HoldsForASecondWithoutReadingKeys) {
    ViewerRun run(TestLayout(1, 2, 1, 2));
    run.WritePages(PageFileBytes({TestPage(run.layout, "ONE", "D"), TestPage(run.layout, "TWO", "D"),
                                  TestPage(run.layout, "THREE", "D"), TestPage(run.layout, "FOUR", "D")}));
    run.Keys({KeyF5});
    const double typedMs = run.script.lastTypedMs;
    double firstReadMs = 0;
    run.beforeKey[2] = [&run, &firstReadMs] { firstReadMs = run.script.nowMs; };
    run.Keys({KeyDown, KeyDown, KeyDown});
    EXPECT_FALSE(run.Returns());

    EXPECT_GE(firstReadMs - typedMs, 1000.0 - 1000.0 / 18.2);  // the clock moves in ticks
    EXPECT_EQ(run.Row(24).substr(0, 23), "Record 4 of 4   page 1 ");
    EXPECT_EQ(run.script.keysDiscarded, 0);
}

// A failed export, whatever the cause, leaves the earlier VRT.TXT as it was,
// no temporary file, and the reason on row 25 in light red with the buzz;
// the message still comes and goes.
TEST(TextExport, AFailedExportKeepsTheEarlierFileAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void()> prepare;  // run after the page file is written
        std::string reason;
        bool needsPermissions;
        std::function<void()> restore;
    };
    rlimit savedLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    const Case cases[] = {
        {"a full disk after the first parts",
         [&savedLimit] {
             // Writes beyond the limit fail as on a full disk, for root too.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{100000, savedLimit.rlim_max};
             setrlimit(RLIMIT_FSIZE, &limit);
         },
         "File too large", false,
         [&savedLimit] {
             setrlimit(RLIMIT_FSIZE, &savedLimit);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
        {"a read-only folder", [] { chmod(".", 0555); }, "Permission denied", true, [] { chmod(".", 0755); }},
        {"a folder named VRT.TXT",
         [] {
             std::filesystem::remove("VRT.TXT");
             std::filesystem::create_directory("VRT.TXT");
             WriteFile("VRT.TXT/inside", "kept");
         },
         "Is a directory", false, [] {}},
    };
    // 17 rows of 100 columns: about 7 KB of text a page, 100 pages.
    const DatabaseLayout layout = TestLayout(17, 4, 100, 4);
    std::vector<PageRecord> pages;
    for (int n = 1; n <= 100; ++n) pages.push_back(TestPage(layout, "N" + std::to_string(n), "D", {{n % 17 + 1, n}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(layout);
        RunCase(c.name, c.needsPermissions, [&run, &c, &pages] {
            run.WritePages(PageFileBytes(pages));
            WriteFile("VRT.TXT", "the earlier export\r\n");
            const std::vector<std::string> namesBefore = DirectoryNames();
            MessageWatch watch;
            watch.Watch(run.platform);
            run.Keys({KeyDown, KeyF5});
            c.prepare();
            const bool returned = run.Returns();
            c.restore();
            EXPECT_FALSE(returned);

            if (std::filesystem::is_directory("VRT.TXT")) {
                EXPECT_EQ(ReadFile("VRT.TXT/inside"), "kept");
            } else {
                EXPECT_EQ(ReadFile("VRT.TXT"), "the earlier export\r\n");
            }
            EXPECT_EQ(DirectoryNames(), namesBefore);
            const std::string line = "Could not write VRT.TXT: " + c.reason;
            EXPECT_EQ(ScreenRowText(run.console.screen, 25), line + std::string(80 - line.size(), ' '));
            EXPECT_EQ(ReadScreenColour(run.console.screen, 25, 1), FailureAttribute);
            EXPECT_EQ(run.script.buzzes, 1);
            EXPECT_GE(watch.presentsShowingIt, 1);
            EXPECT_EQ(ScreenRowText(run.console.screen, 23), LastHelpLine) << "the help line is back";
            EXPECT_EQ(ReadScreenColour(run.console.screen, 23, 65), HelpAttribute);
            EXPECT_EQ(run.page.name, FitField("N2", NameWidth)) << "the page shown is read back";
        });
    }
}

// The page file is replaced by a rename with more or with fewer pages just
// before F5: the export writes the new file's pages, and the screen shows
// the current page of the new file, kept within its count.
TEST(TextExport, AfterAReplacementWritesTheNewPages) {
    const struct {
        const char* what;
        int newPages;
        std::string nameShown;
        int pageShown;
    } cases[] = {
        {"more pages", 3, "NEW2", 2},
        {"fewer pages than the current one", 1, "NEW1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(TestLayout(1, 2, 1, 2, {"T"}));
        run.WritePages(NumberedPages(run.layout, "OLD", 2));
        run.beforeKey[2] = [&run, &c] { run.ReplacePages(NumberedPages(run.layout, "NEW", c.newPages)); };
        run.Keys({KeyDown, KeyF5});
        EXPECT_FALSE(run.Returns());

        EXPECT_EQ(ReadFile("VRT.TXT"), ExportOfNumberedPages("NEW", c.newPages));
        EXPECT_EQ(ScreenRowText(run.console.screen, 3).substr(0, NameWidth), FitField(c.nameShown, NameWidth));
        EXPECT_EQ(run.page.name, FitField(c.nameShown, NameWidth));
        EXPECT_EQ(run.Row(24).substr(0, 23),
                  "Record " + std::to_string(c.pageShown) + " of " + std::to_string(c.newPages) + "   page 1 ");
    }
}

// An export that fails or is refused, then, once the cause is gone, one that
// succeeds: row 25 is again as it was before the first, and the file is
// written.
TEST(TextExport, ASuccessfulExportTakesAnEarlierFailureAway) {
    const struct {
        const char* name;
        std::function<void()> cause;
        std::function<void()> undo;
        std::string failure;
        bool needsPermissions;
    } cases[] = {
        {"a folder named VRT.TXT", [] { std::filesystem::create_directory("VRT.TXT"); },
         [] { std::filesystem::remove("VRT.TXT"); }, "Could not write VRT.TXT: Is a directory", false},
        {"a read-only folder", [] { chmod(".", 0555); }, [] { chmod(".", 0755); },
         "Could not write VRT.TXT: Permission denied", true},
        {"a link named VRT.TXT", [] { std::filesystem::create_symlink("elsewhere.txt", "VRT.TXT"); },
         [] { std::filesystem::remove("VRT.TXT"); }, "Cannot use VRT.TXT: a symbolic link", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(TestLayout(1, 2, 1, 2, {"T"}));
        RunCase(c.name, c.needsPermissions, [&run, &c] {
            run.WritePages(NumberedPages(run.layout, "P", 2));
            // What row 25 held before, to be seen again.
            SetColour(run.console.screen, 3, 5);
            MoveCursor(run.console.screen, ScreenRows, 1);
            WriteText(run.console.screen, std::string(ScreenColumns - 1, 'Z'));
            const Screen before = run.console.screen;
            c.cause();
            std::string failureRow;
            int failureBuzzes = 0;
            run.beforeKey[2] = [&run, &c, &failureRow, &failureBuzzes] {
                failureRow = ScreenRowText(run.console.screen, ScreenRows);
                failureBuzzes = run.script.buzzes;
                c.undo();
            };
            // The export that succeeds says so until the next key.
            std::string writtenRow;
            run.beforeKey[3] = [&run, &writtenRow] { writtenRow = ScreenRowText(run.console.screen, ScreenRows); };
            run.Keys({KeyF5});
            Pause(run.script, 1500);
            run.Keys({KeyF5});
            Pause(run.script, 1500);
            run.Keys({"x"});
            EXPECT_FALSE(run.Returns());

            EXPECT_EQ(failureRow, c.failure + std::string(ScreenColumns - c.failure.size(), ' '));
            EXPECT_EQ(failureBuzzes, 1);
            EXPECT_EQ(writtenRow, FitField("VRT.TXT: 2 pages written", ScreenColumns));
            EXPECT_EQ(ReadFile("VRT.TXT"), ExportOfNumberedPages("P", 2));
            for (int column = 1; column <= ScreenColumns; ++column) {
                EXPECT_EQ(CellAt(run.console.screen, ScreenRows, column), CellAt(before, ScreenRows, column))
                    << "column " << column;
            }
            EXPECT_EQ(run.script.buzzes, 1);
            EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
        });
    }
}

// A VRT.TXT that is a link (to a file or to nothing) or a pipe is left as it
// is, and so is what the link leads to; row 25 says why, with the tone. The
// message comes and goes as for any export.
TEST(TextExport, AVrtTxtThatIsALinkOrAPipeIsNotWritten) {
    const struct {
        const char* what;
        std::string name;
        std::function<void()> make;
        std::string reason;
    } cases[] = {
        {"a link to a file", "VRT.TXT", [] { std::filesystem::create_symlink("mine.txt", "VRT.TXT"); },
         "a symbolic link"},
        {"a link to nothing", "VRT.TXT", [] { std::filesystem::create_symlink("nowhere.txt", "VRT.TXT"); },
         "a symbolic link"},
        {"a link spelled in lower case", "vrt.txt", [] { std::filesystem::create_symlink("mine.txt", "vrt.txt"); },
         "a symbolic link"},
        {"a pipe", "VRT.TXT", [] { ASSERT_EQ(mkfifo("VRT.TXT", 0644), 0); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(TestLayout(1, 2, 1, 2, {"T"}));
        run.WritePages(NumberedPages(run.layout, "P", 2));
        WriteFile("mine.txt", "mine\r\n");
        c.make();
        const std::filesystem::file_type type = std::filesystem::symlink_status(c.name).type();
        const std::vector<std::string> namesBefore = DirectoryNames();
        MessageWatch watch;
        watch.Watch(run.platform);
        run.Keys({KeyF5});
        EXPECT_FALSE(run.Returns());

        EXPECT_EQ(DirectoryNames(), namesBefore);
        EXPECT_EQ(std::filesystem::symlink_status(c.name).type(), type);
        EXPECT_EQ(ReadFile("mine.txt"), "mine\r\n");
        const std::string line = "Cannot use " + c.name + ": " + c.reason;
        EXPECT_EQ(ScreenRowText(run.console.screen, 25), line + std::string(ScreenColumns - line.size(), ' '));
        EXPECT_EQ(ReadScreenColour(run.console.screen, 25, 1), FailureAttribute);
        EXPECT_EQ(run.script.buzzes, 1);
        EXPECT_GE(watch.presentsShowingIt, 1);
        EXPECT_EQ(ScreenRowText(run.console.screen, 23), LastHelpLine) << "the help line is back";
        EXPECT_EQ(ReadScreenColour(run.console.screen, 23, 65), HelpAttribute);
    }
}

}  // namespace
}  // namespace vrt
