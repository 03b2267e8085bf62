#pragma once
// A database's journal: the file NAME.JNL beside NAME.VRT, to which every
// change is appended, and brought to disk, before it is made. It holds what
// the change needs to be done again and to be taken back, so that a change
// cut off by a crash is finished or undone at the next start, a user can
// undo and redo, and the history of who changed what can be told. The
// database's other files never depend on it: without it they open as before.

#include <string>
#include <vector>

#include "storage/FileResult.h"
#include "storage/journal/JournalEntry.h"

namespace vrt {

struct Journal {
    int fd = -1;
    std::string fileName;  // the spelling on disk, or the name it was made under
    long long lastSeq = 0;  // opened for writing: the seq of the last entry
    long long length = 0;  // up to the end of the last whole entry
    bool writable = false;
    bool deferred = false;  // opened for writing, to be made at its first entry
    int changeDepth = 0;    // how many BeginJournalChange calls are not yet ended
    bool changeLocked = false;  // the change lock is held
    bool needsChangeLock = false;  // a change the change lock cannot be had for fails
    // Up to where the last entry is known to be of a change that ended; -1
    // until a change of this open has looked.
    long long settledLength = -1;
};

// Who and when, for every entry this program appends; tests set the clock.
struct JournalSource {
    char program = ProgramEditor;
    long long (*now)() = nullptr;  // seconds since the epoch
    unsigned uid = 0;              // the real user, whose changes undo takes back
};
JournalSource& Source();

// NAME.JNL for NAME.VRT (the last four characters replaced when they are
// ".VRT" in any letter case, else ".JNL" appended).
std::string JournalFileName(const std::string& parameterFileName);

// Opens the journal of the database whose parameter file is named, found
// without regard to letter case, only as a regular file (ELOOP for a link,
// NotRegularFile for a pipe or a device, as the other files). For writing it
// is made as a new file when missing, and what a crash left of an entry
// being appended is cut off its end; one that is missing is made by the
// first entry, so that a database only looked at gets none. For reading, a
// missing journal is one with no entries: the result is success and the
// descriptor -1.
FileResult OpenJournal(Journal& journal, const std::string& parameterFileName, bool forWriting);
void CloseJournal(Journal& journal);
// Whether changes are entered: the journal is open, or is to be made.
bool IsOpen(const Journal& journal);

// A change, with its entries, is made between these two calls: the first
// makes a journal that is to be made, waits for the change lock (other
// windows' changes of the database end first) and then takes in what they
// appended meanwhile, cutting off what one of them killed in the middle of
// an entry left; the last one to end lets the lock go. Calls nest.
FileResult BeginJournalChange(Journal& journal);
void EndJournalChange(Journal& journal);

// A journal to be made that another window has made meanwhile is opened, so
// that its entries can be read; true when the journal is open.
bool OpenIfMade(Journal& journal);

// Appends the entry, its seq, time, user and program filled in, and brings
// it to disk. On failure nothing of it stays in the journal. It is a change
// of its own unless one has begun.
FileResult AppendEntry(Journal& journal, JournalEntry& entry);

// Enters that the change of entry seq, whose entry went in, was not made
// after all (its write failed), so that it is not made at the next start.
FileResult AppendCancel(Journal& journal, long long seq);

// The entries from the last backwards, read a block at a time.
struct JournalReader {
    int fd = -1;
    long long position = 0;  // where the bytes not yet read end
    std::string pending;     // read, not yet split into lines
    long long lastEnd = 0;   // just past the '\n' of the entry given last
    std::string line;        // the line looked at last, kept for its buffer
};
void ReadFromEnd(JournalReader& reader, const Journal& journal);
// The entry before the last one given; false at the start of the journal.
// Lines that are not whole entries are passed over, and with wanted given
// those of whose user and kind it says false.
using LineFilter = bool (*)(unsigned uid, char kind, const void* context);
bool PreviousEntry(JournalReader& reader, JournalEntry& entry, LineFilter wanted = nullptr,
                   const void* context = nullptr);
// The whole entries from byte from to the journal's length, in order; end,
// when given, gets where the last whole line ends (from, for none).
std::vector<JournalEntry> EntriesFrom(const Journal& journal, long long from, long long* end = nullptr);
// The same up to byte to, for a window that reads what others appended
// without taking it in as its own length.
std::vector<JournalEntry> EntriesBetween(const Journal& journal, long long from, long long to, long long* end);

// The journal's last entry; false when it has none.
bool LastEntry(const Journal& journal, JournalEntry& entry);

}  // namespace vrt
