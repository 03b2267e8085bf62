#include "data/check/CheckCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "data/check/CheckLeftovers.h"
#include "data/check/PageRepair.h"
#include "data/source/DataJournal.h"
#include "data/source/DataSource.h"
#include "data/source/DatabaseHold.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/ParameterFile.h"
#include "storage/RegularFiles.h"
#include "storage/journal/LayoutChangeFiles.h"

namespace vrt {

namespace {

// The page file is read this many bytes at a time, in whole records.
constexpr long long BlockBytes = 1 << 20;
// A title longer than this is quoted cut, so that its line stays readable.
constexpr std::size_t LongestQuote = 80;

// What was found in the page file, and so what a repair does.
struct PageFindings {
    long long partialBytes = 0;  // of the last record, when it is not whole
    long long strayCells = 0;
    long long controlFields = 0;  // names and departments with control bytes
    long long Count() const { return (partialBytes > 0 ? 1 : 0) + strayCells + controlFields; }
};

bool IsStrayCell(unsigned char byte) { return byte != 0 && byte != MarkedCell && byte != EmptyCell; }

void Problem(std::ostream& out, const std::string& fileName, const std::string& text) {
    out << Printable(fileName) << ": " << text << "\n";
}

// Bytes of the database in quotes: control bytes as \xNN, the others as
// their code page 437 characters.
std::string Quoted(std::string_view bytes) {
    std::string shown = "\"";
    for (const char byte : bytes.substr(0, LongestQuote)) {
        const std::string_view one(&byte, 1);
        shown += IsControlByte(static_cast<unsigned char>(byte)) ? Printable(one) : Utf8FromCp437(one);
    }
    return shown + (bytes.size() > LongestQuote ? "\"..." : "\"");
}

// "control byte 7" or "control bytes 7, 27" for the control bytes of text,
// each value once; "" when it holds none. A zero byte counts only when
// zeroCounts.
std::string ControlBytes(std::string_view text, bool zeroCounts) {
    std::string values;
    int count = 0;
    bool seen[32 + 1] = {};
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (!IsControlByte(code) || (code == 0 && !zeroCounts)) continue;
        bool& already = seen[code == 127 ? 32 : code];
        if (already) continue;
        already = true;
        values += (count++ == 0 ? "" : ", ") + std::to_string(code);
    }
    return count == 0 ? "" : (count == 1 ? "control byte " : "control bytes ") + values;
}

// The file's first line without its line end, read no further than a file
// name can reach. False, with error set, when the file cannot be read.
bool ReadFirstLine(const std::string& fileName, std::string& line, int& error) {
    const int fd = OpenRegularFile(fileName, O_RDONLY, error);
    if (fd < 0) return false;
    std::string bytes;
    char buffer[512];
    error = 0;
    while (bytes.find('\n') == std::string::npos && bytes.size() <= LongestFileName + 1) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return error == 0;
}

// Reports what is wrong with the pointer file. named is the parameter file
// it names when that exists, else "".
void CheckPointerFile(const std::string& pointerFile, std::string& named, int& problems, std::ostream& out) {
    std::string line;
    int error = 0;
    if (!ReadFirstLine(pointerFile, line, error)) {
        const bool refused = error == ELOOP || error == NotRegularFile;
        Problem(out, pointerFile, refused ? "is " + FileErrorText(error) + " (vrt does not read it)"
                                          : "cannot be read: " + FileErrorText(error));
        ++problems;
        return;
    }
    if (line.empty()) return;
    if (!IsPlainFileName(line)) {
        Problem(out, pointerFile, "its first line \"" + Printable(line.substr(0, LongestFileName)) +
                                      (line.size() > LongestFileName ? "...\"" : "\"") +
                                      " names a path or is not a plain file name (vrt ignores it)");
        ++problems;
        return;
    }
    const std::optional<std::string> found = FindFileIgnoringCase(line);
    if (!found) {
        Problem(out, pointerFile, "names \"" + Printable(line) + "\", which does not exist (vrt shows no data)");
        ++problems;
        return;
    }
    named = *found;
}

// Reports a layout that vrt refuses, and control bytes in the titles. False
// when the layout cannot be used, so that the page file cannot be read.
bool CheckParameterFile(const std::string& parameterFile, DatabaseLayout& layout, int& problems, std::ostream& out) {
    layout.parameterFileName = parameterFile;
    const std::string refusal = LoadParameterFile(layout);
    if (!refusal.empty()) {
        Problem(out, parameterFile, "vrt refuses it: " + refusal);
        ++problems;
        return false;
    }
    if (layout.pageFileName.empty()) {
        Problem(out, parameterFile, "names no page file (vrt shows no data)");
        ++problems;
        return false;
    }
    const struct {
        const char* what;
        const std::vector<std::string>& titles;
    } lists[] = {{"row", layout.rowTitles}, {"column", layout.columnTitles}};
    for (const auto& list : lists) {
        for (std::size_t i = 0; i < list.titles.size(); ++i) {
            const std::string controls = ControlBytes(list.titles[i], true);
            if (controls.empty()) continue;
            Problem(out, parameterFile,
                    std::string(list.what) + " " + std::to_string(i + 1) + " title " + Quoted(TrimBlanks(list.titles[i])) +
                        ": " + controls + " (change the title in vrt's setup)");
            ++problems;
        }
    }
    return true;
}

void CheckLength(const Database& database, PageFindings& found, std::ostream& out) {
    const long long tail = database.fileLength % database.recordLength;
    if (tail == 0) return;
    const long long whole = database.fileLength / database.recordLength;
    Problem(out, database.pageFileName,
            "length " + std::to_string(database.fileLength) + " is not a whole number of " +
                std::to_string(database.recordLength) + "-byte records: the last record has " + Counted(tail, "byte") +
                " and lacks " + std::to_string(database.recordLength - tail) + " (vrt counts " +
                Counted(database.pageCount, "page") +
                (database.pageCount > whole ? ", reading the missing bytes as 0)" : ", leaving those bytes out)"));
    found.partialBytes = tail;
}

// Bytes that a sound record may hold: in its cells 0, a mark or a blank; in
// its texts anything but a control byte other than 0.
struct SoundBytes {
    std::array<unsigned char, 256> cell{};
    std::array<unsigned char, 256> text{};
};

const SoundBytes& Sound() {
    static const SoundBytes sound = [] {
        SoundBytes bytes;
        for (int byte = 0; byte < 256; ++byte) {
            const auto code = static_cast<unsigned char>(byte);
            bytes.cell[code] = !IsStrayCell(code);
            bytes.text[code] = code == 0 || !IsControlByte(code);
        }
        return bytes;
    }();
    return sound;
}

// Whether every cell byte is 0, 2 or 32: sixteen at a time in the vector
// registers (the compiler's vector extension), the rest through the table.
bool CellsAreSound(const char* cells, std::size_t count, const SoundBytes& sound) {
    using Lanes = unsigned char __attribute__((vector_size(16)));
    Lanes allSound = ~Lanes{};
    std::size_t at = 0;
    for (; at + sizeof(Lanes) <= count; at += sizeof(Lanes)) {
        Lanes bytes;
        std::memcpy(&bytes, cells + at, sizeof bytes);
        allSound &= reinterpret_cast<Lanes>((bytes == 0) | (bytes == MarkedCell) | (bytes == EmptyCell));
    }
    std::uint64_t halves[2];
    std::memcpy(halves, &allSound, sizeof halves);
    unsigned char rest = (halves[0] & halves[1]) == ~std::uint64_t{0};
    for (; at < count; ++at) rest &= sound.cell[static_cast<unsigned char>(cells[at])];
    return rest != 0;
}

// Whether the record has nothing to report: one pass without a branch per
// byte, as nearly every record is sound and only one that is not is looked
// at byte by byte.
bool RecordIsSound(std::span<const char> record, std::size_t cells) {
    const SoundBytes& sound = Sound();
    const std::size_t cellBytes = std::min(cells, record.size());
    unsigned char allSound = CellsAreSound(record.data(), cellBytes, sound);
    for (std::size_t at = cellBytes; at < record.size(); ++at) allSound &= sound.text[static_cast<unsigned char>(record[at])];
    return allSound != 0;
}

// Reports the problems of record n, of which the file holds record (all of
// it, or the first bytes of the last one), and repairs them there.
void CheckRecord(const Database& database, long long n, std::span<char> record, PageFindings& found, std::ostream& out) {
    const DatabaseLayout& layout = database.layout;
    // Made only for a problem: nearly every record has none.
    const auto page = [n] { return "page " + std::to_string(n) + ", "; };
    const std::size_t columns = static_cast<std::size_t>(layout.columnCount);
    const std::size_t cells = static_cast<std::size_t>(layout.rowCount) * columns;
    if (RecordIsSound(record, cells)) return;
    for (std::size_t at = 0; at < std::min(cells, record.size()); ++at) {
        const auto byte = static_cast<unsigned char>(record[at]);
        if (!IsStrayCell(byte)) continue;
        Problem(out, database.pageFileName,
                page() + "row \"" + RowTitle(layout, static_cast<int>(at / columns)) + "\", column \"" +
                    ColumnTitle(layout, static_cast<int>(at % columns)) + "\": cell byte " + std::to_string(byte) +
                    " (vrt shows it blank)");
        record[at] = static_cast<char>(EmptyCell);
        ++found.strayCells;
    }
    const struct {
        const char* what;
        std::size_t at;
        std::size_t width;
    } fields[] = {{"name", cells, NameWidth}, {"department", cells + NameWidth, DepartmentWidth}};
    for (const auto& field : fields) {
        if (field.at >= record.size()) break;
        const std::span<char> bytes = record.subspan(field.at, std::min(field.width, record.size() - field.at));
        const std::string_view text(bytes.data(), bytes.size());
        const std::string controls = ControlBytes(text, false);
        if (controls.empty()) continue;
        Problem(out, database.pageFileName,
                page() + field.what + " " + Quoted(TrimBlanks(ZerosAsBlanks(std::string(text)))) + ": " + controls);
        for (char& byte : bytes) {
            if (byte != '\0' && IsControlByte(static_cast<unsigned char>(byte))) byte = ' ';
        }
        ++found.controlFields;
    }
}

// Reads all of buffer from offset on; false, with error set, when the file
// ends first or cannot be read.
bool ReadAt(int fd, std::string& buffer, long long offset, std::string& error) {
    std::size_t got = 0;
    if (const FileResult read = ReadAllAt(fd, buffer, offset, got); !read) {
        error = std::strerror(read.error);
        return false;
    }
    if (got < buffer.size()) {
        error = "it became shorter while it was read";
        return false;
    }
    return true;
}

// Checks every record, a block of them at a time. With repair, the first
// keptLength bytes go to it repaired. False, with error set, when the file
// cannot be read.
bool CheckPages(const Database& database, PageFindings& found, ReplacementFile* repair, long long keptLength,
                std::ostream& out, std::string& error) {
    const long long recordLength = database.recordLength;
    const long long blockLength = std::max(1LL, BlockBytes / recordLength) * recordLength;
    std::string block;
    for (long long offset = 0; offset < database.fileLength; offset += blockLength) {
        block.resize(static_cast<std::size_t>(std::min(blockLength, database.fileLength - offset)));
        if (!ReadAt(database.fd, block, offset, error)) return false;
        const std::span<char> bytes(block);
        for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(recordLength)) {
            const long long n = (offset + static_cast<long long>(at)) / recordLength + 1;
            CheckRecord(database, n, bytes.subspan(at, std::min(static_cast<std::size_t>(recordLength), bytes.size() - at)),
                        found, out);
        }
        if (repair) {
            const long long kept = std::clamp(keptLength - offset, 0LL, static_cast<long long>(block.size()));
            AppendToReplacement(*repair, block.substr(0, static_cast<std::size_t>(kept)));
        }
    }
    return true;
}


