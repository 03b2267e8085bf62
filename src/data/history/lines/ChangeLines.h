#pragma once
// The forms of history's lines: aligned text for people, CSV and JSON for
// scripts.

#include <string>
#include <string_view>

#include "data/ListFormat.h"
#include "data/history/lines/LocalTime.h"
#include "storage/journal/JournalEntry.h"

namespace vrt {

// What one line shows besides the entry itself.
struct ChangeLine {
    const JournalEntry& entry;
    const std::string& user;  // the login name, or the uid
    std::string_view words;   // what changed, in UTF-8
};

struct ChangeForm {
    ListFormat format = ListFormat::Text;
    std::size_t pageWidth = 1;  // text: the page numbers right-aligned in this many columns
    TimeWriter times;
    bool any = false;  // a line has been written
};

// The CSV header; the opening of the JSON array.
void BeginChanges(ChangeForm& form, std::string& text);
void AppendChange(ChangeForm& form, const ChangeLine& line, std::string& text);
// The close of the JSON array.
void EndChanges(const ChangeForm& form, std::string& text);

}  // namespace vrt
