// Creating a database anew as one change: nothing is written while the
// questions are asked, and after the last title either the new database is
// complete or the old one is left whole.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <map>

#include "SetupRun.h"
#include "common/FileErrors.h"
#include "storage/FileNames.h"
#include "storage/journal/Recovery.h"
#include "storage/locks/EditLock.h"
#include "support/LoginName.h"

namespace vrt {
namespace {

// The current database before setup: one row, one column, two pages.
constexpr const char* OldParameters = "ABC.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n";
const std::string OldPages = std::string(56, 'p') + std::string(56, 'q');
// The answers after the name, and the parameter file they make.
const std::vector<std::string> NewAnswers = {"2", "10", "3", "8", "A", "B", "x", "y", "z"};
std::string NewParameters(const std::string& base) {
    return base + ".@#@\r\n 2 \r\n 13 \r\n 3 \r\n 8 \r\nA\r\nB\r\nx\r\ny\r\nz\r\n";
}

// Every entry of the working directory: a file's bytes, a folder as
// "<folder>". The journal, which every attempt appends to, is left out:
// NothingIsCutOff looks at it.
using Entries = std::map<std::string, std::string>;
Entries DirectoryEntries() {
    Entries entries;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".JNL")) entries[name] = entry.is_directory() ? "<folder>" : ReadFile(name);
    }
    return entries;
}

// The journal of ABC.VRT, if any, leaves nothing for the next start to do:
// a failure taken back is entered as not made.
void ExpectNothingCutOff() {
    const Recovery report = RecoverDatabase("ABC.VRT", RecoveryMode::Report);
    EXPECT_FALSE(report.needed) << report.message;
}

// Setup run from its menu on the current database ABC.VRT, as the program
// loaded it.
struct OverwriteRun : SetupRun {
    double buzzMs = -1;  // when the failure buzzed, on the scripted clock

    OverwriteRun() {
        layout.parameterFileName = "ABC.VRT";
        layout.rowCount = 1;
        layout.rowTitleWidth = 4;
        layout.columnCount = 1;
        layout.columnWidth = 2;
    }
    void WriteOldDatabase() {
        WriteFile("ABC.VRT", OldParameters);
        WriteFile("ABC.@#@", OldPages);
        WriteFile("vRT.dbs", "ABC.VRT\r\n");
    }
    // Creating ABC.VRT anew, with the first answered answers typed.
    void TypeOverwrite(std::size_t answered = NewAnswers.size()) {
        Type(script, "2");
        Answers({"abc.vrt", "y"});
        Answers({NewAnswers.begin(), NewAnswers.begin() + static_cast<std::ptrdiff_t>(answered)});
    }
    void ExpectLayoutUnchanged() const {
        EXPECT_EQ(layout.parameterFileName, "ABC.VRT");
        EXPECT_EQ(layout.rowCount, 1);
        EXPECT_EQ(layout.rowTitleWidth, 4);
        EXPECT_EQ(layout.columnCount, 1);
        EXPECT_EQ(layout.columnWidth, 2);
    }
    void TimeTheBuzz() {
        const auto buzz = platform.buzz;
        platform.buzz = [this, buzz] {
            buzzMs = script.nowMs;
            buzz();
        };
    }
};