std::string RepairWords(const PageFindings& found, const Database& database, PartialRecord partial) {
    std::string done;
    const auto add = [&done](const std::string& what) { done += (done.empty() ? "" : ", ") + what; };
    if (found.strayCells > 0) add(Counted(found.strayCells, "cell") + " blanked");
    if (found.controlFields > 0) add(Counted(found.controlFields, "name or department", "names or departments") + " cleaned");
    if (found.partialBytes > 0 && partial == PartialRecord::Pad) {
        add("the last record padded with " + Counted(database.recordLength - found.partialBytes, "zero byte"));
    }
    if (found.partialBytes > 0 && partial == PartialRecord::Cut) {
        add("the last record's " + Counted(found.partialBytes, "byte") + " cut off");
    }
    return done;
}

// Checks the page file and, with repair, puts a repaired one in its place.
// problems counts those found before, in the pointer and parameter files.
int CheckAndRepair(const CheckOptions& options, Database& database, int problems, ReplacementFile& replacement,
                   Journal& journal, std::ostream& out, std::ostream& err) {
    const std::string pageFile = Printable(database.pageFileName);
    const bool repair = options.repair && database.fd >= 0;
    // The lock taken here keeps the editor away until the repair is done.
    if (repair && !HoldDatabase(database, LockHolder::DataRepair, "check", "nothing is repaired", err)) {
        return ExitRefused;
    }
    // A page file its owner keeps from being written is not replaced either.
    if (repair && access(database.pageFileName.c_str(), W_OK) != 0) {
        err << "vrt-data: " << pageFile << ": " << std::strerror(errno) << "; nothing is repaired\n";
        return ExitRefused;
    }
    PageFindings found;
    CheckLength(database, found, out);
    const bool undecided = found.partialBytes > 0 && options.partial == PartialRecord::Unset;
    const bool writing = repair && !undecided;
    if (writing && !BeginReplacement(replacement, database.pageFileName)) {
        err << "vrt-data: " << pageFile << ": no repaired file can be written: " << std::strerror(replacement.result.error)
            << "\n";
        return ExitRefused;
    }
    const long long keptLength =
        options.partial == PartialRecord::Cut ? database.fileLength - found.partialBytes : database.fileLength;
    std::string error;
    if (!CheckPages(database, found, writing ? &replacement : nullptr, keptLength, out, error)) {
        if (writing) AbandonReplacement(replacement);
        err << "vrt-data: " << pageFile << ": " << error << "\n";
        return ExitRefused;
    }
    if (found.Count() == 0) {
        if (writing) AbandonReplacement(replacement);
        if (problems > 0) return ExitProblemsFound;
        out << Printable(database.layout.parameterFileName) << ": no problems\n";
        return ExitSuccess;
    }
    if (!repair) return ExitProblemsFound;
    if (undecided) {
        err << "vrt-data: " << pageFile << ": its last record is not whole; choose --partial pad to fill it with "
            << "zero bytes or --partial cut to drop it\n";
        return ExitRefused;
    }
    if (options.partial == PartialRecord::Pad && found.partialBytes > 0) {
        AppendToReplacement(replacement,
                            std::string(static_cast<std::size_t>(database.recordLength - found.partialBytes), '\0'));
    }
    if (!OpenJournalForChange(journal, database.layout.parameterFileName, "nothing is repaired", err)) {
        AbandonReplacement(replacement);
        return ExitRefused;
    }
    const long long oldPages = PagesHeld(database.fileLength, database.recordLength);
    FileResult entered;
    std::string backup;
    const FileResult installed = InstallRepair(replacement, database.fd, backup, [&] {
        entered = EnterNewPageFile(journal, replacement, RepairDone, oldPages,
                                   PagesHeld(replacement.length, database.recordLength));
        return entered;
    });
    if (!installed && !replacement.renamed) {
        const std::string failed = entered ? pageFile + ": the repaired file could not take its place: "
                                           : Printable(journal.fileName) + ": the repair cannot be entered: ";
        err << "vrt-data: " << failed << std::strerror(installed.error) << "; the old file is as it was\n";
        return ExitRefused;
    }
    out << pageFile << ": repaired: " << RepairWords(found, database, options.partial) << "; the old file is kept as "
        << Printable(backup) << "\n";
    if (!installed) {
        err << "vrt-data: " << pageFile << ": the repaired file is in place, but the folder could not be brought to "
            << "disk: " << std::strerror(installed.error) << "; a power cut may yet take it back\n";
        return ExitRefused;
    }
    return problems > 0 ? ExitProblemsFound : ExitSuccess;
}

