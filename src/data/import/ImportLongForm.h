#pragma once
// Reading the long form: a line per marked cell, the lines of one page
// number making one page, in the order the numbers first come. The pages go
// to the new page file as they are read: only the page of the last line is
// held, and a page that a later line comes back to is read back from there.

#include <string>
#include <vector>

#include "data/import/ImportChecks.h"
#include "data/import/ImportPageFile.h"
#include "data/import/ImportPageNotes.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

// The page of the last line.
struct LongPage {
    PageNote note;       // number 0 while there is none
    bool noted = false;  // its note is kept in the notes
    std::string record;
};

struct LongFormReading {
    const DatabaseLayout& layout;
    const RecordShape& shape;
    PageWriter& writer;
    PageNotes& notes;  // of every page but the one held
    TitleIndex rowTitles{};
    TitleIndex columnTitles{};
    LongPage page{};
    long long highestNumber = 0;  // of the pages so far: a higher one is a new page
};

void BeginLongForm(LongFormReading& reading);
// A line of its five fields: a mark on the page of its number.
void ReadLongLine(LongFormReading& reading, LineChecks& checks, const std::vector<std::string>& fields, long long line);
// Writes the page of the last line, so that the writer holds every page.
void EndLongForm(LongFormReading& reading);

}  // namespace vrt
