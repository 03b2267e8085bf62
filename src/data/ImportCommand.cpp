#include "data/ImportCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/CsvForm.h"
#include "data/CsvReader.h"
#include "data/DataSource.h"
#include "data/DataText.h"
#include "storage/EditLock.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/PageFile.h"
#include "storage/PageRecord.h"

namespace vrt {

namespace {

// The new page file is written in parts of about this size.
constexpr std::size_t OutputPart = 1 << 20;
constexpr std::size_t CopyBlock = 1 << 20;
constexpr long long ShownRefusals = 20;

// The refusals of one import; the first ShownRefusals are printed as they
// are found.
struct Refusals {
    std::ostream& err;
    std::string source;  // the CSV file as the messages name it
    long long count = 0;
};

void Refuse(Refusals& refusals, long long line, std::size_t column, const std::string& reason) {
    if (++refusals.count > ShownRefusals) return;
    refusals.err << "vrt-data: " << refusals.source << ": line " << line << ", column " << column << ": " << reason
                 << "\n";
}

std::string Quoted(std::string_view text) { return "\"" + Printable(text) + "\""; }

// The new page file: the old pages when appending, then the imported ones.
struct PageWriter {
    ReplacementFile file;
    std::string part;  // pages not yet written
    long long pages = 0;
};

void AddPage(PageWriter& writer, std::string_view record) {
    writer.part += record;
    ++writer.pages;
    if (writer.part.size() >= OutputPart) {
        AppendToReplacement(writer.file, writer.part);
        writer.part.clear();
    }
}

// A page number: a whole number of 1 or more, blanks around it dropped.
bool PageNumber(std::string_view text, long long& number) {
    text = TrimBlanks(text);
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end == text.data() + text.size() && number >= 1;
}

std::string PageNumberProblem(std::string_view text) {
    text = TrimBlanks(text);
    return text.empty() ? "the page number is missing" : "page " + Quoted(text) + " is not a whole number of 1 or more";
}

// A name or department as its field stores it; false, with why, when it
// cannot be stored.
bool FieldBytes(std::string_view text, int width, const char* what, std::string& bytes, std::string& problem) {
    const Cp437Conversion converted = Cp437FromUtf8(TrimBlanks(text));
    if (!converted.problem.empty()) {
        problem = std::string(what) + ": " + converted.problem;
        return false;
    }
    const auto length = static_cast<long long>(converted.bytes.size());
    if (length > width) {
        problem = std::string(what) + " has " + Counted(length, "character") + "; at most " + std::to_string(width);
        return false;
    }
    bytes = FitField(converted.bytes, width);
    return true;
}

enum class Role { Ignored, Page, Name, Department, Cell };

// What a column of the csv form holds: for a cell, its byte in the record.
struct Column {
    Role role = Role::Ignored;
    std::size_t cell = 0;
};

// Row or column titles, each with the rows or columns (from 0) that have it.
using TitleIndex = std::map<std::string, std::vector<int>, std::less<>>;

// One page of the long form, gathered from the lines of its number.
struct LongPage {
    std::string record;
    std::string name;  // as its first line gives them, blanks around them dropped
    std::string department;
    long long line = 0;  // its first line
};

// A refusal of a field, held until the end of its line: a line with the
// wrong number of fields is refused for that alone.
struct HeldRefusal {
    std::size_t column = 0;  // from 1
    std::string reason;
};

struct Import {
    const DatabaseLayout& layout;
    Refusals& refusals;
    PageWriter& writer;
    std::size_t nameOffset = 0;
    std::size_t departmentOffset = 0;
    std::string blankRecord{};  // every cell without a mark, name and department blank
    bool headerRead = false;
    bool longForm = false;
    std::size_t headerFields = 0;
    long long dataLines = 0;
    std::vector<std::string> fields{};  // the header's, then the long form's, until the line ends
    std::vector<HeldRefusal> held{};
    std::string bytes{};
    std::string problem{};
    // The csv form, whose lines are taken in field by field.
    std::vector<Column> columns{};
    std::string record{};
    // The long form.
    TitleIndex rowTitles{};
    TitleIndex columnTitles{};
    std::map<long long, std::size_t> pageIndex{};  // page number to its place in pages
    std::vector<LongPage> pages{};
};

void Hold(Import& import, std::size_t column, std::string reason) {
    import.held.push_back(HeldRefusal{column + 1, std::move(reason)});
}

std::string BlankRecord(const DatabaseLayout& layout) {
    PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
    for (std::string& cells : page.rowCells) cells.assign(cells.size(), static_cast<char>(EmptyCell));
    page.name.clear();
    page.department.clear();
    return EncodeRecord(page);
}

// The headings must match in number, order and letter case; only blanks around them are dropped.
// The number is compared first, which keeps the loop within the header's fields. Any other header
// is taken for the csv form.
bool IsLongHeader(const std::vector<std::string>& header, std::size_t fields) {
    static constexpr const char* Headers[] = {PageHeader, NameHeader, DepartmentHeader, RowHeader, ColumnHeader};
    if (fields != std::size(Headers)) return false;
    for (std::size_t column = 0; column < std::size(Headers); ++column) {
        if (TrimBlanks(header[column]) != Headers[column]) return false;
    }
    return true;
}

// The csv form's columns by their headings; the k-th column of a heading
// that several cells share is the k-th of those cells.
void ReadCsvHeader(Import& import, long long line) {
    std::map<std::string, std::vector<std::size_t>, std::less<>> cells;
    const std::vector<std::string> headings = CellHeaders(import.layout);
    for (std::size_t cell = 0; cell < headings.size(); ++cell) cells[headings[cell]].push_back(cell);
    const std::map<std::string_view, Role> textRoles{
        {PageHeader, Role::Page}, {NameHeader, Role::Name}, {DepartmentHeader, Role::Department}};
    std::map<std::string_view, std::size_t> seen;
    import.columns.assign(import.headerFields, Column{});
    for (std::size_t column = 0; column < import.headerFields; ++column) {
        const std::string_view heading = TrimBlanks(import.fields[column]);
        const std::size_t earlier = seen[heading]++;
        std::size_t allowed = 1;
        Column found;
        const std::vector<std::size_t>* shared = nullptr;  // the cells of this heading
        if (const auto text = textRoles.find(heading); text != textRoles.end()) {
            found.role = text->second;
        } else if (const auto cell = cells.find(heading); cell != cells.end()) {
            shared = &cell->second;
            allowed = shared->size();
            found.role = Role::Cell;
        } else {
            Refuse(import.refusals, line, column + 1, "unknown heading " + Quoted(heading));
            continue;
        }
        if (earlier >= allowed) {
            Refuse(import.refusals, line, column + 1,
                   "heading " + Quoted(heading) + " is given more often than the layout has it (" +
                       Counted(static_cast<long long>(allowed), "time") + ")");
            continue;
        }
        if (shared != nullptr) found.cell = (*shared)[earlier];
        import.columns[column] = found;
    }
}

void ReadHeader(Import& import, const CsvPlace& end) {
    import.headerRead = true;
    import.headerFields = end.column;
    import.longForm = IsLongHeader(import.fields, end.column);
    if (!import.longForm) ReadCsvHeader(import, end.line);
    import.fields.resize(import.longForm ? import.headerFields : 0);
}

// A field of the csv form other than a cell's 0 or 1: the page, name or
// department, a cell's value with blanks around it, or a refusal. Kept out
// of line, so that the cells' short way stays short.
[[gnu::noinline]] void ReadCsvText(Import& import, std::string_view value, std::size_t column) {
    const Column& heading = import.columns[column];
    long long number = 0;
    switch (heading.role) {
        case Role::Cell: {
            const std::string_view mark = TrimBlanks(value);
            if (mark == "1") {
                import.record[heading.cell] = static_cast<char>(MarkedCell);
            } else if (mark != "0") {
                Hold(import, column, "value " + Quoted(mark) + " is not 0 or 1");
            }
            break;
        }
        case Role::Page:
            if (!TrimBlanks(value).empty() && !PageNumber(value, number)) Hold(import, column, PageNumberProblem(value));
            break;
        case Role::Name:
        case Role::Department: {
            const bool isName = heading.role == Role::Name;
            const int width = isName ? NameWidth : DepartmentWidth;
            if (FieldBytes(value, width, isName ? NameHeader : DepartmentHeader, import.bytes, import.problem)) {
                import.record.replace(isName ? import.nameOffset : import.departmentOffset, import.bytes.size(),
                                      import.bytes);
            } else {
                Hold(import, column, import.problem);
            }
            break;
        }
        case Role::Ignored:
            break;
    }
}

// A field of the csv form, into the record of its line's page. Nearly all
// fields are a cell's 0 or 1, which take the short way.
void ReadCsvField(Import& import, std::string_view value, std::size_t column) {
    if (column >= import.columns.size()) return;
    const Column& heading = import.columns[column];
    if (heading.role == Role::Cell && value.size() == 1 && (value[0] == '0' || value[0] == '1')) {
        // Set without a branch on the digit, as marks fall at random.
        const int marked = value[0] - '0';
        import.record[heading.cell] = static_cast<char>(EmptyCell - marked * (EmptyCell - MarkedCell));
        return;
    }
    ReadCsvText(import, value, column);
}

// The row or column (from 0) that a title names; -1, with why, when it names
// none or several.
int Titled(const TitleIndex& titles, std::string_view title, const char* what, std::string& problem) {
    title = TrimBlanks(title);
    const auto found = titles.find(title);
    if (found == titles.end()) {
        problem = std::string(what) + " " + Quoted(title) + " is not a " + what + " title of the layout";
        return -1;
    }
    if (found->second.size() > 1) {
        problem = std::string(what) + " " + Quoted(title) + " is ambiguous: " +
                  Counted(static_cast<long long>(found->second.size()), what) + " have that title";
        return -1;
    }
    return found->second.front();
}

// The name or department of a long-form line: stored with the first line
// of its page, and the same on every later one.
void ReadLongText(Import& import, std::size_t column, LongPage* page, bool first) {
    const bool isName = column == 1;
    const char* what = isName ? NameHeader : DepartmentHeader;
    const std::string_view text = TrimBlanks(import.fields[column]);
    if (page != nullptr && !first) {
        const std::string& earlier = isName ? page->name : page->department;
        if (text != earlier) {
            Hold(import, column,
                 std::string(what) + " " + Quoted(text) + " differs from " + Quoted(earlier) + " on line " +
                     std::to_string(page->line) + ", of the same page");
        }
        return;
    }
    if (!FieldBytes(text, isName ? NameWidth : DepartmentWidth, what, import.bytes, import.problem)) {
        Hold(import, column, import.problem);
    } else if (page != nullptr) {
        page->record.replace(isName ? import.nameOffset : import.departmentOffset, import.bytes.size(), import.bytes);
    }
}

// A line of the long form: a mark on the page of its number.
void ReadLongLine(Import& import, long long line) {
    const std::vector<std::string>& fields = import.fields;
    long long number = 0;
    LongPage* page = nullptr;
    bool first = false;
    if (PageNumber(fields[0], number)) {
        const auto [at, added] = import.pageIndex.try_emplace(number, import.pages.size());
        if (added) {
            import.pages.push_back(LongPage{import.blankRecord, std::string(TrimBlanks(fields[1])),
                                            std::string(TrimBlanks(fields[2])), line});
        }
        page = &import.pages[at->second];
        first = added;
    } else {
        Hold(import, 0, PageNumberProblem(fields[0]));
    }
    ReadLongText(import, 1, page, first);
    ReadLongText(import, 2, page, first);
    const int row = Titled(import.rowTitles, fields[3], RowHeader, import.problem);
    if (row < 0) Hold(import, 3, import.problem);
    const int column = Titled(import.columnTitles, fields[4], ColumnHeader, import.problem);
    if (column < 0) Hold(import, 4, import.problem);
    if (page != nullptr && row >= 0 && column >= 0) {
        page->record[static_cast<std::size_t>(row * import.layout.columnCount + column)] = static_cast<char>(MarkedCell);
    }
}

// A field of the header or of a long-form line, kept until the line ends.
// The header may have any number of fields; a long-form line's beyond the
// fifth are refused at its end.
[[gnu::noinline]] void KeepField(Import& import, std::string_view value, std::size_t column) {
    // Once the header is read the number of places is fixed, so an overlong line takes no more
    // memory. A short line leaves the text of an earlier one in the later places; EndLine does not
    // read them, because it compares the number of fields first.
    if (column >= import.fields.size()) {
        if (import.headerRead) return;
        import.fields.resize(column + 1);
    }
    import.fields[column].assign(value);
}

void ReadField(Import& import, std::string_view value, const CsvPlace& place) {
    if (import.headerRead && !import.longForm) {
        ReadCsvField(import, value, place.column);
    } else {
        KeepField(import, value, place.column);
    }
}

// The end of a line: a page of the csv form is added, unless something has
// been refused by now.
void EndLine(Import& import, const CsvPlace& end) {
    if (!import.headerRead) {
        ReadHeader(import, end);
        return;
    }
    ++import.dataLines;
    if (end.column != import.headerFields) {
        Refuse(import.refusals, end.line, std::min(end.column, import.headerFields) + 1,
               Counted(static_cast<long long>(end.column), "field") + " where the header line has " +
                   std::to_string(import.headerFields));
    } else {
        if (import.longForm) ReadLongLine(import, end.line);
        for (const HeldRefusal& refusal : import.held) Refuse(import.refusals, end.line, refusal.column, refusal.reason);
        if (!import.longForm && import.refusals.count == 0) AddPage(import.writer, import.record);
    }
    import.held.clear();
    import.record = import.blankRecord;
}

// Reads and checks every page of the CSV file, adding them to the writer
// while nothing has been refused. False when something was.
bool ReadPages(const DatabaseLayout& layout, int input, Refusals& refusals, PageWriter& writer) {
    Import import{layout, refusals, writer};
    const auto cellCount = static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount);
    import.nameOffset = cellCount;
    import.departmentOffset = cellCount + NameWidth;
    import.blankRecord = BlankRecord(layout);
    import.record = import.blankRecord;
    for (int row = 0; row < layout.rowCount; ++row) import.rowTitles[RowTitle(layout, row)].push_back(row);
    for (int column = 0; column < layout.columnCount; ++column) {
        import.columnTitles[ColumnTitle(layout, column)].push_back(column);
    }

