#include "data/CsvReader.h"

#include <csv.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace vrt {

namespace {

constexpr std::size_t ChunkBytes = 256 * 1024;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* OutOfMemory = "out of memory";

struct Reading {
    const CsvHandlers& handlers;
    CsvPlace place{};         // of the next field
    long long line = 1;       // the line being parsed
    long long startLine = 0;  // the first line of the record being parsed; 0 while none has begun
    // A handler ran out of memory: no more are called, and ReadCsv throws
    // once libcsv is done, as an exception may not pass through its C.
    bool outOfMemory = false;
};

void OnField(void* bytes, std::size_t length, void* data) {
    Reading& reading = *static_cast<Reading*>(data);
    CsvPlace& place = reading.place;
    // A lone CR ends a record within a line, so the next one starts there.
    if (place.column == 0) place.line = reading.startLine != 0 ? reading.startLine : reading.line;
    if (!reading.outOfMemory) {
        try {
            reading.handlers.onField(reading.handlers.context,
                                     std::string_view(length > 0 ? static_cast<const char*>(bytes) : "", length), place);
        } catch (const std::bad_alloc&) {
            reading.outOfMemory = true;
        }
    }
    ++place.column;
}

void OnRecordEnd(int, void* data) {
    Reading& reading = *static_cast<Reading*>(data);
    if (reading.place.column > 0 && !reading.outOfMemory) {
        try {
            reading.handlers.onRecordEnd(reading.handlers.context, reading.place);
        } catch (const std::bad_alloc&) {
            reading.outOfMemory = true;
        }
    }
    reading.place.column = 0;
    reading.startLine = 0;
}

// libcsv passes over lines of nothing but blanks and tabs.
bool Blank(std::string_view line) { return line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

CsvEnd Malformed(csv_parser& parser, const Reading& reading, long long line, const char* parseProblem) {
    CsvEnd end;
    end.place = {line, reading.place.column + 1};
    const int error = csv_error(&parser);
    end.malformed = error == CSV_EPARSE ? parseProblem : error == CSV_ENOMEM ? OutOfMemory : "a field too large";
    return end;
}

// Parses the bytes a line at a time, so that every record knows the line
// where it starts; false, with end set, at malformed CSV.
bool Parse(csv_parser& parser, Reading& reading, std::string_view bytes, CsvEnd& end) {
    while (!bytes.empty() && !reading.outOfMemory) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view part = bytes.substr(0, newline == std::string_view::npos ? bytes.size() : newline + 1);
        if (reading.place.column == 0 && reading.startLine == 0 && !Blank(part)) reading.startLine = reading.line;
        if (csv_parse(&parser, part.data(), part.size(), OnField, OnRecordEnd, &reading) != part.size()) {
            end = Malformed(parser, reading, reading.line, "malformed CSV: a double quote out of place");
            return false;
        }
        if (newline != std::string_view::npos) ++reading.line;
        bytes.remove_prefix(part.size());
    }
    return true;
}

}  // namespace

CsvEnd ReadCsv(int fd, const CsvHandlers& handlers) {
    CsvEnd end;
    std::string chunk(ChunkBytes, '\0');
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
    Reading reading{handlers};
    bool atStart = true;
    std::size_t held = 0;  // bytes read at the start that may begin a byte-order mark
    for (;;) {
        const ssize_t got = read(fd, chunk.data() + held, chunk.size() - held);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            end.readError = errno;
            break;
        }
        std::string_view bytes(chunk.data(), held + static_cast<std::size_t>(got));
        if (atStart) {
            if (got > 0 && bytes.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(bytes)) {
                held = bytes.size();
                continue;
            }
            atStart = false;
            held = 0;
            if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
        }
        if (!Parse(parser, reading, bytes, end) || reading.outOfMemory) break;
        if (got == 0) {
            const long long line = reading.place.column == 0 ? reading.startLine : reading.place.line;
            if (csv_fini(&parser, OnField, OnRecordEnd, &reading) != 0) {
                end = Malformed(parser, reading, line, "malformed CSV: a quoted field is not closed");
            }
            break;
        }
    }
    csv_free(&parser);
    // Memory that runs out is no fault of the file.
    if (reading.outOfMemory || end.malformed == OutOfMemory) throw std::bad_alloc();
    return end;
}

}  // namespace vrt
