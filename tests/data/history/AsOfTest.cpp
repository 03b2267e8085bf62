/*
 * Makes changes to a database through the fixture, whose clock moves on a minute with each journal
 * entry, and checks that the database can be shown again as it was at an earlier time. The export
 * taken after each change is kept with its time, the page file is closed, and the export for each
 * kept time must give the same text again. Other commands are asked for an earlier time in the
 * same way, and times the journal cannot reach must be refused.
 */
#include <gtest/gtest.h>

#include <random>

#include "data/JournalFixture.h"

namespace vrt {
namespace {

// Count is no step but the number of them: the random test draws from 0 to Count - 1, so a new
// step goes before it and needs a case in Take.
enum class Step { Mark, Name, Record, Insert, Delete, CutOff, UndoMark, Count };

// A report without the time it says its page file last changed.
std::string WithoutChangeTime(std::string html) {
    const std::string changed = "the page file as of ";
    const std::size_t at = html.find(changed);
    if (at != std::string::npos) html.erase(at + changed.size(), std::string("2026-01-04 10:01").size());
    return html;
}

struct AsOf : JournalFixture {
    // The export taken after each step, with the time of the step's last
    // entry.
    std::vector<std::pair<long long, std::string>> taken;

    long long Pages() { return PageCount(file); }

    // Makes one change drawn from random and keeps the export that follows it. The page is drawn
    // from 1 to Pages(), a range that holds even for an emptied page file, as that still shows one
    // blank page.
    void Take(Step step, std::mt19937& random) {
        const auto pick = [&random](long long from, long long to) {
            return std::uniform_int_distribution<long long>(from, to)(random);
        };
        const long long page = pick(1, Pages());
        const int row = static_cast<int>(pick(1, layout.rowCount));
        const int column = static_cast<int>(pick(1, layout.columnCount));
        const std::string name = "PERSON " + std::to_string(pick(1, 999));
        switch (step) {
            case Step::Mark: {
                const PageRecord now = Page(page);
                // The cell is turned over, so the step changes the page whichever state it finds.
                // Reading it as unsigned char keeps a value above 127 from turning negative where
                // char is signed.
                Mark(page, row, column, static_cast<unsigned char>(now.rowCells[row - 1][column - 1]) != MarkedCell);
                break;
            }
            case Step::Name: Name(page, name); break;
            case Step::Record: {
                PageRecord now = Page(page);
                for (std::string& cells : now.rowCells) {
                    for (char& cell : cells) cell = static_cast<char>(pick(0, 1) ? MarkedCell : EmptyCell);
                }
                now.department = FitField("DEPARTMENT " + std::to_string(pick(1, 9)), DepartmentWidth);
                Write(page, now);
                break;
            }
            case Step::Insert: Insert(pick(1, Pages() + 1), name); break;
            // An empty page file has nothing to delete, and enters nothing.
            case Step::Delete:
                // Without an entry the clock stands still, so the step is kept with the time and
                // the export of the one before it, and the check still holds.
                if (FileLength(file) > 0) Delete(page);
                break;
            case Step::CutOff: {
                JournalEntry lost;
                lost.kind = pick(0, 1) ? EntryKind::Mark : EntryKind::Insert;
                lost.page = page;
                lost.row = row;
                lost.column = column;
                lost.before = std::string(1, static_cast<char>(EmptyCell));
                lost.after = lost.kind == EntryKind::Mark ? std::string(1, static_cast<char>(MarkedCell))
                                                          : EncodeRecord(TestPage(layout, name, ""));
                lost.oldPages = Pages();
                lost.newPages = Pages() + 1;
                CutOff(lost);
                break;
            }
            // Undo and redo enter the effect they have, whichever change they
            // take back.
            case Step::UndoMark: Mark(page, row, column, pick(0, 1) == 1, {EntryRole::Undo, pick(1, 5)}); break;
            case Step::Count: break;
        }
        // The clock already stands a minute past the last entry: after a first step at 10:00 it
        // reads 10:01, and 10:00 is kept. A CutOff step makes two entries and is kept with the
        // time of the second.
        taken.emplace_back(Now() - 60, Export());
    }

