#include "data/CsvReader.h"

#include <csv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace vrt {

namespace {

constexpr std::size_t ChunkBytes = 256 * 1024;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* OutOfMemory = "out of memory";
// libcsv's state (csv_parser::pstate) between records, before a record's
// first byte.
constexpr int LibcsvBetweenRecords = 0;

struct Reading {
    const CsvHandlers& handlers;
    char separator = ',';
    bool byHand = true;        // plain lines are split by hand
    std::string blankStart{};  // the start of a line, blank so far, that the bytes cut off
    CsvPlace place{};          // of the next field
    long long line = 1;        // the line being parsed
    long long startLine = 0;   // the first line of the record libcsv is parsing; 0 while none has begun
    // A handler ran out of memory: no more are called, and ReadCsv throws
    // once libcsv is done, as an exception may not pass through its C.
    bool outOfMemory = false;
};

bool AtRecordStart(const Reading& reading) { return reading.place.column == 0 && reading.startLine == 0; }

// Calls a handler unless one has run out of memory.
template <typename Call>
void Hand(Reading& reading, Call&& call) {
    if (reading.outOfMemory) return;
    try {
        call(reading.handlers);
    } catch (const std::bad_alloc&) {
        reading.outOfMemory = true;
    }
}

void OnField(void* bytes, std::size_t length, void* data) {
    Reading& reading = *static_cast<Reading*>(data);
    CsvPlace& place = reading.place;
    // A lone CR ends a record within a line, so the next one starts there.
    if (place.column == 0) place.line = reading.startLine != 0 ? reading.startLine : reading.line;
    const std::string_view field(length > 0 ? static_cast<const char*>(bytes) : "", length);
    Hand(reading, [&](const CsvHandlers& handlers) { handlers.onField(handlers.context, field, place); });
    ++place.column;
}

void OnRecordEnd(int, void* data) {
    Reading& reading = *static_cast<Reading*>(data);
    if (reading.place.column > 0) {
        Hand(reading, [&](const CsvHandlers& handlers) { handlers.onRecordEnd(handlers.context, reading.place); });
    }
    reading.place.column = 0;
    reading.startLine = 0;
}

// Lines of nothing but blanks and tabs are passed over whatever the
// separator, as libcsv does where it is not the tab.
bool Blank(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// A line that libcsv would split at its separators alone: no double quote,
// and no CR but the one of a CR LF at its end. Its fields without the line
// end go to fields.
bool PlainLine(std::string_view line, std::string_view& fields) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (std::memchr(line.data(), '"', line.size()) != nullptr) return false;
    if (std::memchr(line.data(), '\r', line.size()) != nullptr) return false;
    fields = line;
    return true;
}

CsvEnd Malformed(csv_parser& parser, const Reading& reading, long long line, const char* parseProblem) {
    CsvEnd end;
    end.place = {line, reading.place.column + 1};
    const int error = csv_error(&parser);
    end.malformed = error == CSV_EPARSE ? parseProblem : error == CSV_ENOMEM ? OutOfMemory : "a field too large";
    return end;
}

// Parses the bytes a line at a time, so that every record knows the line
// where it starts. A line that the bytes cut off before any record of it
// has begun is left in them, to be parsed whole with the next bytes read,
// unless the input ends there or it is too long to hold. False, with end
// set, at malformed CSV.
bool Parse(csv_parser& parser, Reading& reading, std::string& bytes, bool atEnd, CsvEnd& end) {
    std::string_view rest = bytes;
    while (!rest.empty() && !reading.outOfMemory) {
        const std::size_t newline = rest.find('\n');
        const bool cut = newline == std::string_view::npos;
        const std::string_view part = rest.substr(0, cut ? rest.size() : newline + 1);
        if (AtRecordStart(reading)) {
            if (cut && !atEnd && part.size() < ChunkBytes && reading.blankStart.empty()) break;
            if (Blank(part)) {
                // Of a line too long to hold whole, what is blank so far is
                // kept until its end shows whether it is blank.
                if (cut) {
                    try {
                        reading.blankStart += part;
                    } catch (const std::bad_alloc&) {
                        reading.outOfMemory = true;
                    }
                } else {
                    reading.blankStart.clear();
                    ++reading.line;
                }
                rest.remove_prefix(part.size());
                continue;
            }
            std::string_view fields;
            if (reading.byHand && reading.blankStart.empty() && (!cut || atEnd) && PlainLine(part, fields)) {
                Hand(reading, [&](const CsvHandlers& handlers) {
                    handlers.onPlainLine(handlers.context, fields, reading.separator, reading.line);
                });
                if (!cut) ++reading.line;
                rest.remove_prefix(part.size());
                continue;
            }
            reading.startLine = reading.line;
            csv_parse(&parser, reading.blankStart.data(), reading.blankStart.size(), OnField, OnRecordEnd, &reading);
            reading.blankStart.clear();
        }
        if (csv_parse(&parser, part.data(), part.size(), OnField, OnRecordEnd, &reading) != part.size()) {
            end = Malformed(parser, reading, reading.line, "malformed CSV: a double quote out of place");
            return false;
        }
        // A record begun after a lone CR, none of its fields ended yet, starts
        // on this line.
        if (AtRecordStart(reading) && parser.pstate != LibcsvBetweenRecords) reading.startLine = reading.line;
        if (!cut) ++reading.line;
        rest.remove_prefix(part.size());
    }
    bytes.erase(0, bytes.size() - rest.size());
    return true;
}

// Where the search for the header line's separator is.
struct SeparatorSearch {
    bool inHeader = false;  // past the empty and blank lines before it
    bool quoted = false;
    char found = 0;  // 0 until known
};

// Goes on with the search over the next bytes of the file's start.
void SearchSeparator(SeparatorSearch& search, std::string_view bytes) {
    for (const char c : bytes) {
        if (!search.inHeader) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            search.inHeader = true;
        }
        if (c == '"') {
            search.quoted = !search.quoted;
        } else if (search.quoted) {
            continue;
        } else if (c == ',' || c == ';' || c == '\t') {
            search.found = c;
            return;
        } else if (c == '\r' || c == '\n') {
            // A header line of one field.
            search.found = ',';
            return;
        }
    }
}

