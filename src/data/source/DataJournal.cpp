/*
 * Ties the data commands to the journal: it has a cut-off change settled before a read, and enters
 * a new page file before it replaces the old one. A replacing command opens the journal with
 * OpenJournalForChange and hands it to EnterNewPageFile, and the rename comes after that.
 */
#include "data/source/DataJournal.h"

#include <sys/stat.h>

#include <cerrno>
#include <ostream>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "storage/FileNames.h"
#include "storage/PageFile.h"

namespace vrt {

// Silent when nothing was cut off. A failed recovery is reported but not returned, so the caller
// goes on reading.
void RecoverCutOffChange(const std::string& parameterFile, std::ostream& err) {
    const Recovery recovery = RecoverDatabase(parameterFile, RecoveryMode::Act);
    if (!recovery.needed) return;
    err << "vrt-data: " << recovery.message;
    if (!recovery.done) {
        err << " (" << Printable(recovery.fileName) << ": " << FileErrorText(recovery.error)
            << "); the database is read as it is";
    }
    err << "\n";
}

std::string JournalFile(const std::string& parameterFile) {
    return ResolveFileName(JournalFileName(parameterFile));
}

bool OpenJournalForChange(Journal& journal, const std::string& parameterFile, const char* nothingDone,
                          std::ostream& err) {
    const FileResult opened = OpenJournal(journal, parameterFile, true);
    if (opened) return true;
    err << "vrt-data: " << Printable(JournalFile(parameterFile)) << ": " << FileErrorText(opened.error)
        << "; no change is made without its entry, and " << nothingDone << "\n";
    return false;
}

// A length of 0 or less never reaches PageCount.
long long PagesHeld(long long length, long long recordLength) {
    return length <= 0 ? 0 : PageCount(length, recordLength);
}

// Any failure is returned before or in place of the entry, so the rename must wait for success.
FileResult EnterNewPageFile(Journal& journal, const ReplacementFile& file, char detail, long long oldPages,
                            long long newPages) {
    struct stat status {};
    // Asks the open descriptor, not the name, so device and inode are those of the file just
    // written.
    if (fstat(file.fd, &status) != 0) return {errno};
    JournalEntry entry;
    entry.kind = EntryKind::Replace;
    entry.detail = detail;
    entry.oldPages = oldPages;
    entry.newPages = newPages;
    entry.device = static_cast<unsigned long long>(status.st_dev);
    entry.inode = static_cast<unsigned long long>(status.st_ino);
    entry.tempName = file.tempName;
    // The temporary file's name is on disk before the entry that names it:
    // the next start takes its absence for a rename that was made.
    if (FileResult synced = SyncFolder(); !synced) return synced;
    return AppendEntry(journal, entry);
}

}  // namespace vrt