    void CheckEveryStep(bool throughTheProgram) {
        ClosePageFile(file);
        for (std::size_t step = 0; step < taken.size(); ++step) {
            const auto& [time, exported] = taken[step];
            SCOPED_TRACE("step " + std::to_string(step + 1) + " at " + LocalTimeText(time));
            // An entry made at the very second asked for counts as done. The next one is stamped
            // 60 seconds on, so 59 is the last second that must still give this export.
            EXPECT_EQ(Export(time), exported);
            // Up to the next change, the database stays as it was.
            EXPECT_EQ(Export(time + 59), exported);
            if (throughTheProgram) {
                const CommandResult result = RunData({"export", "--as-of", LocalTimeText(time)});
                EXPECT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(result.out, exported);
            }
        }
    }
};

// Pages taken out down to an empty page file, which shows one blank page,
// and pages put in again: an empty page file takes its blank page into the
// insertion.
TEST_F(AsOf, AnEmptiedPageFileComesBackAsItWasAtEveryStep) {
    std::mt19937 random(7);
    // The fixture starts with two pages, so the first two deletions empty the file. The mark and
    // the name then land on the blank page, and the next deletion empties it once more before the
    // insertion.
    for (const Step step : {Step::Delete, Step::Delete, Step::Mark, Step::Name, Step::Delete, Step::Insert,
                            Step::Mark, Step::Insert, Step::Delete, Step::Delete, Step::Delete, Step::Record}) {
        Take(step, random);
        // A failed ASSERT in a helper ends that helper alone, so the test has to stop itself
        // before more steps build on it.
        if (HasFatalFailure()) return;
    }
    CheckEveryStep(true);
}

TEST_F(AsOf, RandomChangesComeBackAsOfEveryStepsTime) {
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Start();
        // Left in place, the exports of the seed before would be looked for in a journal that
        // never held them.
        taken.clear();
        std::mt19937 random(seed);
        for (int i = 0; i < 60; ++i) {
            Take(static_cast<Step>(std::uniform_int_distribution<int>(0, static_cast<int>(Step::Count) - 1)(random)),
                 random);
            if (HasFatalFailure()) return;
        }
        CheckEveryStep(seed == 1);
    }
}

TEST_F(AsOf, TheOtherCommandsAnswerAsTheyDidThen) {
    Mark(1, 2, 1, true);
    Name(2, "DUBOIS");
    // The two changes were entered at 10:00 and 10:01, so this is 10:01. The answers must be taken
    // before the four changes further down.
    const long long then = Now() - 60;
    const std::vector<std::vector<std::string>> commands = {
        {"totals"}, {"totals", "--csv"}, {"who", "TUESDAY", "9"}, {"who", "--json", "MONDAY", "9"},
        {"gaps", "--min", "2"}, {"gaps", "--json", "--min", "1"}, {"report", "--pages"}};
    std::vector<std::string> answers;
    for (const std::vector<std::string>& command : commands) answers.push_back(RunData(command).out);
    Mark(1, 2, 1, false);
    Mark(2, 1, 1, false);
    Insert(1, "EVANS");
    Delete(3);
    ClosePageFile(file);
    // The report tells when the page file last changed: up to then, as
    // the journal has it.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::vector<std::string> args = commands[i];
        args.insert(args.begin() + 1, {"--as-of", LocalTimeText(then)});
        SCOPED_TRACE(testing::PrintToString(args));
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, 0) << result.err;
        // Today's answer has to differ for each command; otherwise the comparison below would hold
        // even if --as-of did nothing.
        EXPECT_NE(result.out, RunData(commands[i]).out);
        if (commands[i][0] == "report") {
            // 10:01 is the last change up to the time asked for. The report taken earlier may
            // carry another time there, so the comparison cuts it out on both sides.
            EXPECT_NE(result.out.find("the page file as of 2026-01-04 10:01"), std::string::npos);
            EXPECT_EQ(WithoutChangeTime(result.out), WithoutChangeTime(answers[i]));
        } else {
            EXPECT_EQ(result.out, answers[i]);
        }
    }
}

