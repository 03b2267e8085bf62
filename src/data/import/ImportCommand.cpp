/*
 * Imports a CSV file by building a new page file beside the old one and putting it in place only
 * if no line was refused. ImportPages holds what is open and closes it on the way out, ImportInto
 * takes the steps in order, and ReadPages feeds the CSV through callbacks that all end a line in
 * EndLine. The first line decides the form: either the long form's five headers, or the csv form
 * with a page to each line. The journal is entered from within FinishReplacement, so that the
 * entry and the new file belong to one step.
 */
#include "data/import/ImportCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/CsvForm.h"
#include "data/CsvReader.h"
#include "data/DataText.h"
#include "data/import/ImportChecks.h"
#include "data/import/ImportCsvForm.h"
#include "data/import/ImportLongForm.h"
#include "data/import/ImportPageFile.h"
#include "data/import/ImportPageNotes.h"
#include "data/source/DataJournal.h"
#include "data/source/DataSource.h"
#include "storage/PageFile.h"

namespace vrt {

namespace {

// What the callbacks share while the file is read. longForm is made from layout, shape, writer and
// notes and has to stay declared after them, since members are initialized in the order of their
// declaration.
struct Import {
    const DatabaseLayout& layout;
    Refusals& refusals;
    PageWriter& writer;
    PageNotes& notes;
    RecordShape shape;
    bool headerRead = false;
    bool isLongForm = false;
    std::size_t headerFields = 0;
    long long dataLines = 0;
    std::vector<std::string> fields{};  // the header's, then the long form's, until the line ends
    LineChecks checks{};
    CsvFormReading csvForm{};
    LongFormReading longForm{layout, shape, writer, notes};
};

// What an import has open, closed however it ends.
struct ImportFiles {
    int input = -1;
    bool standardInput = false;
    PageFile pageFile;
    PageWriter writer;
    PageNotes notes;
};

// The five names must stand in this order; blanks around them and letter case do not matter. The
// field count is tested first, which keeps header[column] in range, and any other header is taken
// for the csv form.
bool IsLongHeader(const std::vector<std::string>& header, std::size_t fields) {
    static constexpr const char* Headers[] = {PageHeader, NameHeader, DepartmentHeader, RowHeader, ColumnHeader};
    if (fields != std::size(Headers)) return false;
    for (std::size_t column = 0; column < std::size(Headers); ++column) {
        if (UpperCase(std::string(TrimBlanks(header[column]))) != UpperCase(Headers[column])) return false;
    }
    return true;
}

// Settles the form for the rest of the file. Afterwards fields is empty for the csv form, whose
// values go straight into its record, and has five places for the long form, which KeepField fills
// again for each line.
void ReadHeader(Import& import, const CsvPlace& end) {
    import.headerRead = true;
    import.headerFields = end.column;
    import.isLongForm = IsLongHeader(import.fields, end.column);
    if (import.isLongForm) {
        BeginLongForm(import.longForm);
    } else {
        ReadCsvHeader(import.csvForm, import.layout, import.fields, import.headerFields, import.refusals, end.line);
    }
    import.fields.resize(import.isLongForm ? import.headerFields : 0);
}

// A field of the header or of a long-form line, kept until the line ends.
// The header may have any number of fields; a long-form line's beyond the
// fifth are refused at its end.
[[gnu::noinline]] void KeepField(Import& import, std::string_view value, std::size_t column) {
    if (column >= import.fields.size()) {
        if (import.headerRead) return;
        import.fields.resize(column + 1);
    }
    import.fields[column].assign(value);
}

void ReadField(Import& import, std::string_view value, const CsvPlace& place) {
    if (import.headerRead && !import.isLongForm) {
        ReadCsvField(import.csvForm, import.shape, import.checks, value, place.column);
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
    // Tested before the fields are used: a short long-form line leaves values of an earlier line
    // in the places it did not fill. The refusals held for such a line are dropped unprinted.
    if (end.column != import.headerFields) {
        // The column named is the first one missing or too many: with 5 header fields, a line of 3
        // is refused at column 4 and a line of 7 at column 6.
        Refuse(import.refusals, end.line, std::min(end.column, import.headerFields) + 1,
               Counted(static_cast<long long>(end.column), "field") + " where the header line has " +
                   std::to_string(import.headerFields));
    } else {
        if (import.isLongForm) ReadLongLine(import.longForm, import.checks, import.fields, end.line);
        for (const HeldRefusal& refusal : import.checks.held) {
            Refuse(import.refusals, end.line, refusal.column, refusal.reason);
        }
        // After the first refusal no more csv pages are added, but the lines are still checked, so
        // that one run reports the mistakes of the whole file.
        if (!import.isLongForm && import.refusals.count == 0) AddPage(import.writer, import.csvForm.record);
    }
    import.checks.held.clear();
    // Every line starts from the blank record, or fields of the page before would show through.
    if (!import.isLongForm) import.csvForm.record = import.shape.blank;
}

// A plain line, split here so that the work on each field is in line with
// the splitting.
void ReadPlainLine(Import& import, std::string_view fields, char separator, long long line) {
    std::size_t count = 0;
    if (import.headerRead && !import.isLongForm) {
        count = ReadCsvLine(import.csvForm, import.shape, import.checks, fields, separator);
    } else {
        count = SplitPlainLine(fields, separator, [&import](std::string_view value, std::size_t column) {
            KeepField(import, value, column);
        });
    }
    // The number of fields takes the place of the column, which is what EndLine compares with the
    // header.
    EndLine(import, CsvPlace{line, count});
}

// Reads and checks every page of the CSV file, adding them to the writer
// while nothing has been refused. False when something was.
bool ReadPages(Import& import, int input, CsvParsing parsing) {
    Refusals& refusals = import.refusals;
    import.csvForm.record = import.shape.blank;
    // Captureless lambdas that get the import back through the context pointer. The first handler
    // takes a whole plain line and ends it itself; the other two work as a pair, the fields one by
    // one and then the end of their line.
    const CsvHandlers handlers{
        &import,
        [](void* context, std::string_view fields, char separator, long long line) {
            ReadPlainLine(*static_cast<Import*>(context), fields, separator, line);
        },
        [](void* context, std::string_view value, const CsvPlace& place) {
            ReadField(*static_cast<Import*>(context), value, place);
        },
        [](void* context, const CsvPlace& end) { EndLine(*static_cast<Import*>(context), end); },
    };
    const CsvEnd end = ReadCsv(input, handlers, parsing);
    if (end.readError != 0) {
        refusals.err << "vrt-data: " << refusals.source << ": " << std::strerror(end.readError) << "\n";
        return false;
    }
    if (!end.malformed.empty()) Refuse(refusals, end.place.line, end.place.column, end.malformed);
    // True for an empty file and for one with only a header. The refusal is counted by hand, as it
    // has no line or column for Refuse to print. Malformed CSV has already been refused and does
    // not get this message as well.
    if (import.dataLines == 0 && end.malformed.empty()) {
        ++refusals.count;
        refusals.err << "vrt-data: " << refusals.source << ": holds no pages\n";
    }
    if (refusals.count > ShownRefusals) {
        refusals.err << "vrt-data: " << refusals.source << ": " << Counted(refusals.count - ShownRefusals, "more refusal")
                     << " not shown\n";
    }
    if (refusals.count > 0) return false;
    // Reached only when nothing was refused, so the long form is finished from lines that have all
    // passed.
    if (import.isLongForm) EndLongForm(import.longForm);
    return true;
}

int ImportInto(const std::string& parameterFile, const ImportOptions& options, Refusals& refusals, ImportFiles& files) {
    std::ostream& err = refusals.err;
    // Comes before the database is opened, so that the layout and pages used below are the ones it
    // leaves behind.
    RecoverCutOffChange(parameterFile, err);
    Database database;
    std::string error;
    if (!OpenDatabaseAsItIs(parameterFile, database, error)) {
        err << "vrt-data: " << error << "\n";
        return ExitRefused;
    }
    // database itself is still used after this: layout refers into it until the end of the
    // function, and BeginPageFile takes it too.
    CloseDatabase(database);
    const DatabaseLayout& layout = database.layout;

    files.input = files.standardInput ? STDIN_FILENO : open(options.csvFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (files.input < 0) {
        err << "vrt-data: " << refusals.source << ": " << std::strerror(errno) << "\n";
        return ExitRefused;
    }
    PageWriter& writer = files.writer;
    if (!BeginPageFile(database, options.replace, files.pageFile, writer, err)) return ExitRefused;
    Import import{layout, refusals, writer, files.notes, ShapeOf(layout)};
    if (!ReadPages(import, files.input, options.parsing)) {
        // Once BeginPageFile has succeeded, a return before FinishReplacement has to give up the
        // new file first; the returns above have none to give up.
        AbandonReplacement(writer.file);
        return ExitRefused;
    }
    // Appends what the writer still holds in part, before the file's length is turned into a page
    // count for the journal.
    AppendToReplacement(writer.file, writer.part);
    Journal& journal = files.pageFile.journal;
    // A file that already failed is not entered: FinishReplacement reports it.
    if (Writing(writer) && !OpenJournalForChange(journal, parameterFile, "nothing is imported", err)) {
        AbandonReplacement(writer.file);
        return ExitRefused;
    }
    const std::string shown = Printable(writer.file.fileName);
    // Made before the new file takes the old one's place, so that nothing is
    // left to fail once it has.
    const std::string imported = "vrt-data: " + refusals.source + ": " + Counted(writer.pages, "page") +
                                 (options.replace ? " put in place of the pages of " : " added to ") + shown;
    const std::string unsynced = imported + ", but the folder could not be brought to disk: ";
    const long long recordLength = files.pageFile.recordLength;
    // Worked out before FinishReplacement, while the old page file is still the one in place.
    const long long oldPages = PagesHeld(FileLength(files.pageFile), recordLength);
    FileResult entered;
    // entered is kept apart from finished because a failed entry and a failed write get different
    // messages. If the callback is not reached, entered stays a success and the failure is
    // reported from finished.
    const FileResult finished = FinishReplacement(writer.file, [&] {
        entered = EnterNewPageFile(journal, writer.file, options.replace ? ImportReplaced : ImportAdded, oldPages,
                                   PagesHeld(writer.file.length, recordLength));
        return entered;
    });
    // This case comes first: the new file already has the old one's name, so neither message
    // below, that nothing is imported or that the old file is left, would be true.
    if (!finished && writer.file.renamed) {
        err << unsynced << std::strerror(finished.error) << "; a power cut may yet take it back\n";
        return ExitRefused;
    }
    // Tested before finished, so that a failure to enter the journal is reported under the
    // journal's name and not the page file's.
    if (!entered) {
        err << "vrt-data: " << Printable(journal.fileName) << ": the import cannot be entered: "
            << std::strerror(entered.error) << "; nothing is imported\n";
        return ExitRefused;
    }
    if (!finished) {
        err << "vrt-data: " << shown << ": the new page file cannot be written: " << std::strerror(finished.error)
            << "; the old one is left as it was\n";
        return ExitRefused;
    }
    err << imported << "\n";
    return ExitSuccess;
}

}  // namespace

int ImportPages(const std::string& parameterFile, const ImportOptions& options, std::ostream& err) {
    // Declared outside the try block, so that whatever was open when memory ran out can still be
    // given up and closed below.
    ImportFiles files;
    files.standardInput = options.csvFile == "-";
    Refusals refusals{err, files.standardInput ? "standard input" : Printable(options.csvFile)};
    // Made now: when memory has run out, there may be none for it.
    const std::string outOfMemory = "vrt-data: out of memory while importing " + refusals.source + "; nothing is imported\n";
    // Stays refused when an exception cuts ImportInto short.
    int status = ExitRefused;
    try {
        status = ImportInto(parameterFile, options, refusals, files);
    } catch (const std::bad_alloc&) {
        AbandonReplacement(files.writer.file);
        err << outOfMemory;
    }
    CloseNotes(files.notes);
    ClosePageFile(files.pageFile);
    // Standard input was not opened here and is left open; -1 means that the import was refused
    // before it opened its file.
    if (files.input >= 0 && !files.standardInput) close(files.input);
    return status;
}

}  // namespace vrt