TEST(Overwrite, TheNewDatabaseTakesThePlaceOfEverySpellingOfTheOld) {
    const struct {
        const char* what;
        Entries before;
        std::string typed;
        Entries after;
    } cases[] = {
        {"no old files", {}, "new.vrt",
         {{"NEW.VRT", NewParameters("NEW")}, {"NEW.@#@", ""}, {"VRT.dbs", "NEW.VRT\r\n"}}},
        {"the old files in upper case",
         {{"ABC.VRT", OldParameters}, {"ABC.@#@", OldPages}, {"vRT.dbs", "OTHER.VRT\r\n"}}, "abc.vrt",
         {{"ABC.VRT", NewParameters("ABC")}, {"ABC.@#@", ""}, {"vRT.dbs", "ABC.VRT\r\n"}}},
        // The spellings found are replaced; the other spelling of the page file goes.
        {"the old files in other letter cases",
         {{"abc.vrt", OldParameters}, {"abc.@#@", OldPages}, {"Abc.@#@", "other pages"}}, "ABC.VRT",
         {{"abc.vrt", NewParameters("ABC")}, {"Abc.@#@", ""}, {"VRT.dbs", "ABC.VRT\r\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OverwriteRun run;
        for (const auto& [name, bytes] : c.before) WriteFile(name, bytes);
        Type(run.script, "2");
        run.Answer(c.typed);
        if (!c.before.empty()) run.Answer("y");
        run.Answers(NewAnswers);
        ASSERT_TRUE(run.Returns(1));
        EXPECT_EQ(DirectoryEntries(), c.after) << "no temporary file is left";
        EXPECT_EQ(run.layout.parameterFileName, UpperCase(c.typed));
        EXPECT_EQ(run.layout.rowCount, 2);
        EXPECT_EQ(run.layout.rowTitleWidth, 13);
        EXPECT_EQ(run.layout.columnCount, 3);
        EXPECT_EQ(run.layout.columnWidth, 8);
        EXPECT_EQ(run.script.buzzes, 0);
    }
}

TEST(Overwrite, NothingIsWrittenUntilTheLastTitleIsIn) {
    // Where the keys stop: after the y, within the numbers, within the titles.
    for (std::size_t answered : {0u, 1u, 3u, 4u, 6u, 8u}) {
        SCOPED_TRACE(testing::Message() << answered << " answers");
        OverwriteRun run;
        run.WriteOldDatabase();
        const Entries before = DirectoryEntries();
        run.TypeOverwrite(answered);
        EXPECT_FALSE(run.Returns(1)) << "still asking";
        EXPECT_EQ(DirectoryEntries(), before);
        run.ExpectLayoutUnchanged();
        EXPECT_EQ(run.script.buzzes, 0);
    }
}

TEST(Overwrite, AFileThatCannotBeReplacedLeavesTheOldDatabase) {
    const struct {
        const char* what;
        const char* parameterFile;  // the old parameter file, if any
        const char* pageFile;       // the old pages, if any
        const char* folder;         // a folder, with a file in it, in place of a file
        const char* failed;         // the file row 25 names
    } cases[] = {
        {"a folder where the page file goes", "ABC.VRT", nullptr, "ABC.@#@", "ABC.@#@"},
        // The new page file was in place; the old one is put back over it.
        {"a folder where the parameter file goes", nullptr, "ABC.@#@", "ABC.VRT", "ABC.VRT"},
        // The new page file was in place; it is taken away again.
        {"a folder where the parameter file goes, no old pages", nullptr, nullptr, "ABC.VRT", "ABC.VRT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OverwriteRun run;
        if (c.parameterFile != nullptr) WriteFile(c.parameterFile, OldParameters);
        if (c.pageFile != nullptr) WriteFile(c.pageFile, OldPages);
        std::filesystem::create_directory(c.folder);
        WriteFile(std::string(c.folder) + "/kept", "x");
        WriteFile("vRT.dbs", "ABC.VRT\r\n");
        const Entries before = DirectoryEntries();
        run.TimeTheBuzz();
        Type(run.script, "2");
        run.Answer("abc.vrt");
        if (c.parameterFile != nullptr) run.Answer("y");
        run.Answers(NewAnswers);
        ASSERT_TRUE(run.Returns(1));
        EXPECT_EQ(run.Row(25), Padded("Could not write " + std::string(c.failed) + ": " + FileErrorText(EISDIR)));
        EXPECT_EQ(ReadScreenColour(run.console.screen, 25, 1), 12);
        EXPECT_EQ(run.script.buzzes, 1);
        // Two seconds on a clock that moves in ticks.
        EXPECT_GE(run.script.nowMs - run.buzzMs, 2000.0 - 1000.0 / 18.2) << "held before the screen goes";
        EXPECT_EQ(DirectoryEntries(), before);
        ExpectNothingCutOff();
        run.ExpectLayoutUnchanged();
    }
}

TEST(Overwrite, APointerFileThatCannotBeWrittenLeavesTheOldDatabaseCurrent) {
    OverwriteRun run;
    WriteFile("ABC.VRT", OldParameters);
    WriteFile("ABC.@#@", OldPages);
    std::filesystem::create_directory("vRT.dbs");
    run.TimeTheBuzz();
    Type(run.script, "2");
    run.Answer("new.vrt");
    run.Answers(NewAnswers);
    ASSERT_TRUE(run.Returns(1));
    EXPECT_EQ(run.Row(25), Padded("Could not write VRT.dbs: " + FileErrorText(EISDIR)));
    // Two seconds on a clock that moves in ticks.
    EXPECT_GE(run.script.nowMs - run.buzzMs, 2000.0 - 1000.0 / 18.2) << "held before the screen goes";
    const Entries after{{"ABC.VRT", OldParameters}, {"ABC.@#@", OldPages}, {"NEW.VRT", NewParameters("NEW")},
                        {"NEW.@#@", ""}, {"vRT.dbs", "<folder>"}};
    EXPECT_EQ(DirectoryEntries(), after) << "the new database is complete";
    run.ExpectLayoutUnchanged();
}

// The name the old pages are to go to is the first thing made: that fails,
// and no journal is made, nor an entry put in one that is there.
TEST(Overwrite, AFolderThatMayNotBeWrittenLeavesTheOldDatabase) {
    for (const bool journal : {false, true}) {
        SCOPED_TRACE(journal ? "a journal there" : "no journal yet");
        OverwriteRun run;
        const std::string skipped = RunWithFilePermissions([&] {
            run.WriteOldDatabase();
            if (journal) WriteFile("ABC.JNL", "");
            const Entries before = DirectoryEntries();
            ASSERT_EQ(chmod(".", 0555), 0);
            run.TypeOverwrite();
            const bool returned = run.Returns(1);
            chmod(".", 0755);
            ASSERT_TRUE(returned);
            EXPECT_EQ(run.Row(25), Padded("Could not write ABC.@#@: " + FileErrorText(EACCES)));
            EXPECT_EQ(run.script.buzzes, 1);
            EXPECT_EQ(DirectoryEntries(), before);
            EXPECT_EQ(std::filesystem::exists("ABC.JNL"), journal);
            if (journal) {
                EXPECT_EQ(ReadFile("ABC.JNL"), "");
            }
            run.ExpectLayoutUnchanged();
        });
        if (!skipped.empty()) GTEST_SKIP() << skipped;
    }
}

TEST(Overwrite, AProgramThatTookThePagesDuringTheQuestionsIsNotOverwrittenAndIsNamed) {
    // This process is the holder, under this user's login name.
    const std::string login = OurLoginName();
    const struct {
        LockHolder holder;
        std::string said;
    } cases[] = {
        {LockHolder::Editor, "Cannot overwrite ABC.VRT: " + login + " is editing it"},
        {LockHolder::DataImport, "Cannot overwrite ABC.VRT: vrt-data import (" + login + ") is changing it"},
        {LockHolder::DataRepair, "Cannot overwrite ABC.VRT: vrt-data check (" + login + ") is changing it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        OverwriteRun run;
        run.WriteOldDatabase();
        const Entries before = DirectoryEntries();
        // Another window starts editing ABC.VRT, or vrt-data starts changing
        // it, as the last title is typed.
        PageFile holder;
        run.script.afterPoll = [&](const std::string& key) {
            if (!key.empty() && run.script.keys.empty() && !IsOpen(holder)) {
                OpenPageFile(holder, "ABC.@#@", 1, 1);
                EXPECT_TRUE(LockForEditing(holder, c.holder));
            }
        };
        run.TimeTheBuzz();
        run.TypeOverwrite();
        ASSERT_TRUE(run.Returns(1));
        ASSERT_TRUE(IsOpen(holder));
        EXPECT_EQ(run.Row(25), Padded(c.said));
        EXPECT_EQ(run.script.buzzes, 1);
        // Two seconds on a clock that moves in ticks.
        EXPECT_GE(run.script.nowMs - run.buzzMs, 2000.0 - 1000.0 / 18.2) << "held before the screen goes";
        EXPECT_EQ(DirectoryEntries(), before);
        run.ExpectLayoutUnchanged();
        ClosePageFile(holder);
    }
}

}  // namespace
}  // namespace vrt
