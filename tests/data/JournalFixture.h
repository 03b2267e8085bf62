#pragma once
// A small database whose changes go through storage's own calls into its
// journal, on a clock the test moves, with local time taken as UTC.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "AnswerFixture.h"
#include "DataFixture.h"
#include "data/history/TurnBack.h"
#include "data/history/lines/LocalTime.h"
#include "storage/PageFile.h"
#include "storage/journal/Journal.h"
#include "support/TestDatabase.h"

namespace vrt {

// 2026-01-04 10:00:00 UTC.
constexpr long long FirstChangeTime = 1767520800;
// A uid that no system names.
constexpr unsigned UnnamedUid = 3999999;

struct JournalFixture : testing::Test {
    TempDirectory dir;
    DatabaseLayout layout = MakeLayout("SHOP", {"MONDAY", "TUESDAY"}, {"9", "10"});
    PageFile file;
    JournalSource savedSource = Source();
    std::optional<std::string> savedZone;

    static long long& Now() {
        static long long now = 0;
        return now;
    }
    static long long ScriptedClock() { return Now(); }

    void SetUp() override {
        if (const char* zone = std::getenv("TZ")) savedZone = zone;
        setenv("TZ", "UTC", 1);
        tzset();
        Source().now = ScriptedClock;
        Source().uid = 0;
        Source().program = ProgramEditor;
        Start();
    }
    // Two pages and no journal yet, the page file open with its journal
    // and the clock at the first change.
    void Start() {
        ClosePageFile(file);
        std::filesystem::remove("SHOP.JNL");
        WriteDatabase(layout, PageBytes(layout, {"..", ".."}, "ABERNATHY", "RECEPTION") +
                                  PageBytes(layout, {"x.", ".."}, "CHOWDHURY, ANITA", "KITCHEN"));
        ASSERT_TRUE(OpenPageFile(file, layout.pageFileName, layout.rowCount, layout.columnCount));
        ASSERT_TRUE(OpenJournal(file.journal, layout.parameterFileName, true));
        Now() = FirstChangeTime;
    }
    void TearDown() override {
        ClosePageFile(file);
        Source() = savedSource;
        if (savedZone) {
            setenv("TZ", savedZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    PageRecord Page(long long n) {
        PageRecord page;
        ReadRecord(file, n, page);
        return page;
    }
    // Each change a minute after the one before.
    void Write(long long n, const PageRecord& page, const ChangeTag& tag = {}) {
        ASSERT_TRUE(WritePageChange(file, n, page, tag));
        Now() += 60;
    }
    void Mark(long long n, int row, int column, bool set, const ChangeTag& tag = {}) {
        PageRecord page = Page(n);
        page.rowCells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
            static_cast<char>(set ? MarkedCell : EmptyCell);
        Write(n, page, tag);
    }
    void Name(long long n, const std::string& name) {
        PageRecord page = Page(n);
        page.name = FitField(name, NameWidth);
        Write(n, page);
    }
    void Insert(long long n, const std::string& name, const ChangeTag& tag = {}) {
        ASSERT_TRUE(InsertRecord(file, n, TestPage(layout, name, "KITCHEN"), tag));
        Now() += 60;
    }
    void Delete(long long n, const ChangeTag& tag = {}) {
        ASSERT_TRUE(DeleteRecord(file, n, tag));
        Now() += 60;
    }
    // An entry as recovery or another program appends it, with no change made.
    long long Enter(JournalEntry entry) {
        EXPECT_TRUE(AppendEntry(file.journal, entry));
        Now() += 60;
        return entry.seq;
    }
    // A change whose entry went in but which a crash cut off, taken as
    // undone by a Cancel entry.
    void CutOff(JournalEntry entry) {
        JournalEntry cancel;
        cancel.kind = EntryKind::Cancel;
        cancel.target = Enter(std::move(entry));
        Enter(cancel);
    }

    // The csv export of the database as it is, or as it was at time.
    std::string Export(std::optional<long long> time = std::nullopt) {
        std::string parameterFile, error;
        Database database;
        EXPECT_TRUE(FindParameterFile("SHOP", parameterFile, error) && OpenDatabase(parameterFile, database, error))
            << error;
        if (time && !TurnBack(database, *time, error)) {
            CloseDatabase(database);
            return "refused: " + error;
        }
        const Answer answer = Answered(
            [&](std::ostream& out, std::ostream& err) { return ExportPages(database, ExportFormat::Csv, out, err); });
        CloseDatabase(database);
        EXPECT_EQ(answer.status, ExitSuccess) << answer.err;
        return answer.out;
    }
};

}  // namespace vrt