// A repair that runs out of memory leaves no part of its file behind.
int CheckPageFile(const CheckOptions& options, Database& database, int problems, std::ostream& out, std::ostream& err) {
    // Made now: when memory has run out, there may be none for it.
    const std::string outOfMemory = "vrt-data: out of memory while checking " + Printable(database.pageFileName) + "\n";
    ReplacementFile replacement;
    Journal journal;
    int status = ExitRefused;
    try {
        status = CheckAndRepair(options, database, problems, replacement, journal, out, err);
    } catch (const std::bad_alloc&) {
        AbandonReplacement(replacement);
        err << outOfMemory;
    }
    CloseJournal(journal);
    return status;
}

// Reports a journal that vrt-data cannot use, and a change in it that was
// cut off, which a repair finishes or undoes here. context learns that change,
// for the temporary files.
void CheckJournal(const CheckOptions& options, LeftoverContext& context, int& problems, std::ostream& out) {
    const std::string journalFile = JournalFile(context.parameterFile);
    if (const int reason = NotRegularReason(journalFile); reason != 0) {
        Problem(out, journalFile, "is " + FileErrorText(reason) + " (vrt-data does not use it, and changes nothing of "
                                      "the database while it is)");
        ++problems;
        return;
    }
    const Recovery recovery = RecoverDatabase(context.parameterFile, options.repair ? RecoveryMode::Act : RecoveryMode::Report);
    if (!recovery.needed) return;
    // "A change cut off ..." as a line of check's, after the file's name.
    std::string said = recovery.message;
    said[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(said[0])));
    if (recovery.done) {
        Problem(out, journalFile, said);
        return;
    }
    ++problems;
    Problem(out, journalFile,
            said + (options.repair ? " (" + Printable(recovery.fileName) + ": " + FileErrorText(recovery.error) + ")"
                                   : " (check --repair puts it right)"));
    Journal journal;
    context.cutOff = OpenJournal(journal, context.parameterFile, false) && LastEntry(journal, context.last);
    CloseJournal(journal);
}

}  // namespace