// What the journal cannot tell is refused, with status 2 and nothing out.
TEST_F(AsOf, ATimeTheJournalCannotReachIsRefused) {
    Mark(1, 1, 2, true);  // 10:00
    Insert(3, "DUBOIS");  // 10:01
    JournalEntry lostImport;
    lostImport.kind = EntryKind::Replace;
    lostImport.detail = ImportAdded;
    CutOff(lostImport);   // 10:02 and 10:03: no barrier, as it never happened
    Mark(3, 2, 2, true);  // 10:04
    ClosePageFile(file);
    // Half a minute after change 1, so the way back from today's pages leads past changes 2 to 5.
    const std::string early = "2026-01-04 10:00:30";
    const auto nothing = [](AsOf&) {};
    const auto cutBack = [](AsOf&) {
        ASSERT_EQ(RunData({"history", "--forget-before", "2026-01-04 10:01"}).status, 0);
    };
    const auto noJournal = [](AsOf&) { std::filesystem::remove("SHOP.JNL"); };
    const auto import = [](AsOf&) {
        WriteFile("more.csv", RunData({"export"}).out);
        ASSERT_EQ(RunData({"import", "more.csv"}).status, 0);
    };
    // Enters a setup without running one. Five entries came before it, from 10:00 to 10:04, so the
    // clock gives it 10:05, the time its message names; an earlier case that made an entry this
    // way would shift it.
    const auto setup = [](AsOf& t) {
        ASSERT_TRUE(OpenJournal(t.file.journal, t.layout.parameterFileName, true));
        JournalEntry overwrite;
        overwrite.kind = EntryKind::Layout;
        overwrite.detail = LayoutOverwritten;
        t.Enter(overwrite);
        CloseJournal(t.file.journal);
    };
    // Shortens the page file and leaves the journal alone, so that change 5, a mark on page 3, no
    // longer has its page.
    const auto pageTakenOut = [](AsOf&) { WriteFile("SHOP.@#@", ReadFile("SHOP.@#@").substr(0, 2 * 59)); };
    const struct {
        const char* name;
        std::function<void(AsOf&)> change;  // what is done to the database first
        std::string time;
        std::vector<std::string> said;  // what standard error says, in this order
    } cases[] = {
        {"before the first entry", nothing, "2026-01-04 09:59:59",
         {"vrt-data: export: --as-of 2026-01-04 09:59:59: SHOP.JNL reaches back only to 2026-01-04 10:00:00\n"}},
        {"a journal cut back", cutBack, early, {": SHOP.JNL reaches back only to 2026-01-04 10:01:00\n"}},
        {"no journal", noJournal, early, {": SHOP.JNL holds no changes, so nothing tells how the pages were\n"}},
        // The import's time is the system clock's.
        {"an import since", import, early,
         {": an import at ", " lies between; the journal does not hold the pages before it\n"}},
        {"setup since", setup, early,
         {"vrt-data: export: --as-of 2026-01-04 10:00:30: setup at 2026-01-04 10:05:00 lies between; the journal "
          "does not hold the pages before it\n"}},
        {"a page taken out where the journal does not tell", pageTakenOut, early,
         {": change 5 of 2026-01-04 10:04:00 does not fit the page file, which was changed where the journal does "
          "not tell\n"}},
    };
    const std::string journal = ReadFile("SHOP.JNL");
    const std::string pages = ReadFile("SHOP.@#@");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("SHOP.JNL", journal);
        WriteFile("SHOP.@#@", pages);
        c.change(*this);
        const CommandResult result = RunData({"export", "--as-of", c.time});
        EXPECT_EQ(result.status, 2);
        std::size_t at = 0;
        for (const std::string& part : c.said) {
            // Each part is sought from where the one before was found, which checks their order
            // and leaves room for the import's time between two parts. Once a part is missing, at
            // is npos and the later ones fail too.
            at = result.err.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << " in " << result.err;
        }
        EXPECT_EQ(result.out, "");
    }
}

// The pages before an import are not in the journal; those after it are.
TEST_F(AsOf, AnImportIsAsFarBackAsTheJournalReaches) {
    Mark(1, 1, 2, true);
    ClosePageFile(file);
    WriteFile("more.csv", RunData({"export"}).out);
    ASSERT_EQ(RunData({"import", "more.csv"}).status, 0);
    const std::string imported = RunData({"export"}).out;
    // The import's entry has the system's clock; the changes after it are
    // a day later.
    JournalEntry last;
    ASSERT_TRUE(OpenJournal(file.journal, layout.parameterFileName, false));
    ASSERT_TRUE(LastEntry(file.journal, last));
    CloseJournal(file.journal);
    ASSERT_EQ(last.kind, EntryKind::Replace);
    ASSERT_TRUE(OpenPageFile(file, layout.pageFileName, layout.rowCount, layout.columnCount));
    ASSERT_TRUE(OpenJournal(file.journal, layout.parameterFileName, true));
    Now() = last.time + 86400;
    Mark(3, 2, 2, true);
    Delete(1);
    ClosePageFile(file);
    EXPECT_NE(RunData({"export"}).out, imported);
    const CommandResult result = RunData({"export", "--as-of", LocalTimeText(last.time)});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, imported);
    // One second earlier the import itself would have to be taken back, and the journal does not
    // hold the pages for that.
    EXPECT_EQ(RunData({"export", "--as-of", LocalTimeText(last.time - 1)}).status, 2);
}

}  // namespace
}  // namespace vrt