    const CsvHandlers handlers{
        &import,
        [](void* context, std::string_view value, const CsvPlace& place) {
            ReadField(*static_cast<Import*>(context), value, place);
        },
        [](void* context, const CsvPlace& end) { EndLine(*static_cast<Import*>(context), end); },
    };
    const CsvEnd end = ReadCsv(input, handlers);
    if (end.readError != 0) {
        refusals.err << "vrt-data: " << refusals.source << ": " << std::strerror(end.readError) << "\n";
        return false;
    }
    if (!end.malformed.empty()) Refuse(refusals, end.place.line, end.place.column, end.malformed);
    if (import.dataLines == 0 && end.malformed.empty()) {
        ++refusals.count;
        refusals.err << "vrt-data: " << refusals.source << ": holds no pages\n";
    }
    if (refusals.count > ShownRefusals) {
        refusals.err << "vrt-data: " << refusals.source << ": " << Counted(refusals.count - ShownRefusals, "more refusal")
                     << " not shown\n";
    }
    if (refusals.count > 0) return false;
    for (const LongPage& page : import.pages) AddPage(writer, page.record);
    return true;
}

// Copies the old file's bytes to the start of the new one.
void CopyOldPages(int fd, PageWriter& writer) {
    std::string block;
    for (long long offset = 0; writer.file.result;) {
        block.resize(CopyBlock);
        std::size_t got = 0;
        if (const FileResult read = ReadAllAt(fd, block, offset, got); !read) writer.file.result = read;
        if (!writer.file.result || got == 0) break;
        block.resize(got);
        AppendToReplacement(writer.file, block);
        offset += static_cast<long long>(got);
    }
}

// Takes the editor's lock on the page file, held while it stays open, and
// begins the new page file: with the old one's permissions and, when
// appending, its pages. False, with why on err, when the import cannot go on.
bool BeginPageFile(const DatabaseLayout& layout, bool replace, PageFile& pageFile, PageWriter& writer,
                   std::ostream& err) {
    const FileResult opened = OpenPageFile(pageFile, layout.pageFileName, layout.rowCount, layout.columnCount);
    const std::string shown = Printable(ResolveFileName(layout.pageFileName));
    if (!IsOpen(pageFile)) {
        err << "vrt-data: " << shown << ": " << std::strerror(opened.error) << "\n";
        return false;
    }
    if (!LockForEditing(pageFile)) {
        err << "vrt-data: " << shown << " is being edited in vrt; leave the editor and try again\n";
        return false;
    }
    // A page file its owner keeps from being written is not replaced either.
    if (pageFile.writeError != 0) {
        err << "vrt-data: " << shown << ": " << std::strerror(pageFile.writeError) << "; nothing is imported\n";
        return false;
    }
    struct stat status {};
    if (fstat(pageFile.fd, &status) != 0) {
        err << "vrt-data: " << shown << ": " << std::strerror(errno) << "\n";
        return false;
    }
    if (!replace && status.st_size % pageFile.recordLength != 0) {
        err << "vrt-data: " << shown << ": " << Counted(status.st_size, "byte") << ", not a whole number of "
            << pageFile.recordLength << "-byte pages; run vrt-data check --repair first\n";
        return false;
    }
    if (BeginReplacement(writer.file, ResolveFileName(layout.pageFileName)) &&
        fchmod(writer.file.fd, status.st_mode & 07777) != 0) {
        writer.file.result = {errno};
    }
    if (!replace) CopyOldPages(pageFile.fd, writer);
    if (!writer.file.result) {
        err << "vrt-data: " << shown << ": no new page file can be written: " << std::strerror(writer.file.result.error)
            << "\n";
        AbandonReplacement(writer.file);
        return false;
    }
    return true;
}

}  // namespace

