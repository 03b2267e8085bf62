#pragma once
// The pages of a long-form import by their numbers, with what the first line
// of each said, kept in files beside the new page file so that an import's
// memory does not grow with its pages.

#include <string>

#include "storage/FileResult.h"

namespace vrt {

struct PageNote {
    long long number = 0;  // 0 for no page
    long long index = 0;   // among the imported pages, from 0
    long long line = 0;    // the page's first line
    std::string name;      // as that line gives them, blanks around them dropped
    std::string department;
};

// The notes go to one file, a note after another. The index, a hash table of
// page numbers in another file, is made only when a page is first looked for:
// while the lines of each page come together, none is.
struct PageNotes {
    int fd = -1;
    long long length = 0;  // of the notes written to fd
    std::string pending;   // notes not yet written
    long long count = 0;
    int indexFd = -1;
    int slotBits = 0;      // the index has 2^slotBits slots; 0 while there is none
    long long freeNumber = 0;  // the number last looked for in vain, while its free slot stays free
    std::size_t freeSlot = 0;
    std::string scratch;   // bytes read from the files
    FileResult result;     // the first failure; after it no page is found
};

// Keeps the note of a page that has none kept yet.
void KeepNote(PageNotes& notes, const PageNote& note);
// The note of the page of that number; false when no page has the number,
// or after a failure.
bool FindNote(PageNotes& notes, long long number, PageNote& note);
void CloseNotes(PageNotes& notes);

}  // namespace vrt
