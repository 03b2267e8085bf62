/*
 * Enters changes of every kind into a journal and checks how the history command tells them: as
 * plain lines, as CSV and as JSON, chosen by page, time and user. The setup makes thirteen entries
 * a minute apart, so an entry's number also gives its time: number n stands at n - 1 minutes past
 * 10:00. The expected numbers, times and words in the tests rest on that order, and an entry added
 * in between would shift those after it. The last test reads a database that has no journal.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/JournalFixture.h"

namespace vrt {
namespace {

// The changes of every kind, from 10:00 on, one a minute: seq 10 is cut
// off and 11 is its Cancel entry; 12 and 13 are vrt-data's, by a user the
// system does not name.
struct History : JournalFixture {
    void SetUp() override {
        JournalFixture::SetUp();
        if (HasFatalFailure()) return;
        Mark(1, 2, 1, true);                          // 1
        // The role carries the number of the change taken back, here 1; the redo after it names 1
        // as well, not the undo.
        Mark(1, 2, 1, false, {EntryRole::Undo, 1});   // 2
        Mark(1, 2, 1, true, {EntryRole::Redo, 1});    // 3
        Name(1, "ABERNATHY, CLAIRE");                 // 4
        PageRecord page = Page(2);                    // 5: two cells at once
        // Both cells change in a single Write, so they make one entry, which is told as one line
        // with two parts.
        page.rowCells[0] = std::string{static_cast<char>(EmptyCell), static_cast<char>(MarkedCell)};
        Write(2, page);
        Insert(3, "DUBOIS");                          // 6
        Insert(1, "EVANS");                           // 7
        Delete(3);                                    // 8: CHOWDHURY, ANITA
        ASSERT_TRUE(InsertRecord(file, 3, TestPage(layout, "CHOWDHURY, ANITA", "KITCHEN"), {EntryRole::Undo, 8}));
        // The record is put in directly, to give it the undo role, so the clock has to be moved by
        // hand; the fixture's own helpers do that themselves. Without it entry 10 would share the
        // time of entry 9.
        Now() += 60;                                  // 9
        JournalEntry lost;
        lost.kind = EntryKind::Mark;
        lost.page = 3;
        lost.row = 1;
        lost.column = 2;
        lost.before = std::string(1, static_cast<char>(EmptyCell));
        lost.after = std::string(1, static_cast<char>(MarkedCell));
        CutOff(lost);                                 // 10, 11
        // Entries made from here on carry this program and user. A test that adds a change as the
        // editor has to set both back first.
        Source().program = ProgramData;
        Source().uid = UnnamedUid;
        JournalEntry import;
        import.kind = EntryKind::Replace;
        import.detail = ImportReplaced;
        import.oldPages = 13;
        import.newPages = 30;
        // Only the entry is made and no page is touched, so the page counts 13 and 30 matter for
        // the wording alone.
        Enter(import);                                // 12
        JournalEntry setup;
        setup.kind = EntryKind::Layout;
        setup.detail = LayoutOverwritten;
        setup.row = 2;
        setup.column = 2;
        setup.oldPages = 4;
        Enter(setup);                                 // 13
        ClosePageFile(file);
    }

    // The seq of every line history --csv gives with the arguments.
    std::vector<long long> Seqs(std::vector<std::string> args) {
        args.insert(args.begin(), {"history", "--csv"});
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<long long> seqs;
        const std::vector<std::vector<std::string>> rows = CsvRows(result.out);
        // Row 0 is the header. A row without a first field makes at() throw instead of reading
        // past its end.
        for (std::size_t row = 1; row < rows.size(); ++row) seqs.push_back(std::stoll(rows[row].at(0)));
        return seqs;
    }
};

TEST_F(History, EveryChangeIsALineInWordsOldestFirstWithoutTheOnesCutOff) {
    const CommandResult result = RunData({"history"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The times jump from 10:08 to 10:11 where the cut-off change and its Cancel entry were left
    // out. A user the system does not name is shown by number, and a change that belongs to no
    // single page has a dash. A page put in after the last one is added, one put in before others
    // is inserted.
    EXPECT_EQ(result.out,
              "2026-01-04 10:00:00  root      vrt       1  TUESDAY 9 set\n"
              "2026-01-04 10:01:00  root      vrt       1  undo: TUESDAY 9 cleared\n"
              "2026-01-04 10:02:00  root      vrt       1  redo: TUESDAY 9 set\n"
              "2026-01-04 10:03:00  root      vrt       1  name ABERNATHY -> ABERNATHY, CLAIRE\n"
              "2026-01-04 10:04:00  root      vrt       2  MONDAY 9 cleared, MONDAY 10 set\n"
              "2026-01-04 10:05:00  root      vrt       3  page 3 added\n"
              "2026-01-04 10:06:00  root      vrt       1  page 1 inserted\n"
              "2026-01-04 10:07:00  root      vrt       3  page 3 (CHOWDHURY, ANITA) deleted\n"
              "2026-01-04 10:08:00  root      vrt       3  undo: page 3 (CHOWDHURY, ANITA) brought back\n"
              "2026-01-04 10:11:00  3999999   vrt-data  -  import --replace: 30 pages in place of 13\n"
              "2026-01-04 10:12:00  3999999   vrt-data  -  setup: overwritten as 2 x 2, in place of 4 pages\n");
}

TEST_F(History, PageSinceAndUserChooseTheLines) {
    // Options given together must all hold. --since includes its own second: 10:05 begins with
    // change 6, made at 10:05:00, and 10:05:01 with change 7. --user takes a name or a number, so
    // root and 0 choose the same lines.
    const struct {
        std::vector<std::string> args;
        std::vector<long long> seqs;
    } cases[] = {
        {{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}},
        // Page 3 as it was numbered then: added, then another page 3 deleted
        // and brought back; the cut-off mark of page 3 stays out.
        {{"--page", "3"}, {6, 8, 9}},
        {{"--page", "1"}, {1, 2, 3, 4, 7}},
        {{"--page", "9"}, {}},
        {{"--since", "2026-01-04 10:05"}, {6, 7, 8, 9, 12, 13}},
        {{"--since", "2026-01-04T10:05:01"}, {7, 8, 9, 12, 13}},
        {{"--since", "2026-01-05"}, {}},
        {{"--user", "root"}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{"--user", "0"}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{"--user", std::to_string(UnnamedUid)}, {12, 13}},
        {{"--user", "root", "--page", "1", "--since", "2026-01-04 10:02"}, {3, 4, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Seqs(c.args), c.seqs);
    }
}

TEST_F(History, CsvAndJsonGiveEveryFieldOfAChange) {
    const CommandResult csv = RunData({"history", "--csv", "--since", "2026-01-04 10:08"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    // Words are quoted where they contain a comma, as in entries 9 and 13 but not in 12. The page
    // field stays empty for a change without a page, where JSON has null.
    EXPECT_EQ(csv.out,
              "seq,time,user,program,role,kind,page,words\r\n"
              "9,2026-01-04T10:08:00+00:00,root,vrt,undo,insert,3,"
              "\"undo: page 3 (CHOWDHURY, ANITA) brought back\"\r\n"
              "12,2026-01-04T10:11:00+00:00,3999999,vrt-data,change,replace,,"
              "import --replace: 30 pages in place of 13\r\n"
              "13,2026-01-04T10:12:00+00:00,3999999,vrt-data,change,layout,,"
              "\"setup: overwritten as 2 x 2, in place of 4 pages\"\r\n");

    const CommandResult json = RunData({"history", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    // An object a line, so that it can be read as it comes.
    EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 13);
    // The ordered kind keeps the fields as they were written, so the comparisons below check their
    // order too. Places count from 0 without the entries left out: changes[9] is number 12.
    const nlohmann::ordered_json changes = nlohmann::ordered_json::parse(json.out);
    ASSERT_EQ(changes.size(), 11u);
    EXPECT_EQ(changes[1], nlohmann::ordered_json::parse(R"({"seq":2,"time":"2026-01-04T10:01:00+00:00","user":"root",
        "program":"vrt","role":"undo","kind":"mark","page":1,"words":"undo: TUESDAY 9 cleared"})"));
    EXPECT_EQ(changes[3]["words"], "name ABERNATHY -> ABERNATHY, CLAIRE");
    EXPECT_EQ(changes[4]["kind"], "record");
    EXPECT_EQ(changes[7]["kind"], "delete");
    EXPECT_EQ(changes[9], nlohmann::ordered_json::parse(R"({"seq":12,"time":"2026-01-04T10:11:00+00:00",
        "user":"3999999","program":"vrt-data","role":"change","kind":"replace","page":null,
        "words":"import --replace: 30 pages in place of 13"})"));

    const CommandResult none = RunData({"history", "--json", "--since", "2030-01-01"});
    EXPECT_EQ(nlohmann::json::parse(none.out), nlohmann::json::array());
}

TEST_F(History, ANameOfCodePage437ComesOutInUtf8) {
    ASSERT_TRUE(OpenPageFile(file, layout.pageFileName, layout.rowCount, layout.columnCount));
    ASSERT_TRUE(OpenJournal(file.journal, layout.parameterFileName, true));
    Source().program = ProgramEditor;
    Source().uid = 0;
    // Page 2 is ABERNATHY's by now, as EVANS was inserted before it. The quotes in the name test
    // each form's own way of writing them: doubled in CSV, with a backslash in JSON.
    Name(2, "M\x81LLER \"JO\"");  // 0x81 is u with diaeresis
    ClosePageFile(file);
    const struct {
        std::string form;
        std::string last;
    } cases[] = {
        {"", "2026-01-04 10:13:00  root      vrt       2  name ABERNATHY, CLAIRE -> M\xC3\xBCLLER \"JO\"\n"},
        {"--csv", "14,2026-01-04T10:13:00+00:00,root,vrt,change,fields,2,"
                  "\"name ABERNATHY, CLAIRE -> M\xC3\xBCLLER \"\"JO\"\"\"\r\n"},
        {"--json", "{\"seq\":14,\"time\":\"2026-01-04T10:13:00+00:00\",\"user\":\"root\",\"program\":\"vrt\","
                   "\"role\":\"change\",\"kind\":\"fields\",\"page\":2,"
                   "\"words\":\"name ABERNATHY, CLAIRE -> M\xC3\xBCLLER \\\"JO\\\"\"}\n]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        // The new change is the fourteenth and so stands at 10:13, which leaves it as the only one
        // chosen.
        std::vector<std::string> args{"history", "--since", "2026-01-04 10:13"};
        if (!c.form.empty()) args.push_back(c.form);
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, 0) << result.err;
        // The length has to be checked first, since the subtraction below would wrap around on a
        // shorter output.
        ASSERT_GE(result.out.size(), c.last.size());
        EXPECT_EQ(result.out.substr(result.out.size() - c.last.size()), c.last);
    }
}

TEST_F(History, BadTimesPagesAndUsersAreRefusedWithTwo) {
    // 2026 is no leap year, so February 29 is refused although its form is right, and 10:5 fails
    // for want of a second digit in the minutes. Where only the end of a message is given, it
    // shows that the value is repeated as typed.
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--since", "yesterday"}, "vrt-data: history: --since must be YYYY-MM-DD, YYYY-MM-DD HH:MM or YYYY-MM-DD "
                                   "HH:MM:SS (local time; T in place of the blank will do), not yesterday\n"},
        {{"--since", "2026-02-29"}, "not 2026-02-29\n"},
        {{"--since", "2026-01-04 10:5"}, "not 2026-01-04 10:5\n"},
        {{"--page", "0"}, "vrt-data: history: --page must be a whole number of at least 1, not 0\n"},
        {{"--page", "two"}, "not two\n"},
        {{"--user", "no-such-user-here"}, "vrt-data: history: --user: no user no-such-user-here on this system\n"},
        {{"--forget-before", "2026-01-04", "--csv"}, "excludes"},
        {{"--forget-before", "soon"}, "vrt-data: history: --forget-before must be YYYY-MM-DD"},
    };
    const std::string journal = ReadFile("SHOP.JNL");
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "history");
        SCOPED_TRACE(testing::PrintToString(args));
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Two of the cases ask for entries to be dropped; a refusal must come before the journal is
    // touched.
    EXPECT_EQ(ReadFile("SHOP.JNL"), journal);
}

// A missing journal counts as an empty history, not as an error: the forms keep their frame, a
// header or a pair of brackets. Asking must not create the journal either.
TEST(HistoryWithoutJournal, ADatabaseNeverChangedHasNoLines) {
    TempDirectory dir;
    const DatabaseLayout layout = MakeLayout("SHOP", {"MONDAY"}, {"9"});
    WriteDatabase(layout, PageBytes(layout, {"x"}, "CY", "TOOLS"));
    for (const auto& [form, out] : std::vector<std::pair<std::string, std::string>>{
             {"--csv", "seq,time,user,program,role,kind,page,words\r\n"}, {"--json", "[\n]\n"}}) {
        const CommandResult result = RunData({"history", form});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, out);
    }
    EXPECT_FALSE(std::filesystem::exists("SHOP.JNL"));
}

}  // namespace
}  // namespace vrt
