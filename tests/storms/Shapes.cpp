/*
 * Builds the test databases and random page files, and works out what the page file, the grid, the
 * information window and the find should then give. StormShapes supplies layouts, RandomPages
 * fills one with records, and ExpectedFile reads and edits those records inside one byte string.
 * RecordView splits a record into cells, name and department, for PutGrid to draw and FindOf to
 * search. Expected screens are Pictures whose unset cells Compare passes over, so a function sets
 * just the cells it has something to say about. Pages, rows and columns count from 1, byte offsets
 * from 0.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "info/InformationText.h"

namespace vrt::storm {

namespace {

// Titles as the setup stores them: a row title at most rowTitleWidth - 3
// long, a column title at most columnWidth - 1.
DatabaseLayout SetupLayout(int rows, int rowTitleWidth, int columns, int columnWidth) {
    DatabaseLayout layout;
    layout.parameterFileName = "T.VRT";
    layout.pageFileName = StormPageFile;
    layout.rowCount = rows;
    layout.rowTitleWidth = rowTitleWidth;
    layout.columnCount = columns;
    layout.columnWidth = columnWidth;
    for (int row = 1; row <= rows; ++row) {
        std::string title = std::string(1, static_cast<char>('A' + row - 1)) + std::to_string(row) + " row title";
        title.resize(static_cast<std::size_t>(rowTitleWidth - 3), '-');
        layout.rowTitles.push_back(title);
    }
    for (int column = 1; column <= columns; ++column) {
        const std::size_t room = static_cast<std::size_t>(columnWidth - 1);
        std::string title = "C" + std::to_string(column);
        // Keeps the end of a title too long for its room, since the ends differ between
        // neighbours: with columnWidth 2, column 12 becomes "2", not "C". With columnWidth 1 the
        // room is 0 and the title empty.
        if (title.size() > room) title = title.substr(title.size() - room);
        title.resize(room, '-');
        layout.columnTitles.push_back(title);
    }
    return layout;
}

// Titles far longer than their room, as only a hand-edited file has them.
DatabaseLayout HandEditedLayout() {
    DatabaseLayout layout = SetupLayout(5, 10, 12, 6);
    for (std::string& title : layout.rowTitles) title = title + std::string(150, '=') + "|";
    for (std::string& title : layout.columnTitles) title = "<" + title + std::string(12, '+') + ">";
    return layout;
}

// n is the record's number, so record 2 may hold "PERSON 2", which a find for "person 2" reaches.
// width picks the wording as well as the length, and the result is exactly width bytes.
std::string RandomField(std::mt19937& random, int width, int n) {
    std::string field;
    switch (random() % 3) {
    case 0: return std::string(static_cast<std::size_t>(width), '\0');
    case 1: field = (width == NameWidth ? "PERSON " : "DEPARTMENT ") + std::to_string(n); break;
    default:
        for (int i = 0; i < width; ++i) field += static_cast<char>(1 + random() % 255);
        break;
    }
    field.resize(static_cast<std::size_t>(width), ' ');
    return field;
}

std::string RandomRecord(std::mt19937& random, const DatabaseLayout& layout, int n) {
    std::string record;
    for (int cell = 0; cell < layout.rowCount * layout.columnCount; ++cell) {
        const unsigned roll = random() % 20;
        record += roll < 11 ? ' ' : roll < 17 ? '\x02' : roll < 19 ? '\0' : static_cast<char>(1 + random() % 255);
    }
    return record + RandomField(random, NameWidth, n) + RandomField(random, DepartmentWidth, n);
}

}  // namespace

std::vector<Shape> StormShapes() {
    return {
        {"OneByOne", SetupLayout(1, 4, 1, 1), 3, 0},          {"WidthOne", SetupLayout(17, 4, 100, 1), 4, 0},
        {"WideTitles", SetupLayout(9, 43, 7, 35), 3, 0},      {"WidthTwo", SetupLayout(17, 10, 100, 2), 3, 0},
        {"EmptyFile", SetupLayout(6, 8, 40, 3), 0, 0},        {"PartRecord", SetupLayout(3, 6, 20, 4), 2, -1},
        {"FullDevice", SetupLayout(4, 7, 30, 5), 0, 0, true}, {"HandEdited", HandEditedLayout(), 2, 10},
    };
}

long long RecordBytes(const DatabaseLayout& layout) {
    return static_cast<long long>(layout.rowCount) * layout.columnCount + NameWidth + DepartmentWidth;
}

std::string RandomPages(std::mt19937& random, const Shape& shape) {
    std::string bytes;
    for (int n = 1; n <= shape.wholeRecords; ++n) bytes += RandomRecord(random, shape.layout, n);
    const long long length = RecordBytes(shape.layout);
    // A random part has 1 to length - 1 bytes, so the file really ends inside a record.
    const long long part = shape.partBytes >= 0 ? shape.partBytes : 1 + static_cast<long long>(random() % (length - 1));
    return bytes + RandomRecord(random, shape.layout, shape.wholeRecords + 1).substr(0, static_cast<std::size_t>(part));
}

std::string ExpectedFile::Record(long long n) const {
    const std::size_t start = static_cast<std::size_t>((n - 1) * recordLength);
    // start is tested first because substr throws when it begins beyond the end. With recordLength
    // 100 and 250 bytes, record 3 is 50 stored bytes and 50 zeros, record 4 is 100 zeros.
    std::string record = start < bytes.size() ? bytes.substr(start, static_cast<std::size_t>(recordLength)) : "";
    record.resize(static_cast<std::size_t>(recordLength), '\0');
    return record;
}

void ExpectedFile::Put(long long n, const std::string& record) {
    const std::size_t start = static_cast<std::size_t>((n - 1) * recordLength);
    // replace cannot start beyond the end, so the file grows first. A record written past the end
    // leaves zeros in the gap before it.
    if (bytes.size() < start + record.size()) bytes.resize(start + record.size(), '\0');
    bytes.replace(start, record.size(), record);
}

void ExpectedFile::Insert(long long n, const std::string& record) {
    // n has to lie from 1 to pages + 1, or record finds no place. The count is the rounded one:
    // with recordLength 100, 230 bytes are 2 pages and the last 30 bytes drop out, while 270 are 3
    // and the third is filled up with zeros.
    const long long pages = PageCount();
    std::string next;
    // The new content is built apart because Record still reads the old bytes. With 2 pages and n
    // = 2 it joins old record 1, record and old record 2.
    for (long long k = 1; k <= pages + 1; ++k) next += k < n ? Record(k) : k == n ? record : Record(k - 1);
    bytes = next;
}

void ExpectedFile::Delete(long long n) {
    const auto start = static_cast<std::size_t>((n - 1) * recordLength);
    if (start >= bytes.size()) return;
    // With recordLength 100 and 250 bytes, deleting record 2 leaves 150, the part record moving up
    // unchanged; deleting record 3 finds 50 bytes and leaves 200.
    const std::size_t end = std::min(bytes.size(), start + static_cast<std::size_t>(recordLength));
    bytes.erase(start, end - start == static_cast<std::size_t>(recordLength) ? end - start : bytes.size() - start);
}

// Undoes Delete when handed the bytes it took out. The start may be the end of the file, which
// appends, but not beyond it, where insert throws.
void ExpectedFile::Restore(long long n, const std::string& record) {
    bytes.insert(static_cast<std::size_t>((n - 1) * recordLength), record);
}

long long ExpectedFile::PageCount() const {
    const double records = static_cast<double>(bytes.size()) / static_cast<double>(recordLength);
    // nearbyint follows the rounding mode in force, by default half to even: 2.5 records count as
    // 2 pages, 3.5 as 4. An empty file counts as one page, which Record reads as zeros.
    return std::max(1LL, static_cast<long long>(std::nearbyint(records)));
}

std::size_t CellOffset(const DatabaseLayout& layout, int row, int column) {
    return static_cast<std::size_t>((row - 1) * layout.columnCount + (column - 1));
}
std::size_t NameOffset(const DatabaseLayout& layout) {
    return static_cast<std::size_t>(layout.rowCount * layout.columnCount);
}
std::size_t DepartmentOffset(const DatabaseLayout& layout) { return NameOffset(layout) + NameWidth; }

// Unsigned, so codes from 128 up do not turn negative. The view holds references: layout and
// record must outlive it.
unsigned char RecordView::CellAt(int row, int column) const {
    return static_cast<unsigned char>(bytes[CellOffset(layout, row, column)]);
}
std::string RecordView::Name() const { return bytes.substr(NameOffset(layout), NameWidth); }
std::string RecordView::Department() const { return bytes.substr(DepartmentOffset(layout), DepartmentWidth); }

int ColumnsPerScreenOf(const DatabaseLayout& layout) {
    // On an 80-column screen, titles 10 wide and columns 6 wide leave 70 / 6 = 11 columns. The
    // lower bound also keeps ColumnScreenOf and BlockStartOf from dividing by 0.
    return std::max(1, (ScreenColumns - layout.rowTitleWidth) / layout.columnWidth);
}

ShownColumns ColumnScreenOf(const DatabaseLayout& layout, int column) {
    const int perScreen = ColumnsPerScreenOf(layout);
    ShownColumns shown;
    // With 11 columns to a screen and 12 in the layout, column 12 gives number 11 / 11 + 1 = 2,
    // first 12, and last 22 cut to 12.
    shown.number = (column - 1) / perScreen + 1;
    shown.first = (shown.number - 1) * perScreen + 1;
    shown.last = std::min(shown.first + perScreen - 1, layout.columnCount);
    return shown;
}

int BlockStartOf(const DatabaseLayout& layout, int column) {
    return layout.rowTitleWidth + (column - 1) % ColumnsPerScreenOf(layout) * layout.columnWidth;
}

int MarkColumnOf(const DatabaseLayout& layout, int column) {
    const int start = BlockStartOf(layout, column);
    // Width 6 from column 22 gives 22 + 3 - 1 = 24. Width 3 from 8 gives 8.5 and so 8, but from 11
    // gives 11.5 and so 12. Width 1 from 5 gives 4.5 and so 4, which the lower bound brings back
    // to 5.
    return std::max(start, static_cast<int>(std::nearbyint(start + layout.columnWidth / 2.0 - 1)));
}

int GridEndOf(const DatabaseLayout& layout, const ShownColumns& shown) {
    return layout.rowTitleWidth + (shown.last - shown.first + 1) * layout.columnWidth;
}

StarCells StarsOf(const DatabaseLayout& layout, const ShownColumns& shown, const GridCursor& cursor) {
    const int mark = MarkColumnOf(layout, cursor.column);
    const int row = cursor.row + 1;
    // One column wide, every neighbour is a mark: above the column and right of the grid instead.
    if (layout.columnWidth == 1) return {{1, row}, {mark, GridEndOf(layout, shown)}};
    // The stars stand left and right of the mark. In width 2 the mark is the block's first column,
    // so the left star falls just outside the block.
    return {{row, row}, {mark - 1, mark + 1}};
}

// Sets the cells instead of leaving them unset, so that Compare insists on blanks here.
void PutUntouched(Picture& picture, int first, int last) {
    for (int row = first; row <= last; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) picture.At(row, column) = Untouched;
    }
}

GridBlock BlockOfCorners(const GridCursor& one, const GridCursor& other) {
    return {std::min(one.row, other.row), std::max(one.row, other.row), std::min(one.column, other.column),
            std::max(one.column, other.column)};
}

void PutGrid(Picture& picture, const DatabaseLayout& layout, const ShownColumns& shown, const std::string& record,
             const GridCursor* cursor, const GridBlock* block) {
    const RecordView view{layout, record};
    const int width = layout.columnWidth;
    const int end = GridEndOf(layout, shown);
    // Later steps overwrite earlier ones, so their order counts: blanks, titles, dots, marks, name
    // line, the block's colour and last the stars. The rows are one of column titles, rowCount of
    // the grid and two for the name line and its labels.
    PutUntouched(picture, 1, layout.rowCount + 3);
    for (int column = shown.first; column <= shown.last; ++column) {
        const std::string title =
            layout.columnTitles[static_cast<std::size_t>(column - 1)].substr(0, static_cast<std::size_t>(width));
        const int length = static_cast<int>(title.size());
        picture.Put(1, BlockStartOf(layout, column) + (width - length) / 2, title, 0x0B);
    }
    for (int row = 1; row <= layout.rowCount; ++row) {
        const int screenRow = row + 1;
        const std::string& title = layout.rowTitles[static_cast<std::size_t>(row - 1)];
        picture.Put(screenRow, 1, title.substr(0, static_cast<std::size_t>(layout.rowTitleWidth - 1)), 0x0F);
        if (row % 2 == 0) {
            // end is the first column past the grid, so the dots stop one short of its last
            // column.
            for (int column = layout.rowTitleWidth; column <= end - 2; ++column) {
                picture.At(screenRow, column) = Cell{'.', 0x07};
            }
        }
        for (int column = shown.first; column <= shown.last; ++column) {
            const bool marked = view.CellAt(row, column) == 2;
            // Untouched is written as well, so an unmarked cell opens a gap in the dots of an even
            // row. A byte other than 2 counts as unmarked.
            picture.At(screenRow, MarkColumnOf(layout, column)) = marked ? Cell{2, 0x0E} : Untouched;
        }
    }
    // A zero byte, as a record never written holds, shows as a blank.
    auto shownText = [](std::string text) {
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    };
    const int nameRow = layout.rowCount + 2;
    picture.Put(nameRow, 1, shownText(view.Name()), 0x1F);
    picture.Put(nameRow, NameWidth + 3, shownText(view.Department()), 0x1F);
    picture.Put(nameRow + 1, 2, "LAST, FIRST NAME", 0x0F);
    picture.Put(nameRow + 1, NameWidth + 4, "DEPARTMENT", 0x0F);
    if (block != nullptr) {
        for (int row = block->firstRow; row <= block->lastRow; ++row) {
            for (int column = std::max(block->firstColumn, shown.first);
                 column <= std::min(block->lastColumn, shown.last); ++column) {
                for (int at = BlockStartOf(layout, column); at < BlockStartOf(layout, column) + width; ++at) {
                    std::optional<Cell>& cell = picture.At(row + 1, at);
                    // Keeps the character drawn so far and changes its colour, which is why the
                    // block comes after the dots and marks.
                    cell = Cell{cell ? cell->code : std::uint8_t{' '}, 0x70};
                }
            }
        }
    }
    if (cursor != nullptr) {
        const StarCells stars = StarsOf(layout, shown, *cursor);
        for (int i = 0; i < 2; ++i) picture.At(stars.row[i], stars.column[i]) = Cell{'*', 0x0A};
    }
}

namespace {
constexpr int WindowTop = 3;
constexpr int WindowLeft = 10;
constexpr int WindowLines = 10;
constexpr int HintRow = WindowTop + WindowLines;
constexpr int ShadowRow = HintRow + 1;
constexpr int BodyRight = WindowLeft + InformationLineWidth - 1;
constexpr int ShadowRight = BodyRight + 2;
}  // namespace

// Takes the whole rectangle, including the cells at the top right and bottom left corners that the
// shadow skips and InformationOver leaves as they were.
bool UnderInformation(int row, int column) {
    return row >= WindowTop && row <= ShadowRow && column >= WindowLeft && column <= ShadowRight;
}

Picture InformationOver(const Screen& under, int topLine) {
    Picture picture;
    picture.Copy(under, 1, ScreenRows);
    // topLine counts from 1, and topLine + 9 must still be a line of InformationText, as the index
    // is not checked here.
    for (int n = 0; n < WindowLines; ++n) {
        picture.Put(WindowTop + n, WindowLeft, std::string(InformationText[static_cast<std::size_t>(topLine - 1 + n)]),
                    0x70);
    }
    picture.Put(HintRow, WindowLeft, std::string(InformationHint), 0x7E);
    auto shadow = [&](int row, int column) { picture.At(row, column) = Cell{CellAt(under, row, column).code, 0x07}; };
    // The shadow is two columns wide at the right and one row high below, set off one row down and
    // two columns in.
    for (int row = WindowTop + 1; row <= ShadowRow; ++row) {
        shadow(row, BodyRight + 1);
        shadow(row, BodyRight + 2);
    }
    for (int column = WindowLeft + 2; column <= BodyRight; ++column) shadow(ShadowRow, column);
    return picture;
}

std::string IndicatorText(long long page, long long pages, int columnScreen) {
    return "Record " + std::to_string(page) + " of " + std::to_string(pages) + "   page " +
           std::to_string(columnScreen) + " ";
}

std::string CompareIndicator(const Screen& screen, long long page, long long pages, int columnScreen) {
    Picture picture;
    picture.Put(24, 1, IndicatorText(page, pages, columnScreen), 0x1F);
    return Compare(screen, picture);
}

std::string CompareRestored(const Screen& screen, const Screen& before) {
    Picture picture;
    // Row 24 stays unset and so passes whatever it shows.
    picture.Copy(before, 1, 23);
    picture.Copy(before, ScreenRows, ScreenRows);
    return Compare(screen, picture);
}

std::string FailureLine(const std::string& fileName, int error) {
    std::string line = "Could not write " + fileName + ": " + std::strerror(error);
    line.resize(ScreenColumns, ' ');
    return line;
}

namespace {

// Letters of code page 437 that have their capital in it too: the capital's
// code and the small letter's.
constexpr std::pair<unsigned char, unsigned char> CapitalsAndSmall[] = {
    {0x80, 0x87},  // C cedilla
    {0x9A, 0x81},  // U diaeresis
    {0x90, 0x82},  // E acute
    {0x8E, 0x84},  // A diaeresis
    {0x8F, 0x86},  // A ring
    {0x92, 0x91},  // AE
    {0x99, 0x94},  // O diaeresis
    {0xA5, 0xA4},  // N tilde
    {0xE4, 0xE5},  // sigma
    {0xE8, 0xED},  // phi
};

std::string SmallLetters(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // The name line shows zero bytes as blanks, so a find has to match them as blanks too.
        if (c == '\0') c = ' ';
        // No small letter in the table is also a capital in it, so a byte changed by one pair is
        // left alone by the later ones.
        for (const auto& [capital, small] : CapitalsAndSmall) {
            if (static_cast<unsigned char>(c) == capital) c = static_cast<char>(small);
        }
    }
    return text;
}

std::string WithoutBlanksAround(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// before, text and after on row 25, the text cut with "..." to fit.
std::string MessageNaming(const std::string& before, const std::string& text, const std::string& after) {
    // before and after must leave at least 3 columns, or the lengths wrap round. On an 80-column
    // screen the message for a missing text has 29 + 1 characters of its own, so a text of 52
    // shows as its first 47 and "...".
    const std::size_t room = ScreenColumns - before.size() - after.size();
    std::string line = before + (text.size() <= room ? text : text.substr(0, room - 3) + "...") + after;
    line.resize(ScreenColumns, ' ');
    return line;
}

}  // namespace

FindOutcome FindOf(const ExpectedFile& file, const DatabaseLayout& layout, long long current,
                   const std::string& typed, std::string& lastFind) {
    std::string text = WithoutBlanksAround(typed);
    // With nothing remembered either, the outcome is page 0 without a message, unlike a find that
    // fails.
    if (text.empty()) text = lastFind;
    if (text.empty()) return {};
    // Stored before the search, so a find that fails can be repeated too.
    lastFind = text;
    const long long pages = file.PageCount();
    const bool digits = text.find_first_not_of("0123456789") == std::string::npos;
    // The length is tested first: 18 digits fit a long long, so stoll cannot throw. Longer
    // numbers, 0 and numbers past the last page go on to the text search.
    if (digits && text.size() <= 18 && std::stoll(text) >= 1 && std::stoll(text) <= pages) return {std::stoll(text), ""};
    const std::string wanted = SmallLetters(text);
    for (long long step = 1; step <= pages; ++step) {
        // From page 3 of 5 the steps give 4, 5, 1, 2 and at last 3 itself, so a text on the
        // current page alone is still found.
        const long long n = (current - 1 + step) % pages + 1;
        const std::string record = file.Record(n);
        const RecordView view{layout, record};
        // Both sides go through SmallLetters. The two fields are searched apart, so a text running
        // from the name into the department does not match.
        if (SmallLetters(view.Name()).find(wanted) != std::string::npos ||
            SmallLetters(view.Department()).find(wanted) != std::string::npos) {
            return {n, ""};
        }
    }
    if (digits) {
        return {0, MessageNaming("There is no page ", text,
                                 " (1 to " + std::to_string(pages) + "), and no name or department holds it")};
    }
    return {0, MessageNaming("No name or department holds \"", text, "\"")};
}

}  // namespace vrt::storm