// Appends one read of fd, of up to ChunkBytes, to bytes: the count read, 0
// at the end of the input, or -1 with errno set.
ssize_t ReadMore(int fd, std::string& bytes) {
    const std::size_t at = bytes.size();
    bytes.resize(at + ChunkBytes);
    ssize_t got = 0;
    do {
        got = read(fd, bytes.data() + at, ChunkBytes);
    } while (got < 0 && errno == EINTR);
    bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return got;
}

}  // namespace

CsvEnd ReadCsv(int fd, const CsvHandlers& handlers, CsvParsing parsing) {
    CsvEnd end;
    // The file's start is held until the separator is known: its header
    // line up to the first separator, and the lines before it.
    std::string bytes;
    // Room for a line held and a read after it.
    bytes.reserve(2 * ChunkBytes);
    SeparatorSearch search;
    std::size_t searched = 0;
    bool markChecked = false;
    bool atEnd = false;
    while (search.found == 0 && !atEnd) {
        const ssize_t got = ReadMore(fd, bytes);
        if (got < 0) {
            end.readError = errno;
            return end;
        }
        atEnd = got == 0;
        if (!markChecked) {
            if (!atEnd && bytes.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(bytes)) continue;
            markChecked = true;
            if (bytes.starts_with(ByteOrderMark)) bytes.erase(0, ByteOrderMark.size());
        }
        SearchSeparator(search, std::string_view(bytes).substr(searched));
        searched = bytes.size();
    }
    Reading reading{handlers, search.found != 0 ? search.found : ',', parsing == CsvParsing::PlainLinesByHand};
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
    csv_set_delim(&parser, static_cast<unsigned char>(reading.separator));
    for (;;) {
        if (!Parse(parser, reading, bytes, atEnd, end) || reading.outOfMemory) break;
        if (atEnd) {
            const long long line = reading.place.column == 0 ? reading.startLine : reading.place.line;
            if (csv_fini(&parser, OnField, OnRecordEnd, &reading) != 0) {
                end = Malformed(parser, reading, line, "malformed CSV: a quoted field is not closed");
            }
            break;
        }
        // After what Parse left, within the room reserved, so that nothing
        // is allocated here.
        const ssize_t got = ReadMore(fd, bytes);
        if (got < 0) {
            end.readError = errno;
            break;
        }
        atEnd = got == 0;
    }
    csv_free(&parser);
    // Memory that runs out is no fault of the file.
    if (reading.outOfMemory || end.malformed == OutOfMemory) throw std::bad_alloc();
    return end;
}

}  // namespace vrt