int ImportPages(const std::string& parameterFile, const ImportOptions& options, std::ostream& err) {
    Database database;
    std::string error;
    if (!OpenDatabase(parameterFile, database, error)) {
        err << "vrt-data: " << error << "\n";
        return ExitRefused;
    }
    CloseDatabase(database);
    const DatabaseLayout& layout = database.layout;

    const bool standardInput = options.csvFile == "-";
    Refusals refusals{err, standardInput ? "standard input" : Printable(options.csvFile)};
    const int input = standardInput ? STDIN_FILENO : open(options.csvFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        err << "vrt-data: " << refusals.source << ": " << std::strerror(errno) << "\n";
        return ExitRefused;
    }
    PageFile pageFile;
    PageWriter writer;
    int status = ExitRefused;
    if (BeginPageFile(layout, options.replace, pageFile, writer, err)) {
        if (!ReadPages(layout, input, refusals, writer)) {
            AbandonReplacement(writer.file);
        } else {
            AppendToReplacement(writer.file, writer.part);
            const std::string shown = Printable(writer.file.fileName);
            if (const FileResult finished = FinishReplacement(writer.file); !finished) {
                err << "vrt-data: " << shown << ": the new page file cannot be written: "
                    << std::strerror(finished.error) << "; the old one is left as it was\n";
            } else {
                err << "vrt-data: " << refusals.source << ": " << Counted(writer.pages, "page")
                    << (options.replace ? " put in place of the pages of " : " added to ") << shown << "\n";
                status = ExitSuccess;
            }
        }
    }
    ClosePageFile(pageFile);
    if (!standardInput) close(input);
    return status;
}

}  // namespace vrt
