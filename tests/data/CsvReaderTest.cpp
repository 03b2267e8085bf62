// Lines split by hand against the same lines through libcsv: the records,
// the places of their fields and how reading ends must be the same.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/CsvReader.h"
#include "support/TempDirectory.h"

namespace vrt {
namespace {

using namespace std::string_literals;

constexpr std::size_t ReadBytes = 256 * 1024;

// What the reader handed over: a record a line, "line:[field][field]...",
// with a ? where a field or the end does not come at the place that follows
// on from the fields before it; then how reading ended, when not at the end.
struct Log {
    std::string text;
    long long line = 0;
    std::size_t fields = 0;
};

void LogField(void* context, std::string_view field, const CsvPlace& place) {
    Log& log = *static_cast<Log*>(context);
    if (place.column == 0) {
        log.line = place.line;
        log.fields = 0;
        log.text += std::to_string(place.line) + ":";
    }
    if (place.line != log.line || place.column != log.fields) log.text += "?";
    log.text += '[';
    log.text += field;
    log.text += ']';
    ++log.fields;
}

void LogEnd(void* context, const CsvPlace& end) {
    Log& log = *static_cast<Log*>(context);
    log.text += end.line == log.line && end.column == log.fields ? "\n" : "?\n";
}

// As a handler is to take a plain line.
void LogPlainLine(void* context, std::string_view fields, char separator, long long line) {
    const auto logField = [context, line](std::string_view field, std::size_t column) {
        LogField(context, field, CsvPlace{line, column});
    };
    const std::size_t count = SplitPlainLine(fields, separator, logField);
    LogEnd(context, CsvPlace{line, count});
}

std::string Read(CsvParsing parsing) {
    const int fd = open("in.csv", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    Log log;
    const CsvEnd end = ReadCsv(fd, CsvHandlers{&log, LogPlainLine, LogField, LogEnd}, parsing);
    close(fd);
    if (!end.malformed.empty()) {
        log.text += "! " + std::to_string(end.place.line) + "," + std::to_string(end.place.column) + ": ";
        log.text += end.malformed;
    }
    return log.text;
}

// What a file gives split by hand, and through libcsv alone.
struct BothWays {
    std::string byHand;
    std::string throughLibcsv;
};

BothWays ReadBothWays(const std::string& csv) {
    WriteFile("in.csv", csv);
    return {Read(CsvParsing::PlainLinesByHand), Read(CsvParsing::AllThroughLibcsv)};
}

// A line of count fields "0" and "1" by turns, with its record as logged.
struct Fields {
    std::string csv;
    std::string logged;
};

Fields Digits(std::size_t count, char separator, const char* lineEnd) {
    Fields line;
    for (std::size_t n = 0; n < count; ++n) {
        const char digit = n % 2 == 0 ? '0' : '1';
        if (n > 0) line.csv += separator;
        line.csv += digit;
        line.logged += '[';
        line.logged += digit;
        line.logged += ']';
    }
    line.csv += lineEnd;
    return line;
}

struct ReaderCase {
    const char* label;
    std::string csv;
    std::string logged;
};

void ExpectBothWays(const ReaderCase& c) {
    SCOPED_TRACE(c.label);
    const BothWays read = ReadBothWays(c.csv);
    EXPECT_EQ(read.byHand, c.logged);
    EXPECT_EQ(read.throughLibcsv, read.byHand);
}

TEST(CsvReader, LinesSplitByHandGiveLibcsvsRecords) {
    TempDirectory dir;
    const ReaderCase cases[] = {
        {"CR LF", "a,b\r\nc,d\r\n", "1:[a][b]\n2:[c][d]\n"},
        {"LF alone and no line end at the end", "a,b\nc,d", "1:[a][b]\n2:[c][d]\n"},
        {"a CR at the very end", "a,b\nc,d\r", "1:[a][b]\n2:[c][d]\n"},
        {"empty fields", "a,,b,\n,,\n,\n", "1:[a][][b][]\n2:[][][]\n3:[][]\n"},
        {"blanks and tabs around fields", " a , b\t,\t c  d \n", "1:[a][b][c  d]\n"},
        {"semicolons", "a;b,c; d \r\n1;\t2\t\r\n", "1:[a][b,c][d]\n2:[1][2]\n"},
        {"tabs: only blanks dropped, a line of tabs and blanks passed over",
         "a\tb c\t d \n\t\tx\n \t \n1\t\t\n", "1:[a][b c][d]\n2:[][][x]\n4:[1][][]\n"},
        {"quoted fields", "a,b\n\"x,y\", \"he said \"\"hi\"\"\" \n\" q \",\"\"\n",
         "1:[a][b]\n2:[x,y][he said \"hi\"]\n3:[ q ][]\n"},
        {"a quoted field across lines", "a,b\n\"x\r\ny\",z\nq,r\n", "1:[a][b]\n2:[x\r\ny][z]\n4:[q][r]\n"},
        {"a lone CR ends a record within its line", "a,b\rc,d\r\re\nf\n", "1:[a][b]\n1:[c][d]\n1:[e]\n2:[f]\n"},
        {"a record begun after a lone CR, on to the next lines", "a,b\rc,\"d\n \t\n\"\r\n\t\ne\n",
         "1:[a][b]\n1:[c][d\n \t\n]\n5:[e]\n"},
        {"a quoted field begun after a lone CR", "a,b\r\"c\n\t\nd\",e\nf\n", "1:[a][b]\n1:[c\n\t\nd][e]\n4:[f]\n"},
        {"a byte-order mark, empty and blank lines", "\xEF\xBB\xBF\r\n  \r\na,b\r\n\r\n\t\r\nc\r\n\n",
         "3:[a][b]\n6:[c]\n"},
        {"control bytes and a zero byte", "a,b\n\0,\f\x1b,\xC3\xA9\n"s, "1:[a][b]\n2:[\0][\f\x1b][\xC3\xA9]\n"s},
        {"a stray quote", "a,b\nc,d\"e,f\n", "1:[a][b]\n2:[c]! 2,2: malformed CSV: a double quote out of place"},
        {"text after a closing quote", "a,b\n\"c\"d,e\n",
         "1:[a][b]\n! 2,1: malformed CSV: a double quote out of place"},
        {"a quote not closed", "a,b\n1,\"2\n3\n", "1:[a][b]\n2:[1]! 2,2: malformed CSV: a quoted field is not closed"},
    };
    for (const ReaderCase& c : cases) ExpectBothWays(c);
}

// Lines cut off by the end of a read: held for the next when they are
// shorter than a read, parsed in parts through libcsv when they are longer.
TEST(CsvReader, LinesAcrossTheEndsOfReadsGiveLibcsvsRecords) {
    TempDirectory dir;
    std::vector<ReaderCase> cases;
    for (const char separator : {',', ';', '\t'}) {
        const std::string header = std::string("h") + separator + "h\n";
        // Lines of 3,401 bytes, as exported, over several reads.
        const Fields line = Digits(1700, separator, "\r\n");
        ReaderCase many{"many lines", header, "1:[h][h]\n"};
        for (int n = 2; n <= 300; ++n) {
            many.csv += line.csv;
            many.logged += std::to_string(n) + ":" + line.logged + "\n";
        }
        cases.push_back(many);
        // A line longer than a read between short ones, and the last line
        // without a line end.
        const Fields longLine = Digits(ReadBytes, separator, "\n");
        const Fields last = Digits(3, separator, "");
        cases.push_back({"a line longer than a read", header + longLine.csv + last.csv,
                         "1:[h][h]\n2:" + longLine.logged + "\n3:" + last.logged + "\n"});
        // A line blank for more than a read, and one that goes on to fields.
        const std::string blanks(ReadBytes + 10, ' ');
        cases.push_back({"lines blank for more than a read", header + blanks + "\n" + blanks + last.csv + "\n",
                         "1:[h][h]\n3:" + last.logged + "\n"});
        // A line that a read cuts off in a quoted field.
        cases.push_back({"a quoted field across the end of a read",
                         header + std::string(ReadBytes - header.size() - 4, '\n') + "1" + separator + "\"a\nb\"\r\n",
                         "1:[h][h]\n" + std::to_string(ReadBytes - header.size() - 2) + ":[1][a\nb]\n"});
    }
    for (const ReaderCase& c : cases) ExpectBothWays(c);
}

// Files of the bytes that matter to CSV, in every order a seeded generator
// makes: the two ways must agree on each.
TEST(CsvReader, RandomFilesGiveLibcsvsRecords) {
    TempDirectory dir;
    std::mt19937 random(7);
    const std::string bytes = "01,,;;\t\t  \"\r\n\n\nab";
    int malformed = 0, wellFormed = 0;
    for (int file = 0; file < 2000; ++file) {
        std::string csv(std::uniform_int_distribution<std::size_t>(0, 80)(random), ' ');
        for (char& c : csv) c = bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)];
        const BothWays read = ReadBothWays(csv);
        ASSERT_EQ(read.byHand, read.throughLibcsv) << testing::PrintToString(csv);
        if (read.byHand.find("! ") != std::string::npos) {
            ++malformed;
        } else if (!read.byHand.empty()) {
            ++wellFormed;
        }
    }
    // Both kinds of file came often.
    EXPECT_GT(malformed, 100);
    EXPECT_GT(wellFormed, 100);
}

// Long files of well-formed lines, plain or not, of up to thousands of
// fields, so that reads end at every kind of place.
TEST(CsvReader, RandomLongFilesGiveLibcsvsRecords) {
    TempDirectory dir;
    std::mt19937 random(11);
    // Plain lines take the first three fields and the first two line ends.
    const char* const fields[] = {
        "0", "1", "", " 1 ", "\t0", "ab", "\"a,b;c\tx\"", "\"x\r\ny\"", "\"\"\"\"", " \"q\" ",
    };
    const char* const lineEnds[] = {"\r\n", "\n", "\r", "\r\n \t\r\n"};
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    for (const char separator : {',', ';', '\t'}) {
        for (int file = 0; file < 2; ++file) {
            std::string csv = std::string("h") + separator + "h\r\n";
            while (csv.size() < 3 * ReadBytes) {
                // Mostly plain lines, as exports write them.
                const bool plain = pick(4) != 0;
                const std::size_t count = 1 + pick(pick(10) == 0 ? 20000 : 2000);
                for (std::size_t n = 0; n < count; ++n) {
                    if (n > 0) csv += separator;
                    csv += fields[plain ? pick(3) : pick(std::size(fields))];
                }
                csv += lineEnds[plain ? pick(2) : pick(std::size(lineEnds))];
            }
            const BothWays read = ReadBothWays(csv);
            ASSERT_EQ(read.byHand.find("! "), std::string::npos) << "a file made malformed";
            ASSERT_TRUE(read.byHand == read.throughLibcsv) << "file " << file << ", separator " << separator;
        }
    }
}

}  // namespace
}  // namespace vrt
