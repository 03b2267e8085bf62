/*
 * Compares the exact bytes that ExportPages writes in its csv, long, json and text forms, and
 * those of ShowTotals, with texts worked out by hand. Each test writes a small database into a
 * temporary directory, opens it, runs the command into string streams and compares what they hold.
 * One fixture supplies the same three pages to several tests and opens and closes them around
 * each; the other tests build their own layout for a special title, text or cut page file. The
 * files must be written before the database is opened, and it must stay open until the last export
 * from it has run.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "data/DataFixture.h"
#include "data/answers/ExportCommand.h"

namespace vrt {
namespace {

// Two rows by three columns; a title with blanks after it and one with a
// comma; a name with a code page 437 letter, a department with quotes, and a
// third page never written (zero bytes).
struct SmallDatabase : testing::Test {
    // Members are built from top to bottom and destroyed in reverse, so the directory exists
    // before the files are written and outlasts the database.
    TempDirectory dir;
    DatabaseLayout layout = MakeLayout("T", {"Mon", "Tue  "}, {"9", "10", "a,b"});
    Database database;

    // A failed assertion here makes googletest skip the test body, so no expected text is compared
    // with a database that did not open.
    void SetUp() override {
        const std::string zoe = "Zo\x89";  // e with diaeresis in code page 437
        // The pages lie end to end with nothing between them. The zero bytes are exactly one
        // record long, so the third page is a whole one and not a part record.
        WriteDatabase(layout, PageBytes(layout, {"x.x", ".x."}, "Ann", "Ward 1") +
                                  PageBytes(layout, {"...", "xxx"}, zoe, "Ops \"B\"") +
                                  std::string(static_cast<std::size_t>(RecordLength(2, 3)), '\0'));
        std::string error;
        ASSERT_TRUE(OpenDatabase(layout.parameterFileName, database, error)) << error;
    }
    void TearDown() override { CloseDatabase(database); }

    // Checks at each call that the export succeeds and reports nothing, then returns its text. The
    // checks are EXPECT_ because the ASSERT_ macros return without a value, which does not compile
    // in a function returning a string.
    std::string Export(ExportFormat format, char separator = ',') {
        std::ostringstream out, err;
        EXPECT_EQ(ExportPages(database, format, out, err, separator), ExitSuccess);
        EXPECT_EQ(err.str(), "");
        return out.str();
    }
    std::string Totals(bool csv) {
        std::ostringstream out, err;
        EXPECT_EQ(ShowTotals(database, csv, out, err), ExitSuccess);
        return out.str();
    }
};

// Cells run row by row, so page 1 with "x.x" and ".x." gives 1,0,1 and then 0,1,0. The blanks
// after "Tue" are gone from the heading, and a heading is quoted as a whole, row title included,
// when its column title holds a comma. The unwritten page keeps its line, with empty texts and
// zeros.
TEST_F(SmallDatabase, CsvHasALinePerPageAndAColumnPerCell) {
    EXPECT_EQ(Export(ExportFormat::Csv),
              "page,name,department,Mon/9,Mon/10,\"Mon/a,b\",Tue/9,Tue/10,\"Tue/a,b\"\r\n"
              "1,Ann,Ward 1,1,0,1,0,1,0\r\n"
              "2,Zo\u00EB,\"Ops \"\"B\"\"\",0,0,0,1,1,1\r\n"
              "3,,,0,0,0,0,0,0\r\n");
}

// Each of the two written pages has three marks, which makes six lines below the heading. Page 3
// has no mark and so leaves no trace in this form, unlike in the csv form.
TEST_F(SmallDatabase, LongHasALinePerMarkedCell) {
    EXPECT_EQ(Export(ExportFormat::Long),
              "page,name,department,row,column\r\n"
              "1,Ann,Ward 1,Mon,9\r\n"
              "1,Ann,Ward 1,Mon,\"a,b\"\r\n"
              "1,Ann,Ward 1,Tue,10\r\n"
              "2,Zo\u00EB,\"Ops \"\"B\"\"\",Tue,9\r\n"
              "2,Zo\u00EB,\"Ops \"\"B\"\"\",Tue,10\r\n"
              "2,Zo\u00EB,\"Ops \"\"B\"\"\",Tue,\"a,b\"\r\n");
}

// Quotes are escaped with a backslash here, not doubled as in csv. A comma follows each page but
// the last, since JSON allows none before the closing bracket.
TEST_F(SmallDatabase, JsonHoldsTheLayoutAndAPageToALine) {
    const std::string text = Export(ExportFormat::Json);
    EXPECT_EQ(text,
              "{\"parameterFile\":\"T.VRT\",\"pageFile\":\"T.@#@\",\"rows\":2,\"rowTitleWidth\":8,\"columns\":3,"
              "\"columnWidth\":4,\"rowTitles\":[\"Mon\",\"Tue\"],\"columnTitles\":[\"9\",\"10\",\"a,b\"],\"pages\":[\n"
              "{\"page\":1,\"name\":\"Ann\",\"department\":\"Ward 1\",\"marks\":[[1,0,1],[0,1,0]]},\n"
              "{\"page\":2,\"name\":\"Zo\u00EB\",\"department\":\"Ops \\\"B\\\"\",\"marks\":[[0,0,0],[1,1,1]]},\n"
              "{\"page\":3,\"name\":\"\",\"department\":\"\",\"marks\":[[0,0,0],[0,0,0]]}\n"
              "]}\n");
    // The comparison above fixes the bytes; parsing shows that they are also valid JSON, because
    // parse throws on anything else and the test would then fail.
    const nlohmann::json parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed["pages"].size(), 3u);
}

// A separator other than the comma: fields holding it are quoted, fields
// holding a comma no longer are.
TEST_F(SmallDatabase, CsvAndLongTakeASemicolonOrATabBetweenFields) {
    const struct {
        ExportFormat format;
        char separator;
        std::string text;
    } cases[] = {
        {ExportFormat::Csv, ';',
         "page;name;department;Mon/9;Mon/10;Mon/a,b;Tue/9;Tue/10;Tue/a,b\r\n"
         "1;Ann;Ward 1;1;0;1;0;1;0\r\n"
         "2;Zo\u00EB;\"Ops \"\"B\"\"\";0;0;0;1;1;1\r\n"
         "3;;;0;0;0;0;0;0\r\n"},
        {ExportFormat::Csv, '\t',
         "page\tname\tdepartment\tMon/9\tMon/10\tMon/a,b\tTue/9\tTue/10\tTue/a,b\r\n"
         "1\tAnn\tWard 1\t1\t0\t1\t0\t1\t0\r\n"
         "2\tZo\u00EB\t\"Ops \"\"B\"\"\"\t0\t0\t0\t1\t1\t1\r\n"
         "3\t\t\t0\t0\t0\t0\t0\t0\r\n"},
        {ExportFormat::Long, ';',
         "page;name;department;row;column\r\n"
         "1;Ann;Ward 1;Mon;9\r\n"
         "1;Ann;Ward 1;Mon;a,b\r\n"
         "1;Ann;Ward 1;Tue;10\r\n"
         "2;Zo\u00EB;\"Ops \"\"B\"\"\";Tue;9\r\n"
         "2;Zo\u00EB;\"Ops \"\"B\"\"\";Tue;10\r\n"
         "2;Zo\u00EB;\"Ops \"\"B\"\"\";Tue;a,b\r\n"},
        {ExportFormat::Long, '\t',
         "page\tname\tdepartment\trow\tcolumn\r\n"
         "1\tAnn\tWard 1\tMon\t9\r\n"
         "1\tAnn\tWard 1\tMon\ta,b\r\n"
         "1\tAnn\tWard 1\tTue\t10\r\n"
         "2\tZo\u00EB\t\"Ops \"\"B\"\"\"\tTue\t9\r\n"
         "2\tZo\u00EB\t\"Ops \"\"B\"\"\"\tTue\t10\r\n"
         "2\tZo\u00EB\t\"Ops \"\"B\"\"\"\tTue\ta,b\r\n"},
    };
    for (const auto& c : cases) {
        // Printed this way the separator shows up in a failure message as an escape, where a raw
        // tab would look like blanks.
        SCOPED_TRACE(testing::PrintToString(c.separator));
        EXPECT_EQ(Export(c.format, c.separator), c.text);
    }
}

// Quoting is decided for the finished field. With a semicolon both csv headings are quoted, as the
// row title "R;1" is part of each, while with a comma only the one ending in "a,b" is. The long
// form has row and column in fields of their own, so there "R;1" is quoted and "a,b" is not.
TEST(ExportSeparator, AFieldHoldingTheSeparatorIsQuoted) {
    TempDirectory dir;
    const DatabaseLayout layout = MakeLayout("S", {"R;1"}, {"a,b", "c"});
    WriteDatabase(layout, PageBytes(layout, {"x."}, "Lee; Ann", "Ops, 2"));
    Database database;
    std::string error;
    ASSERT_TRUE(OpenDatabase(layout.parameterFileName, database, error)) << error;
    const struct {
        ExportFormat format;
        char separator;
        std::string text;
    } cases[] = {
        {ExportFormat::Csv, ',', "page,name,department,\"R;1/a,b\",R;1/c\r\n1,Lee; Ann,\"Ops, 2\",1,0\r\n"},
        {ExportFormat::Csv, ';', "page;name;department;\"R;1/a,b\";\"R;1/c\"\r\n1;\"Lee; Ann\";Ops, 2;1;0\r\n"},
        {ExportFormat::Long, ';', "page;name;department;row;column\r\n1;\"Lee; Ann\";Ops, 2;\"R;1\";a,b\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream out, err;
        EXPECT_EQ(ExportPages(database, c.format, out, err, c.separator), ExitSuccess);
        EXPECT_EQ(out.str(), c.text);
    }
    CloseDatabase(database);
}

// The layout of the viewer's VRT.TXT: every title centred in its field of
// four, marks at the left middle of their cells, dots on even rows.
TEST_F(SmallDatabase, TextLaysOutThePagesAsVrtTxtInUtf8WithLf) {
    // Where the blanks around a title cannot be split evenly, the extra one goes to the right: "9"
    // becomes one blank, the digit and two blanks, and "a,b" gets its single blank after it. A
    // mark stands in the second of the four places, so the X for Mon/9 falls under the 9. The
    // unwritten page still prints its grid and a line with only the dash.
    EXPECT_EQ(Export(ExportFormat::Text),
              "         9   10 a,b \n"
              "Mon      X       X  \n"
              "Tue     .....X......\n"
              "Ann - Ward 1\n"
              "\n"
              "         9   10 a,b \n"
              "Mon                 \n"
              "Tue     .X...X...X..\n"
              "Zo\u00EB - Ops \"B\"\n"
              "\n"
              "         9   10 a,b \n"
              "Mon                 \n"
              "Tue     ............\n"
              " - \n"
              "\n");
}

// Code page 437 letters take one column as a byte does, so the columns stay
// in line; control bytes, a CR and an LF among them, are their glyphs and
// start no line.
TEST(ExportText, TitlesAndTextsAreConvertedAfterTheLayout) {
    TempDirectory dir;
    // Row titles and cells are three wide here, so the second column title, five letters long, has
    // to be cut to three.
    const DatabaseLayout layout = MakeLayout("P", {"R\x81"}, {"\x84", "\x84\x84\x84\x84\x84"}, 3, 3);
    WriteDatabase(layout, PageBytes(layout, {".x"}, "\x1b[2J", "D\r\nE"));
    Database database;
    std::string error;
    ASSERT_TRUE(OpenDatabase(layout.parameterFileName, database, error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(ExportPages(database, ExportFormat::Text, out, err), ExitSuccess);
    // Each of these letters is one byte in code page 437 but two in UTF-8. Converting before
    // centring and cutting would count bytes for columns and shift the X, or cut a letter in half.
    EXPECT_EQ(out.str(),
              "    \u00E4 \u00E4\u00E4\u00E4\n"
              "R\u00FC     X \n"
              "\u2190[2J - D\u266A\u25D9E\n"
              "\n");
    CloseDatabase(database);
}

// Tue/10 is marked on pages 1 and 2 and so counts 2. The margins add up the rows and the columns,
// and both ways give 6. The unwritten page is among the 3 pages though it adds no mark.
TEST_F(SmallDatabase, TotalsCountThePagesThatMarkEachCell) {
    EXPECT_EQ(Totals(false),
              "T.VRT: 3 pages\n"
              "      9 10 a,b total\n"
              "Mon   1  0   1     2\n"
              "Tue   1  2   1     4\n"
              "total 2  2   2     6\n");
    // The csv form drops the line with the file name and page count and starts with an empty
    // corner field, so that every line has five fields.
    EXPECT_EQ(Totals(true),
              ",9,10,\"a,b\",total\r\n"
              "Mon,1,0,1,2\r\n"
              "Tue,1,2,1,4\r\n"
              "total,2,2,2,6\r\n");
}

// The page file read as the editor counts and shows it: a part record counts
// as a page when at least half of it is there, with its missing bytes as 0;
// bytes other than the mark are no mark; control bytes show as glyphs.
TEST(ExportReading, PagesAreReadAsTheEditorShowsThem) {
    TempDirectory dir;
    const DatabaseLayout layout = MakeLayout("P", {"R"}, {"A", "B"});
    const std::string record = PageBytes(layout, {"xx"}, "\x1b[2J", "D");
    // An empty file still shows one page, and 27 bytes alone show as page 1 with the name there
    // and the department cut off. After a whole record, 29 more bytes make a second page but 28 do
    // not, being just under half. In the last case the marks are overwritten: 0x02 counts as a
    // mark and 0x07 does not.
    const struct {
        std::string pageBytes;
        std::string csv;
    } cases[] = {
        {"", "1,,,0,0\r\n"},
        {record.substr(0, 27), "1,\u2190[2J,,1,1\r\n"},
        {record + record.substr(0, 29), "1,\u2190[2J,D,1,1\r\n2,\u2190[2J,D,1,1\r\n"},
        {record + record.substr(0, 28), "1,\u2190[2J,D,1,1\r\n"},
        {std::string("\x07\x02") + record.substr(2), "1,\u2190[2J,D,0,1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pageBytes));
        // The page file is replaced for each case, so the database is opened after this write and
        // closed before the next one.
        WriteDatabase(layout, c.pageBytes);
        Database database;
        std::string error;
        ASSERT_TRUE(OpenDatabase(layout.parameterFileName, database, error)) << error;
        std::ostringstream out, err;
        EXPECT_EQ(ExportPages(database, ExportFormat::Csv, out, err), ExitSuccess);
        EXPECT_EQ(out.str(), "page,name,department,R/A,R/B\r\n" + c.csv);
        CloseDatabase(database);
    }
}

}  // namespace
}  // namespace vrt
