#include "storage/journal/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "storage/FileCalls.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/RegularFiles.h"
#include "storage/locks/ChangeLock.h"

namespace vrt {

namespace {

constexpr long long BlockBytes = 1 << 16;

long long SystemNow() { return static_cast<long long>(std::time(nullptr)); }

// What a crash left after the last whole entry (a line cut short, or one
// whose sync never ended, so that its change was never made) is cut off.
FileResult CutTornTail(Journal& journal, long long fileLength, bool cut = true) {
    journal.length = fileLength;
    JournalReader reader;
    ReadFromEnd(reader, journal);
    JournalEntry last;
    const bool found = PreviousEntry(reader, last);
    journal.lastSeq = found ? last.seq : 0;
    const long long wholeEnd = found ? reader.lastEnd : 0;
    if (cut && wholeEnd < fileLength) {
        if (Calls().ftruncate(journal.fd, static_cast<off_t>(wholeEnd)) != 0) return {errno};
        if (Calls().fdatasync(journal.fd) != 0) return {errno};
    }
    journal.length = wholeEnd;
    return {};
}

}  // namespace

JournalSource& Source() {
    static JournalSource source{ProgramEditor, SystemNow, static_cast<unsigned>(getuid())};
    return source;
}

std::string JournalFileName(const std::string& parameterFileName) {
    const std::string& name = parameterFileName;
    if (name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == ".VRT") {
        return name.substr(0, name.size() - 4) + ".JNL";
    }
    return name + ".JNL";
}

FileResult OpenJournal(Journal& journal, const std::string& parameterFileName, bool forWriting) {
    CloseJournal(journal);
    const std::string name = JournalFileName(parameterFileName);
    if (!IsPlainFileName(name)) return {EINVAL};
    journal.fileName = ResolveFileName(name);
    int error = 0;
    journal.fd = OpenRegularFile(journal.fileName, forWriting ? O_RDWR : O_RDONLY, error);
    if (journal.fd < 0) {
        if (error != ENOENT) return {error};
        journal.deferred = forWriting;
        journal.writable = forWriting;
        return {};
    }
    journal.writable = forWriting;
    struct stat status {};
    if (fstat(journal.fd, &status) != 0) {
        const int statError = errno;
        CloseJournal(journal);
        return {statError};
    }
    FileResult result;
    if (forWriting) {
        // Cut only while no other window is appending.
        // Without the lock the tail is left to the first change to cut.
        const bool locked = TakeChangeLock(journal.fd) == 0;
        if (locked && fstat(journal.fd, &status) != 0) result = {errno};
        if (result) result = CutTornTail(journal, static_cast<long long>(status.st_size), locked);
        if (locked) DropChangeLock(journal.fd);
    } else {
        journal.length = static_cast<long long>(status.st_size);
    }
    if (!result) CloseJournal(journal);
    return result;
}

void CloseJournal(Journal& journal) {
    if (journal.fd >= 0) close(journal.fd);
    journal = Journal{};
}

bool IsOpen(const Journal& journal) { return journal.fd >= 0 || journal.deferred; }

namespace {

// The journal made as a new regular file at its first entry, its name on
// disk before the entry is. Made by another window meanwhile, it is opened.
FileResult MakeDeferred(Journal& journal) {
    int error = 0;
    journal.fd = OpenRegularFile(journal.fileName, O_RDWR | O_CREAT, error);
    if (journal.fd < 0) return {error};
    journal.deferred = false;
    journal.length = 0;
    return SyncFolder();
}

// What other windows appended since this one last looked is taken in: the
// last seq and the length, what a window killed while it appended left cut
// off. Only while the change lock is held.
FileResult TakeInAppended(Journal& journal) {
    struct stat status {};
    if (fstat(journal.fd, &status) != 0) return {errno};
    if (static_cast<long long>(status.st_size) == journal.length) return {};
    return CutTornTail(journal, static_cast<long long>(status.st_size));
}

}  // namespace

FileResult BeginJournalChange(Journal& journal) {
    if (journal.changeDepth++ > 0) return {};
    if (journal.deferred) {
        if (FileResult made = MakeDeferred(journal); !made) return made;
    }
    if (journal.fd < 0 || !journal.writable) return {EBADF};
    if (const int error = TakeChangeLock(journal.fd); error != 0) {
        // Where the file system keeps no locks the page file's lock was not
        // kept either: then no other window edits, and changes go ahead.
        if (journal.needsChangeLock) return {error};
    } else {
        journal.changeLocked = true;
    }
    return TakeInAppended(journal);
}

void EndJournalChange(Journal& journal) {
    if (journal.changeDepth == 0 || --journal.changeDepth > 0) return;
    if (journal.changeLocked) DropChangeLock(journal.fd);
    journal.changeLocked = false;
}

bool OpenIfMade(Journal& journal) {
    if (journal.fd >= 0 || !journal.deferred) return journal.fd >= 0;
    int error = 0;
    journal.fd = OpenRegularFile(journal.fileName, O_RDWR, error);
    if (journal.fd < 0) return false;
    journal.deferred = false;
    journal.length = 0;
    return true;
}

namespace {

FileResult AppendLine(Journal& journal, JournalEntry& entry) {
    if (journal.fd < 0 || !journal.writable) return {EBADF};
    entry.seq = journal.lastSeq + 1;
    entry.time = Source().now();
    entry.uid = Source().uid;
    entry.program = Source().program;
    const std::string line = EncodeEntry(entry);
    FileResult result = WriteAllAt(journal.fd, line, journal.length);
    if (result && Calls().fdatasync(journal.fd) != 0) result = {errno};
    if (!result) {
        // Whatever reached the file is taken off again. Should that fail too,
        // the entry may stay whole: its change, never made, is then found
        // cut off before it was made, and taken as undone.
        if (Calls().ftruncate(journal.fd, static_cast<off_t>(journal.length)) == 0) Calls().fdatasync(journal.fd);
        return result;
    }
    journal.length += static_cast<long long>(line.size());
    journal.lastSeq = entry.seq;
    return {};
}

}  // namespace

FileResult AppendEntry(Journal& journal, JournalEntry& entry) {
    FileResult result = BeginJournalChange(journal);
    if (result) result = AppendLine(journal, entry);
    EndJournalChange(journal);
    return result;
}

FileResult AppendCancel(Journal& journal, long long seq) {
    JournalEntry cancel;
    cancel.kind = EntryKind::Cancel;
    cancel.target = seq;
    return AppendEntry(journal, cancel);
}

void ReadFromEnd(JournalReader& reader, const Journal& journal) {
    reader = JournalReader{};
    reader.fd = journal.fd;
    reader.position = journal.fd >= 0 ? journal.length : 0;
}

bool PreviousEntry(JournalReader& reader, JournalEntry& entry, LineFilter wanted, const void* context) {
    std::string& pending = reader.pending;
    std::string& line = reader.line;
    while (!pending.empty() || reader.position > 0) {
        // The line that ends where the pending bytes end starts after the
        // '\n' before its own; more is read until that one is in sight.
        const std::size_t before =
            pending.size() < 2 ? std::string::npos : pending.rfind('\n', pending.size() - 2);
        if (before == std::string::npos && reader.position > 0) {
            const long long size = std::min(BlockBytes, reader.position);
            std::string block(static_cast<std::size_t>(size), '\0');
            std::size_t got = 0;
            if (!ReadAllAt(reader.fd, block, reader.position - size, got) || got != block.size()) break;
            reader.position -= size;
            pending.insert(0, block);
            continue;
        }
        const std::size_t from = before == std::string::npos ? 0 : before + 1;
        const long long lineEnd = reader.position + static_cast<long long>(pending.size());
        // A line without its '\n' was cut short while it was appended.
        const bool whole = pending.back() == '\n';
        line.assign(pending, from, pending.size() - from - (whole ? 1 : 0));
        pending.resize(from);
        // Lines the caller has no use for are passed over before their
        // checksum is worked out.
        unsigned uid = 0;
        char kind = 0;
        if (whole && wanted != nullptr && PeekEntry(line, uid, kind) && !wanted(uid, kind, context)) continue;
        if (whole && DecodeEntry(line, entry)) {
            reader.lastEnd = lineEnd;
            return true;
        }
    }
    pending.clear();
    reader.position = 0;
    return false;
}

std::vector<JournalEntry> EntriesFrom(const Journal& journal, long long from, long long* end) {
    return EntriesBetween(journal, from, journal.length, end);
}

std::vector<JournalEntry> EntriesBetween(const Journal& journal, long long from, long long to, long long* end) {
    std::vector<JournalEntry> entries;
    if (end != nullptr) *end = from;
    if (journal.fd < 0 || from < 0 || from >= to) return entries;
    std::string bytes(static_cast<std::size_t>(to - from), '\0');
    std::size_t got = 0;
    ReadAllAt(journal.fd, bytes, from, got);
    bytes.resize(got);
    std::size_t start = 0;
    JournalEntry entry;
    for (std::size_t stop = bytes.find('\n'); stop != std::string::npos; stop = bytes.find('\n', start)) {
        if (DecodeEntry(bytes.substr(start, stop - start), entry)) entries.push_back(entry);
        start = stop + 1;
    }
    if (end != nullptr) *end = from + static_cast<long long>(start);
    return entries;
}

bool LastEntry(const Journal& journal, JournalEntry& entry) {
    JournalReader reader;
    ReadFromEnd(reader, journal);
    return PreviousEntry(reader, entry);
}

}  // namespace vrt
