#pragma once
// What the tests of who, gaps and report share: the example databases copied
// into the working directory, a database opened as the commands open it, and
// the CSV that export and totals write read back into fields.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/answers/ExportCommand.h"
#include "data/source/DataSource.h"

namespace vrt {

inline void CopyExamples() {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VRT_SOURCE_DIR) + "/examples")) {
        std::filesystem::copy_file(entry.path(), entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// A database of the working directory, open while it lives.
struct OpenedDatabase {
    Database database;
    explicit OpenedDatabase(const std::string& parameterFile) {
        std::string error;
        EXPECT_TRUE(OpenDatabase(parameterFile, database, error)) << error;
    }
    ~OpenedDatabase() { CloseDatabase(database); }
    OpenedDatabase(const OpenedDatabase&) = delete;
    OpenedDatabase& operator=(const OpenedDatabase&) = delete;
};

// The lines of CSV text as export writes it (CR LF, RFC 4180 quotes), each
// split into its fields; the header line included.
inline std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            fields.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(fields));
            fields.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

// What a command called in the program's own way wrote and returned.
struct Answer {
    int status = -1;
    std::string out;
    std::string err;
};

template <typename Command>
Answer Answered(Command command) {
    std::ostringstream out, err;
    Answer answer;
    answer.status = command(out, err);
    answer.out = out.str();
    answer.err = err.str();
    return answer;
}

// The counts of totals --csv, by row title and column title.
inline std::map<std::pair<std::string, std::string>, long long> TotalsByCell(const Database& database) {
    const Answer totals =
        Answered([&](std::ostream& out, std::ostream& err) { return ShowTotals(database, true, out, err); });
    EXPECT_EQ(totals.status, ExitSuccess) << totals.err;
    const std::vector<std::vector<std::string>> rows = CsvRows(totals.out);
    std::map<std::pair<std::string, std::string>, long long> counts;
    // The header's first field is empty; the last row and column are the sums.
    for (std::size_t row = 1; row + 1 < rows.size(); ++row) {
        for (std::size_t column = 1; column + 1 < rows[0].size(); ++column) {
            counts[{rows[row][0], rows[0][column]}] = std::stoll(rows[row][column]);
        }
    }
    return counts;
}

}  // namespace vrt
