/*
 * Turns journal entries into output lines in one of three forms, picked by form.format. A caller
 * starts with BeginChanges, hands AppendChange one line at a time and finishes with EndChanges;
 * all of them append to the caller's text and leave what it already holds. The form carries state
 * from line to line: the minute its TimeWriter last worked out, and whether a line has been
 * written, which decides the comma between JSON objects.
 */
#include "data/history/lines/ChangeLines.h"

#include "data/CsvForm.h"

namespace vrt {

namespace {

constexpr std::size_t NameColumns = 8;  // a login name as most systems allow it, and "vrt-data"

const char* ProgramName(char program) { return program == ProgramData ? "vrt-data" : "vrt"; }

const char* RoleName(EntryRole role) {
    switch (role) {
        case EntryRole::Undo: return "undo";
        case EntryRole::Redo: return "redo";
        // Change leaves the switch for the return below, which also answers for a value outside
        // the enumeration, so that every path gives a word.
        case EntryRole::Change: break;
    }
    return "change";
}

const char* KindName(EntryKind kind) {
    switch (kind) {
        case EntryKind::Mark: return "mark";
        case EntryKind::Fields: return "fields";
        case EntryKind::Record: return "record";
        case EntryKind::Insert: return "insert";
        case EntryKind::Delete: return "delete";
        case EntryKind::Replace: return "replace";
        case EntryKind::Layout: return "layout";
        case EntryKind::Cancel: break;
    }
    return "cancel";
}

// Entries of these three kinds are shown without a page number: as "-" in text, an empty field in
// CSV and null in JSON.
bool HasPage(const JournalEntry& entry) {
    return entry.kind != EntryKind::Replace && entry.kind != EntryKind::Layout && entry.kind != EntryKind::Cancel;
}

void AppendPadded(std::string& text, std::string_view field, std::size_t width) {
    text += field;
    if (field.size() < width) text.append(width - field.size(), ' ');
}

// A UTF-8 text as a JSON string: quotes, backslashes and control bytes escaped.
void AppendJsonString(std::string& text, std::string_view value) {
    static constexpr char Hex[] = "0123456789abcdef";
    text += '"';
    for (const char c : value) {
        // Unsigned, because where char is signed the bytes of a multibyte UTF-8 character would be
        // negative and pass for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20) {
            text += "\\u00";
            text += Hex[byte >> 4];
            text += Hex[byte & 15];
        } else {
            text += c;
        }
    }
    text += '"';
}

void AppendText(ChangeForm& form, const ChangeLine& line, std::string& text) {
    const JournalEntry& entry = line.entry;
    AppendTime(form.times, entry.time, false, text);
    text += "  ";
    AppendPadded(text, line.user, NameColumns);
    text += "  ";
    AppendPadded(text, ProgramName(entry.program), NameColumns);
    text += "  ";
    const std::string page = HasPage(entry) ? std::to_string(entry.page) : "-";
    // With a pageWidth of 4, page 37 gets two blanks in front; a wider number is written whole.
    if (page.size() < form.pageWidth) text.append(form.pageWidth - page.size(), ' ');
    text += page;
    text += "  ";
    text += line.words;
    text += '\n';
}

void AppendCsv(ChangeForm& form, const ChangeLine& line, std::string& text) {
    const JournalEntry& entry = line.entry;
    text += std::to_string(entry.seq);
    text += ',';
    AppendTime(form.times, entry.time, true, text);
    text += ',';
    AppendCsvField(text, line.user);
    text += ',';
    text += ProgramName(entry.program);
    text += ',';
    text += RoleName(entry.role);
    text += ',';
    text += KindName(entry.kind);
    text += ',';
    if (HasPage(entry)) text += std::to_string(entry.page);
    text += ',';
    AppendCsvField(text, line.words);
    text += CsvLineEnd;
}

void AppendJson(ChangeForm& form, const ChangeLine& line, std::string& text) {
    const JournalEntry& entry = line.entry;
    // The comma goes in front of every object but the first, since nothing here knows whether
    // another will follow.
    text += form.any ? ",\n{\"seq\":" : "\n{\"seq\":";
    text += std::to_string(entry.seq);
    text += ",\"time\":\"";
    AppendTime(form.times, entry.time, true, text);
    text += "\",\"user\":";
    AppendJsonString(text, line.user);
    text += ",\"program\":\"";
    text += ProgramName(entry.program);
    text += "\",\"role\":\"";
    text += RoleName(entry.role);
    text += "\",\"kind\":\"";
    text += KindName(entry.kind);
    text += "\",\"page\":";
    text += HasPage(entry) ? std::to_string(entry.page) : "null";
    text += ",\"words\":";
    AppendJsonString(text, line.words);
    text += '}';
}

}  // namespace

void BeginChanges(ChangeForm& form, std::string& text) {
    if (form.format == ListFormat::Csv) text += std::string("seq,time,user,program,role,kind,page,words") + CsvLineEnd;
    if (form.format == ListFormat::Json) text += '[';
}

void AppendChange(ChangeForm& form, const ChangeLine& line, std::string& text) {
    switch (form.format) {
        case ListFormat::Text: AppendText(form, line, text); break;
        case ListFormat::Csv: AppendCsv(form, line, text); break;
        case ListFormat::Json: AppendJson(form, line, text); break;
    }
    // Set only after the line is appended, as AppendJson reads it to tell the first object from
    // the later ones.
    form.any = true;
}

void EndChanges(const ChangeForm& form, std::string& text) {
    // With no lines at all this closes the bracket BeginChanges opened, which leaves an empty but
    // valid array.
    if (form.format == ListFormat::Json) text += "\n]\n";
}

}  // namespace vrt
