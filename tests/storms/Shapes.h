#pragma once
// The databases the storms run on, pages of random content for them, and
// the grid as the page editor and the table viewer must show it, worked out
// here from the rules of the screen rather than by the drawing code.

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Storm.h"
#include "storage/DatabaseLayout.h"

namespace vrt::storm {

constexpr const char* StormPageFile = "T.@#@";

// What the storms' caller leaves on the screen: blanks cleared in black, as
// the main loop leaves it before each screen.
constexpr Cell Untouched{32, 0x00};

struct Shape {
    const char* name;
    DatabaseLayout layout;
    // How many whole records the page file starts with, and how many bytes
    // of a further part record (-1: a random number of them).
    int wholeRecords = 0;
    int partBytes = 0;
    // The page file is empty and lies on a full disk: every write fails.
    bool fullDevice = false;
};

// The shapes: 1 x 1 of width 1; 17 x 100 of width 1 beside row titles 4
// wide; row titles 43 wide beside columns 35 wide; 17 x 100 of width 2; an
// empty page file; a page file ending in a part record; a page file that
// cannot be written; titles from a hand-edited file, longer than their room.
std::vector<Shape> StormShapes();
inline void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

long long RecordBytes(const DatabaseLayout& layout);
// Random pages: marks, blanks, zero bytes and other bytes in the cells;
// names never written, typed or of random bytes.
std::string RandomPages(std::mt19937& random, const Shape& shape);

// The page file as it should be: its records read as the program reads
// them (bytes past the end are 0) and written as it writes them.
struct ExpectedFile {
    std::string bytes;
    long long recordLength = 0;

    std::string Record(long long n) const;
    void Put(long long n, const std::string& record);
    // PageCount() + 1 whole records: those before n, record, then the rest
    // (zeros where the file ends first).
    void Insert(long long n, const std::string& record);
    // Takes record n out; a part record is cut off, a record beyond the end
    // changes nothing.
    void Delete(long long n);
    // Puts a record taken out back as record n, the bytes before and after
    // it as they are.
    void Restore(long long n, const std::string& record);
    // The number of pages the editor and the viewer count: the length in
    // records rounded half to even, at least 1.
    long long PageCount() const;
};

// A record's bytes: a cell, the name, the department.
struct RecordView {
    const DatabaseLayout& layout;
    const std::string& bytes;
    unsigned char CellAt(int row, int column) const;
    std::string Name() const;
    std::string Department() const;
};
std::size_t CellOffset(const DatabaseLayout& layout, int row, int column);
std::size_t NameOffset(const DatabaseLayout& layout);
std::size_t DepartmentOffset(const DatabaseLayout& layout);

// The columns of one column screen.
struct ShownColumns {
    int number = 1;
    int first = 1;
    int last = 1;
};
int ColumnsPerScreenOf(const DatabaseLayout& layout);
ShownColumns ColumnScreenOf(const DatabaseLayout& layout, int column);
int BlockStartOf(const DatabaseLayout& layout, int column);
// The middle of the block, an exact half to the even column, never left of it.
int MarkColumnOf(const DatabaseLayout& layout, int column);
// The first screen column right of the blocks shown.
int GridEndOf(const DatabaseLayout& layout, const ShownColumns& shown);

// The editor's cursor, for its two stars; none in the viewer.
struct GridCursor {
    int row = 1;
    int column = 1;
};
struct StarCells {
    int row[2];
    int column[2];
};
StarCells StarsOf(const DatabaseLayout& layout, const ShownColumns& shown, const GridCursor& cursor);

// The editor's block of cells: grid rows and columns from first to last.
struct GridBlock {
    int firstRow = 1;
    int lastRow = 1;
    int firstColumn = 1;
    int lastColumn = 1;
};
GridBlock BlockOfCorners(const GridCursor& one, const GridCursor& other);

// Rows 1 to rowCount + 3 as they show the record: the titles of the columns
// shown, every grid row with its title, guide dots and marks, the name line
// and its labels; when there is a block, every screen column of its cells
// shown in black on grey, with what the grid shows there; with the cursor's
// stars when there is a cursor.
void PutGrid(Picture& picture, const DatabaseLayout& layout, const ShownColumns& shown, const std::string& record,
             const GridCursor* cursor, const GridBlock* block = nullptr);
// Rows first to last as the caller left them.
void PutUntouched(Picture& picture, int first, int last);

// The screen with the information window open over under, showing ten lines
// of the text from topLine on: the body in black on grey, the keys below it
// in yellow, the shadow of the cells under it in grey on black.
Picture InformationOver(const Screen& under, int topLine);
// The cells the window covers, its shadow included.
bool UnderInformation(int row, int column);

// The cursor symbol of the name line: a face in light red on blue.
constexpr Cell NameCursorSymbol{2, 0x1C};
// "Record N of M  page S" as row 24 starts in the editor and the viewer.
std::string IndicatorText(long long page, long long pages, int columnScreen);
// What is wrong with the indicator at the start of row 24; "" when nothing is.
std::string CompareIndicator(const Screen& screen, long long page, long long pages, int columnScreen);
// What of rows 1 to 23 and 25 differs from before, as the information window
// must leave them on closing; "" when nothing does.
std::string CompareRestored(const Screen& screen, const Screen& before);

// Row 25 after a failed write of fileName.
std::string FailureLine(const std::string& fileName, int error);

// ---- the find ------------------------------------------------------------

// The find's question at the start of row 24, and the most it takes typed.
constexpr const char* FindQuestionText = "Find page, number or text: ";
constexpr std::size_t LongestFindTyped = 52;

// What a find leads to: the page, or 0; and when it looked for a text that
// no page holds, row 25's message.
struct FindOutcome {
    long long page = 0;
    std::string notFound;
};
// The find of the line typed, from page current of the file's pages: blanks
// around it dropped, an empty line looking for lastFind again; digits of a
// page from 1 to the last are that page; any other text is looked for in the
// names and departments as they show, from the page after current round to
// current, capitals of code page 437 as their small letters. lastFind
// becomes what was looked for.
FindOutcome FindOf(const ExpectedFile& file, const DatabaseLayout& layout, long long current,
                   const std::string& typed, std::string& lastFind);

}  // namespace vrt::storm
