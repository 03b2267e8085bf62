/*
 * Checks the import of CSV files into a page file, nearly always by calling the import function in
 * this process and comparing its exit status, its exact message text, the bytes of the page file
 * and the names left in the folder. The fixture sets up a small database in a temporary directory,
 * and its helpers write the CSV file, run the import and read the result back. Expected pages are
 * drawn as rows of dots and crosses and turned into bytes with the layout in force, so a test that
 * needs another shape must switch the database before it builds its pages. Locking and standard
 * input are also tried through the built binary.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "data/DataFixture.h"
#include "data/import/ImportCommand.h"
#include "data/source/DataSource.h"
#include "storage/FileNames.h"
#include "storage/journal/Journal.h"
#include "storage/locks/EditLock.h"
#include "storage/locks/FileLock.h"
#include "support/LoginName.h"

namespace vrt {
namespace {

// The cells run row by row, so page, name and department are fields 1 to 3 and the six cells
// fields 4 to 9. Refusal messages in the tests count columns this way. The title with a comma has
// to be quoted here.
const std::string CsvHeader = "page,name,department,Mon/9,Mon/10,\"Mon/a,b\",Tue/9,Tue/10,\"Tue/a,b\"\r\n";
// These five headings in this order select the long form, in which a line gives one mark instead
// of a whole page.
const std::string LongHeader = "page,name,department,row,column\r\n";

struct Outcome {
    int status = -1;
    std::string err;
};

// Two rows by three columns, a comma in one title, and one old page.
struct ImportFixture : testing::Test {
    TempDirectory dir;
    DatabaseLayout layout = MakeLayout("T", {"Mon", "Tue"}, {"9", "10", "a,b"});
    std::string oldPages;

    // Marks the first cell of the first row and the last cell of the second. Tests compare with
    // these bytes to see whether the old page was kept, followed by new ones or replaced.
    void SetUp() override { Use(layout, PageBytes(layout, {"x..", "..x"}, "Old", "Desk")); }

    bool journaled = false;  // whether an import has been entered in the journal

    // Another database in place of the one the folder holds.
    void Use(const DatabaseLayout& shape, const std::string& pages) {
        // The files are removed under the names of the layout still in force, so this has to come
        // before layout is assigned. The journal goes too, because otherwise a later comparison of
        // the folder's entries would find a file that journaled no longer accounts for.
        std::filesystem::remove(layout.parameterFileName);
        std::filesystem::remove(layout.pageFileName);
        std::filesystem::remove(JournalFileName(layout.parameterFileName));
        journaled = false;
        // SetUp passes the member layout itself as shape, so this can be a self-assignment.
        layout = shape;
        oldPages = pages;
        WriteDatabase(layout, pages);
    }
    std::string Page(const std::vector<std::string>& marks, const std::string& name, const std::string& department) {
        return PageBytes(layout, marks, name, department);
    }
    // Runs one import in this process and returns its status and message text. The CSV text is
    // written over the in.csv of the call before, while the page file is left as that call made
    // it; a test whose cases append must put the old pages back or count on the growth.
    Outcome Import(const std::string& csv, bool replace = false, CsvParsing parsing = CsvParsing::PlainLinesByHand) {
        WriteFile("in.csv", csv);
        std::ostringstream err;
        Outcome outcome;
        outcome.status = ImportPages(layout.parameterFileName, ImportOptions{"in.csv", replace, parsing}, err);
        outcome.err = err.str();
        // Stays true once an import has succeeded: a later refusal does not take the journal file
        // away again.
        journaled = journaled || outcome.status == ExitSuccess;
        return outcome;
    }
    std::string Pages() { return ReadFile(layout.pageFileName); }
    // The folder holds the database and the CSV file, and no temporary file.
    std::set<std::string> Entries() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename());
        return names;
    }
    std::set<std::string> DatabaseEntries() {
        // The CSV file is listed unconditionally, so the comparison with Entries holds only after
        // in.csv has been written. The journal is expected only after a successful import.
        std::set<std::string> names{layout.parameterFileName, layout.pageFileName, PointerFileWriteName, "in.csv"};
        if (journaled) names.insert(JournalFileName(layout.parameterFileName));
        return names;
    }
};

using ImportCsvForm = ImportFixture;
using ImportLongForm = ImportFixture;
using ImportRefusal = ImportFixture;
using ImportFiles = ImportFixture;

TEST_F(ImportCsvForm, AppendsAfterTheOldPagesOrReplacesThem) {
    // The columns in another order than export writes them; the page field
    // is informational and may be empty.
    const std::string csv =
        "Tue/10,name,page,Mon/9,department,\"Tue/a,b\",Mon/10,Tue/9,\"Mon/a,b\"\r\n"
        "1,Ann,5,0,Ward 1,0,1,0,1\r\n"
        "0,Bo,,1,Ops,1,0,1,0\r\n";
    // Traced for the first line: Tue/10 is 1, Mon/9 is 0, Tue/a,b is 0, Mon/10 is 1, Tue/9 is 0
    // and Mon/a,b is 1, which gives .xx for the first row and .x. for the second. The page fields,
    // 5 and empty, leave no trace in the result.
    const std::string imported = Page({".xx", ".x."}, "Ann", "Ward 1") + Page({"x..", "x.x"}, "Bo", "Ops");
    const struct {
        bool replace;
        std::string pages;
        std::string said;
    } cases[] = {
        {false, oldPages + imported, "vrt-data: in.csv: 2 pages added to T.@#@\n"},
        {true, imported, "vrt-data: in.csv: 2 pages put in place of the pages of T.@#@\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replace ? "replace" : "append");
        // Both cases start from the one old page, so the result of the appending case does not
        // reach the replacing one.
        WriteFile(layout.pageFileName, oldPages);
        const Outcome outcome = Import(csv, c.replace);
        EXPECT_EQ(outcome.status, ExitSuccess);
        EXPECT_EQ(outcome.err, c.said);
        EXPECT_EQ(Pages(), c.pages);
        EXPECT_EQ(Entries(), DatabaseEntries());
    }
}

TEST_F(ImportCsvForm, CellsWithoutAColumnAndAMissingDepartmentAreBlank) {
    // The page column is left out as well, which the csv form allows. Only Tue/10 is given, so
    // five of the six cells have no column and come out unmarked.
    const Outcome outcome = Import("Tue/10,name\r\n1,Ann\r\n0,Bo\r\n", true);
    EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
    EXPECT_EQ(Pages(), Page({"...", ".x."}, "Ann", "") + Page({"...", "..."}, "Bo", ""));
}

TEST_F(ImportCsvForm, ReadsLineEndsQuotingAndAByteOrderMark) {
    const std::string ann = Page({"x..", "..x"}, "Ann", "Ops");
    // Blanks at the ends of a field are dropped even inside quotes, and a doubled quote stands for
    // one. The letter U+00EB takes two bytes in the UTF-8 input but is stored as the single byte
    // 0x89. Names of 25 and departments of 30 characters are the longest that fit.
    const struct {
        const char* label;
        std::string csv;
        std::string pages;
    } cases[] = {
        {"CR LF", CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n", ann},
        {"LF alone", "page,name,department,Mon/9,Mon/10,\"Mon/a,b\",Tue/9,Tue/10,\"Tue/a,b\"\n1,Ann,Ops,1,0,0,0,0,1\n", ann},
        {"byte-order mark", "\xEF\xBB\xBF" + CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n", ann},
        {"no line end at the end", CsvHeader + "1,Ann,Ops,1,0,0,0,0,1", ann},
        {"empty lines and blanks around fields", "\r\n" + CsvHeader + "\r\n\n 1 , Ann ,Ops , 1,0 ,0,0,0,1\r\n\r\n", ann},
        {"quoted fields", CsvHeader + "\"1\",\"Smith, \"\"J\"\"\",\" Ops \",\"1\",0,0,0,0,1\r\n",
         Page({"x..", "..x"}, "Smith, \"J\"", "Ops")},
        {"a code page 437 letter", CsvHeader + "1,Zo\u00EB,Ops,1,0,0,0,0,1\r\n", Page({"x..", "..x"}, "Zo\x89", "Ops")},
        {"names at their widths", CsvHeader + "1," + std::string(25, 'n') + "," + std::string(30, 'd') + ",1,0,0,0,0,1\r\n",
         Page({"x..", "..x"}, std::string(25, 'n'), std::string(30, 'd'))},
    };
    // With replace the result depends on the case's own CSV text alone, so the page file need not
    // be reset between cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Import(c.csv, true);
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_EQ(Pages(), c.pages);
    }
}

// A cell cleared in a spreadsheet comes as an empty field, quoted or not,
// or as blanks: no mark.
TEST_F(ImportCsvForm, AnEmptyCellIsUnmarked) {
    // An empty field still takes its place in the line. In the first case the cells are 1, empty,
    // 0, empty, empty, 1, so the last mark stays in the sixth cell instead of moving forward. A
    // comma at the very end, with or without a line end, likewise counts as one more empty field.
    const struct {
        const char* label;
        std::string line;
        std::vector<std::string> marks;
    } cases[] = {
        {"empty fields", "1,Ann,Ops,1,,0,,,1\r\n", {"x..", "..x"}},
        {"quoted empty fields and blanks", "1,Ann,Ops,\"\",\"  \",1,   ,0, 1\r\n", {"..x", "..x"}},
        {"the last field empty", "1,Ann,Ops,1,0,0,0,0,\r\n", {"x..", "..."}},
        {"the last field empty, no line end", "1,Ann,Ops,0,1,0,0,0,", {".x.", "..."}},
        {"every cell empty", "1,Ann,Ops,,,,,,\r\n", {"...", "..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Import(CsvHeader + c.line, true);
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_EQ(Pages(), Page(c.marks, "Ann", "Ops"));
    }
}

// The separator is the first comma, semicolon or tab outside double quotes
// on the header line; the other two may then stand in fields unquoted.
TEST_F(ImportCsvForm, TheHeaderLineTellsTheSeparator) {
    // With semicolons or tabs as the separator, the title holding a comma needs no quotes.
    const std::string semicolons = "page;name;department;Mon/9;Mon/10;Mon/a,b;Tue/9;Tue/10;Tue/a,b\r\n";
    const std::string tabs = "page\tname\tdepartment\tMon/9\tMon/10\tMon/a,b\tTue/9\tTue/10\tTue/a,b\r\n";
    const std::string smith = Page({"x..", "..x"}, "Smith, J", "Ops; 2");
    // A separator inside quotes is passed over in the search, so the quoted first heading leads on
    // to the semicolon behind it. When the header has none of the three characters outside quotes,
    // the comma is taken: the semicolon in the line below a single heading is then part of the
    // department and does not split it.
    const struct {
        const char* label;
        std::string csv;
        std::string pages;
    } cases[] = {
        {"semicolons", semicolons + "1;Smith, J;\"Ops; 2\";1;0;0;0;0;1\r\n", smith},
        {"tabs", tabs + "1\tSmith, J\tOps; 2\t1\t0\t0\t0\t0\t1\r\n", smith},
        {"tabs, blanks around fields and empty cells", tabs + " 1 \t Smith, J \tOps; 2 \t1\t\t \t\t0\t1\n", smith},
        {"semicolons after a byte-order mark and blank lines",
         "\xEF\xBB\xBF\r\n  \r\n\t\n" + semicolons + "1;Smith, J;\"Ops; 2\";1;0;0;0;0;1\r\n", smith},
        {"a quoted first heading holding a comma", "\"Mon/a,b\";name\r\n1;Smith, J\r\n",
         Page({"..x", "..."}, "Smith, J", "")},
        {"commas, with semicolons in later fields", "name,department,Mon/9,\"Tue/a,b\"\r\nSmith; J,Ops; 2,1,1\r\n",
         Page({"x..", "..x"}, "Smith; J", "Ops; 2")},
        {"one heading: commas", "department\r\nOps; 2\r\n", Page({"...", "..."}, "", "Ops; 2")},
        {"the long form with semicolons",
         "page;name;department;row;column\r\n1;Smith, J;\"Ops; 2\";Mon;9\r\n1;Smith, J;\"Ops; 2\";Tue;a,b\r\n", smith},
        {"tabs, with lines of tabs and blanks before and among the lines",
         "\t\t\r\n" + tabs + "\t \t\t\t\t\t\t\t\r\n1\tSmith, J\tOps; 2\t1\t0\t0\t0\t0\t1\r\n\t\n", smith},
        {"the long form with tabs",
         "page\tname\tdepartment\trow\tcolumn\n1\tSmith, J\tOps; 2\tMon\t9\n1\tSmith, J\tOps; 2\tTue\ta,b\n", smith},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Import(c.csv, true);
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_EQ(Pages(), c.pages);
    }
}

// Whatever the other lines use: a first heading holding a comma must be
// quoted in a file of semicolons.
TEST_F(ImportCsvForm, TheHeaderLinesSeparatorHoldsForEveryLine) {
    // In the first case the comma comes before the semicolon, so the header splits into Mon/a and
    // b;name, two unknown headings. Reading goes on after them: the next line has no comma, makes
    // one field where two are needed, and is refused at column 2, the first field it lacks.
    const struct {
        const char* label;
        std::string csv;
        std::string said;
    } cases[] = {
        {"an unquoted comma in the first heading", "Mon/a,b;name\r\n1;Ann\r\n",
         "vrt-data: in.csv: line 1, column 1: unknown heading \"Mon/a\"\n"
         "vrt-data: in.csv: line 1, column 2: unknown heading \"b;name\"\n"
         "vrt-data: in.csv: line 2, column 2: 1 field where the header line has 2\n"},
        {"commas after a header of semicolons", "page;name\r\n1,Ann\r\n",
         "vrt-data: in.csv: line 2, column 2: 1 field where the header line has 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Import(c.csv, true);
        EXPECT_EQ(outcome.status, ExitRefused);
        EXPECT_EQ(outcome.err, c.said);
        EXPECT_EQ(Pages(), oldPages);
    }
}

// The header after more than the first read's 256 KiB of blank lines, its
// quoted first heading running across the end of that read: the comma in
// it is no separator, and the lines are counted on through the blank ones.
TEST_F(ImportCsvForm, TheSeparatorIsFoundBeyondTheFirstRead) {
    std::string csv;
    // 131070 line ends of two bytes make 262140 bytes, four short of 256 KiB, so the first read
    // ends within the quoted heading, after its opening quote and three letters.
    for (int line = 0; line < 131070; ++line) csv += "\r\n";
    csv += "\"Mon/a,b\";name\r\n1;Ann\r\n";
    Outcome outcome = Import(csv, true);
    EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
    EXPECT_EQ(Pages(), Page({"..x", "..."}, "Ann", ""));
    outcome = Import(csv + "7;Bo\r\n", true);
    EXPECT_EQ(outcome.status, ExitRefused);
    EXPECT_EQ(outcome.err, "vrt-data: in.csv: line 131073, column 1: value \"7\" is not 0 or 1\n");
}

// Where tabs separate the fields, a line of them is passed over like an
// empty line, but a line's first tabs are its empty first fields: also when
// the first read of 256 KiB ends just after them.
TEST_F(ImportCsvForm, LinesOfTabsAcrossTheEndOfARead) {
    const std::string header = "page\tname\tdepartment\tMon/9\tMon/10\tMon/a,b\tTue/9\tTue/10\tTue/a,b\r\n";
    std::string start = header;
    // The filler is added two bytes at a time, so it meets the wanted length only when an even
    // number of bytes is missing. The header has 64 bytes and needs no extra line feed; a header
    // of odd length would get one here, and the tab check below would otherwise fail.
    if ((256 * 1024 - 2 - start.size()) % 2 != 0) start += "\n";
    while (start.size() < 256 * 1024 - 2) start += "\r\n";
    const struct {
        const char* label;
        std::string csv;
        std::string pages;
    } cases[] = {
        {"a line of tabs", start + "\t\t\r\n1\tAnn\tOps\t1\t0\t0\t0\t0\t1\r\n", Page({"x..", "..x"}, "Ann", "Ops")},
        {"empty first fields", start + "\t\tOps\t1\t0\t0\t0\t0\t1\r\n", Page({"x..", "..x"}, "", "Ops")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Makes sure that the two tabs are the last two bytes of the first read, without which the
        // cases would not test the boundary. At that point the reader cannot yet know whether a
        // line end or a field follows.
        ASSERT_EQ(c.csv.substr(256 * 1024 - 2, 2), "\t\t");
        const Outcome outcome = Import(c.csv, true);
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_EQ(Pages(), c.pages);
    }
}

// Enough pages that the input is read in many chunks and the output written
// in several parts; a refusal on the last line still leaves the file as it
// was.
TEST_F(ImportCsvForm, ManyPagesStreamThroughAndALateRefusalWritesNothing) {
    std::vector<std::string> rows, columns;
    for (int n = 1; n <= 17; ++n) rows.push_back("R" + std::to_string(n));
    for (int n = 1; n <= 100; ++n) columns.push_back("C" + std::to_string(n));
    // Must come before the expected pages are built, because PageBytes is given the fixture's
    // layout, from here on the one of 17 rows by 100 columns.
    Use(MakeLayout("BIG", rows, columns), "");
    std::string csv = "page,name,department";
    for (const std::string& row : rows) {
        for (const std::string& column : columns) csv += "," + row + "/" + column;
    }
    csv += "\r\n";
    std::string expected;
    const int pageCount = 900;
    for (int n = 1; n <= pageCount; ++n) {
        std::vector<std::string> marks(17, std::string(100, '.'));
        csv += std::to_string(n) + ",P" + std::to_string(n) + ",D" + std::to_string(n % 7);
        for (int cell = 0; cell < 1700; ++cell) {
            // Cells are numbered from 0, row by row. On page 1, cell 2 is marked, as 2 * 7 + 1 =
            // 15 divides by 5, and so is cell 142, which is row 1, column 42. The page number
            // shifts the pattern, so a page written in another's place would usually show.
            const bool marked = (cell * 7 + n) % 5 == 0;
            if (marked) marks[static_cast<std::size_t>(cell / 100)][static_cast<std::size_t>(cell % 100)] = 'x';
            csv += marked ? ",1" : ",0";
        }
        csv += "\r\n";
        expected += PageBytes(layout, marks, "P" + std::to_string(n), "D" + std::to_string(n % 7));
    }
    // Guards the purpose of the test: the cells alone take 900 * 1700 * 2 bytes, about 3 MB. Were
    // the layout or the page count cut down, the input might no longer need many reads.
    ASSERT_GT(csv.size(), 2u << 20);

    Outcome outcome = Import(csv, true);
    EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
    // Compared inside EXPECT_TRUE so that a failure prints a sentence and not two page files of
    // more than a megabyte each.
    EXPECT_TRUE(Pages() == expected) << "the page file differs from the pages of the CSV file";

    const std::string before = Pages();
    // The text ends with a digit, CR and LF, so the third byte from the end is the last cell of
    // the last page. Swapping one digit for another keeps the lengths and puts the refusal as late
    // as it can come.
    csv.replace(csv.size() - 3, 1, "7");
    outcome = Import(csv, true);
    EXPECT_EQ(outcome.status, ExitRefused);
    EXPECT_EQ(outcome.err, "vrt-data: in.csv: line " + std::to_string(pageCount + 1) +
                               ", column 1703: value \"7\" is not 0 or 1\n");
    EXPECT_TRUE(Pages() == before) << "the page file changed";
    EXPECT_EQ(Entries(), DatabaseEntries());
}

// Lines split by hand give the pages, or the refusals, that the same lines
// give through libcsv.
TEST_F(ImportCsvForm, LinesSplitByHandImportAsThroughLibcsv) {
    const std::string semicolons = "page;name;department;Mon/9;Mon/10;Mon/a,b;Tue/9;Tue/10;Tue/a,b\r\n";
    const std::string tabs = "page\tname\tdepartment\tMon/9\tMon/10\tMon/a,b\tTue/9\tTue/10\tTue/a,b\n";
    // At 300 KiB this line is longer than one read of 256 KiB, so it cannot lie whole within a
    // single read.
    std::string longLine = "3,Cy,Ops";
    while (longLine.size() < 300 * 1024) longLine += ",0";
    // The flag fixes the expected outcome separately. Comparing the two ways of parsing alone
    // would also pass if both refused a good file or both took a bad one.
    const struct {
        const char* label;
        std::string csv;
        bool imported;
    } cases[] = {
        {"CR LF and quoted lines among plain ones",
         CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n\"2\",\"Smith, J\",Ops,0,1,0,0,0,0\r\n3,Cy,,0,0,1,0,0,0\r\n", true},
        {"LF alone and no line end at the end",
         "\xEF\xBB\xBF" + CsvHeader + "\n1,Ann,Ops,1,0,0,0,0,1\n2,Bo,Ops,0,0,0,0,0,1", true},
        {"empty cells and blanks", CsvHeader + "1, Ann ,, ,1,,\t0 ,\t,\r\n \r\n2,Bo,\t,,,,,,\r\n", true},
        {"semicolons", semicolons + "1;Smith, J;Ops; 1 ;0;;0;0;1\r\n2;Bo;\"Ops; 2\";0;0;0;0;0;0\r\n", true},
        {"tabs", tabs + "1\t Smith, J \tOps; 2\t1\t\t \t\t0\t1\n\t\t\n2\tBo\t\t0\t0\t0\t0\t0\t0\n", true},
        {"bad cells and names",
         CsvHeader + "1,Ann,Ops,2,0,x,0,0,1\r\n0,Bo,Ops,0,0,0,0,0\r\n3," + std::string(26, 'n') +
             ",Ops,0,\" 7\",0,0,0,0\r\n4,Zo\xC3,\u263A,0,0,0,0,0,0\r\n5,Ed,Ops,0,0,0,0,0,0,0\r\n",
         false},
        {"a stray quote after a bad cell", CsvHeader + "1,Ann,Ops,0,0,0,0,0,3\r\n2,B\"o,Ops,0,0,0,0,0,0\r\n", false},
        {"a quote not closed", CsvHeader + "1,Ann,Ops,0,0,0,0,0,1\r\n2,\"Bo,Ops,0,0,0,0,0,0\r\n", false},
        {"a line longer than a read",
         CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n" + longLine + "\r\n4,Di,Ops,2,0,0,0,0,0\r\n", false},
        {"the long form", LongHeader + "1,Ann,Ops,Mon,9\r\n\"2\",Bo,Ops,Tue,\"a,b\"\n1, Ann ,Ops,Tue,10\r\n", true},
        {"the long form, refused", LongHeader + "1,Ann,Ops,Wed,9\r\n1,Bob,Ops,Tue,9\r\n,Cy,Ops,Mon,9,\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The old pages are put back before both imports, so that a refusal leaves the same bytes
        // behind either way and the final comparison holds for refused cases as well.
        WriteFile(layout.pageFileName, oldPages);
        const Outcome byHand = Import(c.csv, true);
        const std::string pages = Pages();
        EXPECT_EQ(byHand.status, c.imported ? ExitSuccess : ExitRefused) << byHand.err;
        WriteFile(layout.pageFileName, oldPages);
        const Outcome throughLibcsv = Import(c.csv, true, CsvParsing::AllThroughLibcsv);
        EXPECT_EQ(byHand.status, throughLibcsv.status);
        // The whole message text has to agree, which covers the order of the refusals and their
        // line and column numbers, not just the fact that the file was refused.
        EXPECT_EQ(byHand.err, throughLibcsv.err);
        EXPECT_TRUE(pages == Pages()) << "the pages differ";
    }
}

TEST_F(ImportLongForm, LinesOfOnePageNumberMakeOnePageInTheOrderNumbersFirstCome) {
    // Page 7 comes first although its later lines follow page 3, because a page keeps the place of
    // its first line. Blanks around the number and the titles are ignored, so the third line adds
    // Tue/10 to the same page, and the repeated Mon/9 at the end changes nothing.
    const std::string csv = LongHeader +
                            "7,Ann,Ops,Mon,9\r\n"
                            "3,Bo,\"Ward, 2\",Tue,\"a,b\"\r\n"
                            " 7 , Ann , Ops , Tue , 10 \r\n"
                            "\r\n"
                            "7,Ann,Ops,Mon,9\n";
    const Outcome outcome = Import(csv);
    EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
    EXPECT_EQ(outcome.err, "vrt-data: in.csv: 2 pages added to T.@#@\n");
    EXPECT_EQ(Pages(), oldPages + Page({"x..", ".x."}, "Ann", "Ops") + Page({"...", "..x"}, "Bo", "Ward, 2"));
}

TEST_F(ImportLongForm, TheHeaderTellsTheLongFormOnlyWhenItIsTheFiveFields) {
    // Blanks around the headings still make the long form.
    EXPECT_EQ(Import(" page , name,department ,row,column\r\n1,Ann,Ops,Mon,9\r\n", true).status, ExitSuccess);
    EXPECT_EQ(Pages(), Page({"x..", "..."}, "Ann", "Ops"));
    // A sixth field, or the five in another order, make the csv form, where
    // row and column are no headings.
    const std::string before = Pages();
    const struct {
        std::string csv;
        std::string said;
    } cases[] = {
        {"page,name,department,row,column,Mon/9\r\n1,Ann,Ops,Mon,9,1\r\n",
         "vrt-data: in.csv: line 1, column 4: unknown heading \"row\"\n"
         "vrt-data: in.csv: line 1, column 5: unknown heading \"column\"\n"},
        {"page,name,department,column,row\r\n1,Ann,Ops,9,Mon\r\n",
         "vrt-data: in.csv: line 1, column 4: unknown heading \"column\"\n"
         "vrt-data: in.csv: line 1, column 5: unknown heading \"row\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        const Outcome outcome = Import(c.csv, true);
        EXPECT_EQ(outcome.status, ExitRefused);
        EXPECT_EQ(outcome.err, c.said);
        EXPECT_EQ(Pages(), before);
    }
}

// Pages of one to three lines each, whose numbers come back in any order:
// the import holds only the page of the last line, so pages go out to the
// new file, are found again by their numbers and read back, from the file
// or from the part not yet written. The pages are those of a plain model.
TEST_F(ImportLongForm, PagesMatchAModelWhateverTheOrderOfTheirLines) {
    std::vector<std::string> rows, columns;
    for (int n = 1; n <= 17; ++n) rows.push_back("R" + std::to_string(n));
    for (int n = 1; n <= 100; ++n) columns.push_back("C" + std::to_string(n));
    const DatabaseLayout big = MakeLayout("BIG", rows, columns);
    const std::string old = PageBytes(big, std::vector<std::string>(17, "x"), "Old", "Desk");

    // One line of the long form: the page number and the cell it marks, row and column counted
    // from 0.
    struct Mark {
        long long number;
        int row;
        int column;
    };
    // A fixed seed repeats the random sequence from run to run. The same generator later shuffles
    // the lines, so adding a draw or reordering the cases changes the data that follow.
    std::mt19937_64 random(20240611);
    // Numbers of every size, so that the index meets no pattern.
    std::uniform_int_distribution<long long> anyNumber(1, 1'000'000'000'000LL);
    std::set<long long> used;
    std::vector<std::vector<Mark>> pages;  // each page's marks, as its lines give them
    while (pages.size() < 3000) {
        const long long number = anyNumber(random);
        // A number drawn twice is dropped and drawn anew, so there are exactly 3000 different
        // pages, the count that the expected message states.
        if (!used.insert(number).second) continue;
        std::vector<Mark>& page = pages.emplace_back();
        // The number of lines, 1 to 3, is drawn once in the loop's first part. Two lines of a page
        // may name the same cell, which the model takes as a single mark.
        for (std::uint64_t lines = 1 + random() % 3; page.size() < lines;) {
            page.push_back(Mark{number, static_cast<int>(random() % 17), static_cast<int>(random() % 100)});
        }
    }
    const auto name = [](long long number) { return "P" + std::to_string(number); };
    const auto department = [](long long number) { return "D" + std::to_string(number % 7); };

    // The order decides how often the import must go back to an earlier page. By number or by
    // page, the lines of a page stand together; shuffled, they are scattered; in the last order,
    // pages of more than one line are left after their first line and taken up again when the
    // other pages have been seen.
    enum class Order { ByNumber, ByPage, Shuffled, EveryPageAgainAtTheEnd };
    const struct {
        const char* label;
        Order order;
        bool replace;
    } cases[] = {
        {"by page number", Order::ByNumber, true},
        {"by page, appended", Order::ByPage, false},
        {"shuffled", Order::Shuffled, true},
        {"every page again at the end, appended", Order::EveryPageAgainAtTheEnd, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one folder, so the database is set up afresh with a single old page
        // before each of them, which also clears the journal.
        Use(big, old);
        std::vector<std::vector<Mark>> ordered = pages;
        if (c.order == Order::ByNumber) {
            std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a[0].number < b[0].number; });
        }
        std::vector<Mark> marks;
        for (const std::vector<Mark>& page : ordered) {
            // In the last order just the first line of a page goes in here. The loop over the
            // pages from back to front adds the remaining lines, and a page of one line adds
            // nothing there.
            const auto end = c.order == Order::EveryPageAgainAtTheEnd ? page.begin() + 1 : page.end();
            marks.insert(marks.end(), page.begin(), end);
        }
        if (c.order == Order::Shuffled) std::shuffle(marks.begin(), marks.end(), random);
        if (c.order == Order::EveryPageAgainAtTheEnd) {
            for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
                marks.insert(marks.end(), page->begin() + 1, page->end());
            }
        }
        std::string csv = LongHeader;
        // The model: place maps a page number to its index in numbers and grids, which grow in the
        // order the numbers first appear, the order expected of the pages in the file.
        std::map<long long, std::size_t> place;
        std::vector<long long> numbers;
        std::vector<std::vector<std::string>> grids;
        for (std::size_t at = 0; at < marks.size(); ++at) {
            const Mark& mark = marks[at];
            const std::string number = std::to_string(mark.number);
            // The number on every fifth line has blanks around it and must still be taken as the
            // same page.
            csv += (at % 5 == 0 ? " " + number + " " : number) + "," + name(mark.number) + "," + department(mark.number) +
                   ",R" + std::to_string(mark.row + 1) + ",C" + std::to_string(mark.column + 1) + "\r\n";
            // For a new number, try_emplace stores the present size of grids, which is the index
            // of the grid added just below. For a known number nothing is stored and found gives
            // the index from before.
            const auto [found, added] = place.try_emplace(mark.number, grids.size());
            if (added) {
                numbers.push_back(mark.number);
                grids.emplace_back(17, std::string(100, '.'));
            }
            grids[found->second][static_cast<std::size_t>(mark.row)][static_cast<std::size_t>(mark.column)] = 'x';
        }
        std::string expected = c.replace ? "" : old;
        for (std::size_t page = 0; page < grids.size(); ++page) {
            expected += PageBytes(big, grids[page], name(numbers[page]), department(numbers[page]));
        }
        const Outcome outcome = Import(csv, c.replace);
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_EQ(outcome.err, std::string("vrt-data: in.csv: 3000 pages ") +
                                   (c.replace ? "put in place of the pages of" : "added to") + " BIG.@#@\n");
        EXPECT_TRUE(Pages() == expected) << "the page file differs from the model's pages";
        EXPECT_EQ(Entries(), DatabaseEntries());
    }
}

// Headings and titles in another letter case than the layout's name the same
// cells, in both forms; the name and department headings too.
TEST_F(ImportCsvForm, HeadingsAndTitlesInAnyLetterCaseNameTheirCells) {
    // The csv case marks Mon/9 and gives 0 for the other cell, and the long case marks the same
    // cell, so one expected page serves both. The quoted heading shows that a title holding a
    // comma is matched without regard to case too.
    const struct {
        const char* label;
        std::string csv;
    } cases[] = {
        {"csv", "NAME,Department,mon/9,\"TUE/A,B\"\r\nAnn,Ops,1,0\r\n"},
        {"long form", "PAGE,Name,DEPARTMENT,Row,column\r\n1,Ann,Ops,MON,9\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Import(c.csv, true);
        EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
        EXPECT_EQ(Pages(), Page({"x..", "..."}, "Ann", "Ops"));
    }
}

// Rows 1 and 3 share a title, and both columns: headings repeat.
struct ImportRepeatedTitles : ImportFixture {
    // Replaces the base class's set-up, so the database starts without pages and a refused import
    // must leave an empty file. Matching by heading alone cannot tell these cells apart, which is
    // why the order of the columns counts.
    void SetUp() override { Use(MakeLayout("T", {"Am", "Pm", "Am"}, {"1", "1"}), ""); }
};

TEST_F(ImportRepeatedTitles, TheKthColumnOfAHeadingIsItsKthCell) {
    // Am/1 is the heading of cells 1, 2, 5 and 6; Pm/1 of cells 3 and 4.
    const Outcome outcome = Import("name,Am/1,Pm/1,Am/1,Am/1,Pm/1\r\nAnn,1,0,0,1,1\r\n", true);
    EXPECT_EQ(outcome.status, ExitSuccess) << outcome.err;
    // The five columns go to cells 1, 3, 2, 5 and 4 in turn, so the ones land in cells 1, 5 and 4.
    // The fourth Am/1 is not given, and cell 6 stays unmarked.
    EXPECT_EQ(Pages(), Page({"x.", ".x", "x."}, "Ann", ""));
}

TEST_F(ImportRepeatedTitles, AHeadingMoreOftenThanItsCellsOrAnAmbiguousTitleIsRefused) {
    // The csv form accepts repeated headings up to the number of their cells, but the long form
    // has no order to go by and refuses a title that fits more than one row or column. The count
    // ignores letter case, while the message quotes the heading as written: five spellings of Am/1
    // make the last one too many.
    const struct {
        const char* label;
        std::string csv;
        std::string said;
    } cases[] = {
        {"a fifth Am/1", "Am/1,Am/1,Pm/1,Am/1,Am/1,Am/1\r\n1,1,1,1,1,1\r\n",
         "vrt-data: in.csv: line 1, column 6: heading \"Am/1\" is given more often than the layout has it (4 times)\n"},
        {"a title of two rows and one of two columns", LongHeader + "1,Ann,Ops,Pm,1\r\n1,Ann,Ops,Am,1\r\n",
         "vrt-data: in.csv: line 2, column 5: column \"1\" is ambiguous: 2 columns have that title\n"
         "vrt-data: in.csv: line 3, column 4: row \"Am\" is ambiguous: 2 rows have that title\n"
         "vrt-data: in.csv: line 3, column 5: column \"1\" is ambiguous: 2 columns have that title\n"},
        {"a heading given again in another letter case", "Am/1,AM/1,am/1,Am/1,aM/1\r\n1,1,1,1,1\r\n",
         "vrt-data: in.csv: line 1, column 5: heading \"aM/1\" is given more often than the layout has it (4 times)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Import(c.csv, true);
        EXPECT_EQ(outcome.status, ExitRefused);
        EXPECT_EQ(outcome.err, c.said);
        EXPECT_EQ(Pages(), "");
    }
}

// Each bad file comes after a good page where it can, so that a page has
// been taken in before the refusal; with replace, a file left as it was
// shows that nothing was written.
TEST_F(ImportRefusal, EachBadFieldIsRefusedWithItsLineAndColumn) {
    const std::string good = CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n";
    const std::string longGood = LongHeader + "1,Ann,Ops,Mon,9\r\n";
    // A wrong number of fields is reported at the first field missing or in excess: column 6 for
    // five fields out of nine, column 10 for ten. A quote left open is reported where its field
    // starts, not at the end of the file. An empty page number, accepted in the csv form, is
    // refused in the long form, where it tells which page the line belongs to.
    const struct {
        const char* label;
        std::string csv;
        std::string said;
    } cases[] = {
        {"unknown heading", "page,name,Wed/9\r\n1,Ann,1\r\n", "line 1, column 3: unknown heading \"Wed/9\""},
        {"a cell heading twice", "page,Mon/9,name,Mon/9\r\n1,1,Ann,0\r\n",
         "line 1, column 4: heading \"Mon/9\" is given more often than the layout has it (1 time)"},
        {"name twice", "name,page,name\r\nAnn,1,Ann\r\n",
         "line 1, column 3: heading \"name\" is given more often than the layout has it (1 time)"},
        {"value 2", good + "2,Bo,Ops,0,2,0,0,0,0\r\n", "line 3, column 5: value \"2\" is not 0 or 1"},
        {"value x", good + "2,Bo,Ops,0,0,0,0,0,x\r\n", "line 3, column 9: value \"x\" is not 0 or 1"},
        {"a tab for a value", good + "2,Bo,Ops,0,0,0,\"\t\",0,0\r\n", "line 3, column 7: value \"\\x09\" is not 0 or 1"},
        {"name of 26", good + "2," + std::string(26, 'n') + ",Ops,0,0,0,0,0,0\r\n",
         "line 3, column 2: name has 26 characters; at most 25"},
        {"department of 31", good + "2,Bo," + std::string(31, 'd') + ",0,0,0,0,0,0\r\n",
         "line 3, column 3: department has 31 characters; at most 30"},
        {"no code page 437 form", good + "2,\u20AC5,Ops,0,0,0,0,0,0\r\n",
         "line 3, column 2: name: character U+20AC has no code page 437 form"},
        {"a control byte", good + "2,Bo,\u263A,0,0,0,0,0,0\r\n",
         "line 3, column 3: department: character U+263A would be a control byte"},
        {"not UTF-8", good + "2,Zo\xC3,Ops,0,0,0,0,0,0\r\n", "line 3, column 2: name: byte 3 is not UTF-8"},
        {"too few fields", good + "2,Bo,Ops,0,0\r\n", "line 3, column 6: 5 fields where the header line has 9"},
        {"too many fields", good + "2,Bo,Ops,0,0,0,0,0,0,1\r\n",
         "line 3, column 10: 10 fields where the header line has 9"},
        {"page 0", good + "0,Bo,Ops,0,0,0,0,0,0\r\n", "line 3, column 1: page \"0\" is not a whole number of 1 or more"},
        {"page 1.5", good + "1.5,Bo,Ops,0,0,0,0,0,0\r\n",
         "line 3, column 1: page \"1.5\" is not a whole number of 1 or more"},
        {"page -2", good + "-2,Bo,Ops,0,0,0,0,0,0\r\n",
         "line 3, column 1: page \"-2\" is not a whole number of 1 or more"},
        {"page beyond any number", good + "99999999999999999999,Bo,Ops,0,0,0,0,0,0\r\n",
         "line 3, column 1: page \"99999999999999999999\" is not a whole number of 1 or more"},
        {"stray quote", good + "2,Bo\"b,Ops,0,0,0,0,0,0\r\n",
         "line 3, column 2: malformed CSV: a double quote out of place"},
        {"text after a closing quote", good + "2,\"Bo\"b,Ops,0,0,0,0,0,0\r\n",
         "line 3, column 2: malformed CSV: a double quote out of place"},
        {"quote not closed", good + "2,\"Bo,Ops,0,0,0,0,0,0\r\n",
         "line 3, column 2: malformed CSV: a quoted field is not closed"},
        {"long: page missing", longGood + ",Ann,Ops,Tue,10\r\n", "line 3, column 1: the page number is missing"},
        {"long: page x", longGood + "x,Ann,Ops,Tue,10\r\n",
         "line 3, column 1: page \"x\" is not a whole number of 1 or more"},
        {"long: unknown row", longGood + "1,Ann,Ops,Wed,10\r\n",
         "line 3, column 4: row \"Wed\" is not a row title of the layout"},
        {"long: unknown column", longGood + "1,Ann,Ops,Tue,11\r\n",
         "line 3, column 5: column \"11\" is not a column title of the layout"},
        {"long: another name", longGood + "2,Bo,Ops,Tue,9\r\n1,Bob,Ops,Tue,10\r\n",
         "line 4, column 2: name \"Bob\" differs from \"Ann\" on line 2, of the same page"},
        {"long: another department", longGood + "1,Ann,Ward,Tue,10\r\n",
         "line 3, column 3: department \"Ward\" differs from \"Ops\" on line 2, of the same page"},
        {"long: too long a name", longGood + "2," + std::string(26, 'n') + ",Ops,Tue,10\r\n",
         "line 3, column 2: name has 26 characters; at most 25"},
        {"header only", CsvHeader, "holds no pages"},
        {"empty file", "", "holds no pages"},
        {"blank lines only", "\r\n  \r\n\n", "holds no pages"},
        {"long header only", "\xEF\xBB\xBF" + LongHeader, "holds no pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = Import(c.csv, true);
        EXPECT_EQ(outcome.status, ExitRefused);
        // The whole text is compared, so a case must give exactly one refusal. A bad line that
        // broke two rules would need both messages here.
        EXPECT_EQ(outcome.err, "vrt-data: in.csv: " + c.said + "\n");
        EXPECT_EQ(Pages(), oldPages);
        EXPECT_EQ(Entries(), DatabaseEntries());
    }
}

// A line is checked against the first line of its page however many pages
// came between; that line's text is kept whole, refused or not.
TEST_F(ImportRefusal, ALongFormLineIsCheckedAgainstItsPagesFirstLineFarBack) {
    const std::string longName(100, 'n');
    std::string csv = LongHeader + "1," + longName + ",Ops,Mon,9\r\n2,Bo,Ops,Mon,9\r\n1,Cy,Ops,Tue,9\r\n";
    // Page n on line n + 2.
    for (int n = 3; n <= 9000; ++n) csv += std::to_string(n) + ",P" + std::to_string(n) + ",D,Mon,10\r\n";
    csv += "2,Bo,Ward,Tue,10\r\n4500,Q,D,Tue,\"a,b\"\r\n9000,P9000,D,Tue,9\r\n";
    const Outcome outcome = Import(csv, true);
    EXPECT_EQ(outcome.status, ExitRefused);
    EXPECT_EQ(outcome.err,
              "vrt-data: in.csv: line 2, column 2: name has 100 characters; at most 25\n"
              "vrt-data: in.csv: line 4, column 2: name \"Cy\" differs from \"" + longName +
                  "\" on line 2, of the same page\n"
              "vrt-data: in.csv: line 9003, column 3: department \"Ward\" differs from \"Ops\" on line 3, of the same page\n"
              "vrt-data: in.csv: line 9004, column 2: name \"Q\" differs from \"P4500\" on line 4502, of the same page\n");
    EXPECT_EQ(Pages(), oldPages);
    EXPECT_EQ(Entries(), DatabaseEntries());
}

TEST_F(ImportRefusal, EveryFieldIsCheckedAndTwentyRefusalsShown) {
    // The first line breaks three rules in three fields, and the messages come in field order.
    // With one bad cell on each of the 24 lines after it, there are 27 refusals in all.
    std::string csv = CsvHeader + "0," + std::string(26, 'n') + ",Ops,1,0,0,0,0,x\r\n";
    for (int n = 0; n < 24; ++n) csv += "1,Ann,Ops,0,0,0,0,0,9\r\n";
    const Outcome outcome = Import(csv, true);
    EXPECT_EQ(outcome.status, ExitRefused);
    std::string expected =
        "vrt-data: in.csv: line 2, column 1: page \"0\" is not a whole number of 1 or more\n"
        "vrt-data: in.csv: line 2, column 2: name has 26 characters; at most 25\n"
        "vrt-data: in.csv: line 2, column 9: value \"x\" is not 0 or 1\n";
    for (int line = 3; line <= 19; ++line) {
        expected += "vrt-data: in.csv: line " + std::to_string(line) + ", column 9: value \"9\" is not 0 or 1\n";
    }
    expected += "vrt-data: in.csv: 7 more refusals not shown\n";
    EXPECT_EQ(outcome.err, expected);
    EXPECT_EQ(Pages(), oldPages);
}

TEST_F(ImportRefusal, LinesAreCountedAcrossLineBreaksInQuotedFields) {
    // A record starts on the line where its first field does, even when that
    // field is the one that runs on to the next line.
    const Outcome outcome = Import("name,page,Mon/9\r\n\"Ann\r\nSmith\",1,1\r\n\r\nBo,2,\"\n5\"\r\nCy,0,1\r\n", true);
    EXPECT_EQ(outcome.status, ExitRefused);
    EXPECT_EQ(outcome.err,
              "vrt-data: in.csv: line 2, column 1: name: character U+000D would be a control byte\n"
              "vrt-data: in.csv: line 5, column 3: value \"\\x0A5\" is not 0 or 1\n"
              "vrt-data: in.csv: line 7, column 2: page \"0\" is not a whole number of 1 or more\n");
    EXPECT_EQ(Pages(), oldPages);
}

// The lock is taken here as the editor and as another vrt-data take it; the
// message names what holds it and, as this process holds it, this user.
TEST_F(ImportRefusal, WhileAnotherProgramHoldsThePageFile) {
    const std::string csv = CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n";
    const std::string login = OurLoginName();
    const struct {
        LockHolder holder;
        std::string said;
    } cases[] = {
        {LockHolder::Editor, "vrt-data: T.@#@ is being edited in vrt by " + login + "; leave the editor and try again\n"},
        {LockHolder::DataImport,
         "vrt-data: T.@#@ is being changed by vrt-data import (" + login + "); try again when it has ended\n"},
        {LockHolder::DataForget,
         "vrt-data: T.@#@ is being changed by vrt-data history (" + login + "); try again when it has ended\n"},
    };
    std::string expected = oldPages;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // The lock is taken through an open of its own in the very process that then runs the
        // import, so the case needs a lock that also conflicts between two opens of one process.
        PageFile holder;
        ASSERT_TRUE(OpenPageFile(holder, layout.pageFileName, layout.rowCount, layout.columnCount));
        ASSERT_TRUE(LockForEditing(holder, c.holder));
        for (bool replace : {false, true}) {
            const Outcome outcome = Import(csv, replace);
            EXPECT_EQ(outcome.status, ExitRefused);
            EXPECT_EQ(outcome.err, c.said);
            EXPECT_EQ(Pages(), expected);
            EXPECT_EQ(Entries(), DatabaseEntries());
        }
        ClosePageFile(holder);
        // Once the holder is closed the same import must go through. It appends, so the expected
        // pages grow by one with each holder and the next refusal is checked against the longer
        // file.
        EXPECT_EQ(Import(csv).status, ExitSuccess);
        expected += Page({"x..", "..x"}, "Ann", "Ops");
        EXPECT_EQ(Pages(), expected);
    }
}

// An import that runs holds the lock from its start; a second import, or a
// repair, is refused in its name, and the first goes on.
TEST_F(ImportRefusal, ASecondImportOrARepairWhileOneRunsIsRefused) {
    // Kept outside the database folder, because the test compares that folder's entries and this
    // file would count as an extra one. The process id keeps test processes running side by side
    // from sharing it.
    const std::string firstErr =
        (std::filesystem::temp_directory_path() / ("vrt-data-first-" + std::to_string(getpid()))).string();
    std::fflush(nullptr);
    // The e in the mode sets close-on-exec on the pipe, so the commands started meanwhile do not
    // inherit its writing end. As long as nothing is written and the pipe stays open, the import
    // cannot finish.
    FILE* first = popen((std::string(VRT_DATA_BINARY) + " import - --replace 2>" + firstErr).c_str(), "we");
    ASSERT_NE(first, nullptr);
    // It waits for its standard input, holding the lock.
    const int fd = open(layout.pageFileName.c_str(), O_RDONLY | O_CLOEXEC);
    // Waits in steps of 10 ms, for about ten seconds at most, until the child has started and
    // taken the lock. A second import begun earlier might win the lock and turn the roles round.
    for (int wait = 0; wait < 1000 && HeldBy(fd) != LockHolder::DataImport; ++wait) usleep(10'000);
    EXPECT_EQ(HeldBy(fd), LockHolder::DataImport);
    close(fd);

    const std::string csv = CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n";
    WriteFile("in.csv", csv);
    const std::string refused =
        "vrt-data: T.@#@ is being changed by vrt-data import (" + OurLoginName() + "); try again when it has ended\n";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"import", "in.csv"}, {"check", "--repair"}}) {
        SCOPED_TRACE(args[0]);
        const CommandResult second = RunData(args);
        EXPECT_EQ(second.status, ExitRefused);
        EXPECT_EQ(second.err, refused);
        EXPECT_EQ(Pages(), oldPages);
        // The first one's new page file is all that is added.
        std::set<std::string> added;
        // The difference needs sorted ranges, which sets are. The first import has not finished,
        // so no journal is expected yet, and a refused command that left a file behind would bring
        // the count to two.
        std::ranges::set_difference(Entries(), DatabaseEntries(), std::inserter(added, added.end()));
        EXPECT_EQ(added.size(), 1u);
    }

    std::fwrite(csv.data(), 1, csv.size(), first);
    // Closing the pipe gives the import its end of input; pclose then waits for it to end, so its
    // messages and the new page file are complete before they are read.
    const int status = pclose(first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ExitSuccess) << status;
    EXPECT_EQ(ReadFile(firstErr), "vrt-data: standard input: 1 page put in place of the pages of T.@#@\n");
    unlink(firstErr.c_str());
    EXPECT_EQ(Pages(), Page({"x..", "..x"}, "Ann", "Ops"));
    // Set by hand because the successful import ran as a separate process and not through Import,
    // which otherwise keeps this flag.
    journaled = true;
    EXPECT_EQ(Entries(), DatabaseEntries());
}

TEST_F(ImportRefusal, AppendingToAPageFileOfPartRecords) {
    const std::string csv = CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n";
    // A page here is 61 bytes: 6 cells, 25 for the name and 30 for the department. Seven bytes
    // more make the 68 of the message. New pages put after them would not start at a multiple of
    // 61.
    const std::string partRecord = oldPages + oldPages.substr(0, 7);
    WriteFile(layout.pageFileName, partRecord);
    const Outcome outcome = Import(csv);
    EXPECT_EQ(outcome.status, ExitRefused);
    EXPECT_EQ(outcome.err,
              "vrt-data: T.@#@: 68 bytes, not a whole number of 61-byte pages; run vrt-data check --repair first\n");
    EXPECT_EQ(Pages(), partRecord);
    // Replacing needs none of the old bytes.
    EXPECT_EQ(Import(csv, true).status, ExitSuccess);
    EXPECT_EQ(Pages(), Page({"x..", "..x"}, "Ann", "Ops"));
}

TEST_F(ImportFiles, TheNewPageFileKeepsThePermissionBits) {
    const std::string csv = CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n";
    // The modes differ in the bits for group and others, so a new file created with one fixed mode
    // could not pass for all three. The imports append, which is why three new pages are expected
    // after the loop.
    for (mode_t mode : {0600, 0640, 0604}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(layout.pageFileName.c_str(), mode), 0);
        EXPECT_EQ(Import(csv).status, ExitSuccess);
        struct stat status {};
        ASSERT_EQ(stat(layout.pageFileName.c_str(), &status), 0);
        // The mask drops the file type bits, which st_mode also holds.
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
    std::string expected = oldPages;
    for (int n = 0; n < 3; ++n) expected += Page({"x..", "..x"}, "Ann", "Ops");
    EXPECT_EQ(Pages(), expected);
}

// A page file that may not be written keeps its pages, as in vrt, although
// the folder would let a new file take its place.
TEST_F(ImportFiles, AReadOnlyPageFileIsNotReplaced) {
    const std::string csv = CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n";
    ASSERT_EQ(chmod(layout.pageFileName.c_str(), 0444), 0);
    // The checks depend on the system enforcing permission bits, which it does not do for the
    // superuser. A text returned is the reason why they could not be made, and the test is then
    // skipped instead of passed.
    const std::string skipped = RunWithFilePermissions([&] {
        for (bool replace : {false, true}) {
            const auto outcome = Import(csv, replace);
            EXPECT_EQ(outcome.status, ExitRefused);
            EXPECT_EQ(outcome.err, "vrt-data: T.@#@: Permission denied; nothing is imported\n");
            EXPECT_EQ(Pages(), oldPages);
        }
    });
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(ImportFiles, AMissingOrUnreadableCsvFileIsRefused) {
    std::filesystem::create_directory("folder.csv");
    const struct {
        std::string file;
        std::string said;
    } cases[] = {
        {"none.csv", "vrt-data: none.csv: No such file or directory\n"},
        {"folder.csv", "vrt-data: folder.csv: Is a directory\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        // Called directly, because the helper Import would write in.csv and read that, while these
        // cases need a file that is absent and a name that is a directory. Replace is on, so the
        // unchanged page file shows that the refusal came before anything was put in its place.
        EXPECT_EQ(ImportPages(layout.parameterFileName, ImportOptions{c.file, true}, err), ExitRefused);
        EXPECT_EQ(err.str(), c.said);
        EXPECT_EQ(Pages(), oldPages);
    }
}

TEST_F(ImportFiles, TheCommandReadsStandardInputIntoTheCurrentDatabase) {
    // No database is named in the arguments, so the command has to find the one in the working
    // directory itself. Its report goes to standard error with the input called standard input,
    // and standard output stays empty.
    const CommandResult result = RunData({"import", "-", "--replace"}, CsvHeader + "1,Ann,Ops,1,0,0,0,0,1\r\n");
    EXPECT_EQ(result.status, ExitSuccess);
    EXPECT_EQ(result.err, "vrt-data: standard input: 1 page put in place of the pages of T.@#@\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Pages(), Page({"x..", "..x"}, "Ann", "Ops"));
}

}  // namespace
}  // namespace vrt