int CheckDatabase(const CheckOptions& options, std::ostream& out, std::ostream& err) {
    if (options.partial != PartialRecord::Unset && !options.repair) {
        err << "vrt-data: check: --partial goes with --repair\n";
        return ExitRefused;
    }
    int problems = 0;
    std::string parameterFile;
    const std::optional<std::string> pointerFile = FindFileIgnoringCase(PointerFileName);
    if (pointerFile) CheckPointerFile(*pointerFile, parameterFile, problems, out);
    // F5 in vrt refuses to write through a link or into a special file.
    if (const std::string exportFile = ResolveFileName(ExportFileName); NotRegularReason(exportFile) != 0) {
        Problem(out, exportFile, "is " + FileErrorText(NotRegularReason(exportFile)) + " (vrt does not write it)");
        ++problems;
    }
    if (!options.database.empty()) {
        std::string error;
        if (!FindParameterFile(options.database, parameterFile, error)) {
            problems += CheckLeftovers({}, out);
            err << "vrt-data: " << error << "\n";
            return ExitRefused;
        }
    } else if (parameterFile.empty()) {
        problems += CheckLeftovers({}, out);
        if (problems > 0) return ExitProblemsFound;
        err << "vrt-data: " << (pointerFile ? Printable(*pointerFile) + ": names no current database"
                                            : std::string("no ") + PointerFileName + " here names a current database")
            << "; give a parameter file name\n";
        return ExitRefused;
    }
    DatabaseLayout layout;
    if (!CheckParameterFile(parameterFile, layout, problems, out)) {
        problems += CheckLeftovers({}, out);
        if (options.repair) err << "vrt-data: " << Printable(parameterFile) << ": nothing is repaired without a layout\n";
        return ExitProblemsFound;
    }
    // The change cut off is put right first, so that the temporary files and
    // the pages are looked at as it leaves them.
    LeftoverContext context;
    context.parameterFile = parameterFile;
    context.pageFile = layout.pageFileName;
    CheckJournal(options, context, problems, out);
    problems += CheckLeftovers(context, out);
    if (context.cutOff && context.last.kind == EntryKind::Layout && context.last.detail == LayoutChanged) {
        // Between a layout change's renames the page file is of one layout
        // and the parameter file of the other: the pages are checked once
        // the change is finished.
        const LayoutChangeState state = StateOfChange(context.last);
        if (state.pagesNamed != state.layoutNamed) {
            Problem(out, ResolveFileName(layout.pageFileName),
                    "not checked: it and " + Printable(parameterFile) + " are of two layouts until the change cut " +
                        "off is finished");
            return ExitProblemsFound;
        }
    }
    Database database;
    std::string error;
    if (!OpenDatabaseAsItIs(parameterFile, database, error)) {
        err << "vrt-data: " << error << "\n";
        return ExitRefused;
    }
    const int status = CheckPageFile(options, database, problems, out, err);
    CloseDatabase(database);
    return status;
}

}  // namespace vrt
