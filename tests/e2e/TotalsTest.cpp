// The totals of the table viewer (F6) on the example databases in a real
// terminal, read off the screen and held against vrt-data: the counts
// against `vrt-data totals`, the pages listed for a cell against
// `vrt-data export --format long`.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

const std::string ExamplesDir = std::string(VRT_SOURCE_DIR) + "/examples";
constexpr const char* MarkGlyph = "\u263B";  // code page 437's 2, a marked cell

// The fields of a CSV line: commas split them, double quotes hold commas.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<std::vector<std::string>> CsvLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(CsvFields(line));
    return lines;
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The glyphs of a row, one a column (a blank where the capture ends first).
std::vector<std::string> RowGlyphs(Tmux& tmux, int row) {
    const std::vector<std::vector<StyledCell>> rows = ParseStyledScreen(tmux.StyledScreen());
    std::vector<std::string> glyphs(80, " ");
    for (int column = 1; row <= static_cast<int>(rows.size()) && column <= 80; ++column) {
        if (column <= static_cast<int>(rows[row - 1].size())) glyphs[column - 1] = rows[row - 1][column - 1].text;
    }
    return glyphs;
}

// The glyphs of columns first to last (from 1).
std::string Joined(const std::vector<std::string>& glyphs, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) text += glyphs[static_cast<std::size_t>(column - 1)];
    return text;
}

std::string ScreenText(Tmux& tmux, int row, int first, int last) { return Joined(RowGlyphs(tmux, row), first, last); }

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

struct Example {
    const char* parameterFile;
    long long pages;
    int rows;
    int rowTitleWidth;
    int columns;
    int columnWidth;
};
constexpr Example Avail{"AVAIL.VRT", 13, 7, 12, 16, 4};
constexpr Example Skills{"SKILLS.VRT", 30, 17, 21, 40, 4};

int BlockStart(const Example& example, int column) {
    const int perScreen = (80 - example.rowTitleWidth) / example.columnWidth;
    return example.rowTitleWidth + (column - 1) % perScreen * example.columnWidth;
}

// Starts vrt on a copy of the examples with parameterFile current, and opens
// the viewer.
void OpenViewer(Tmux& tmux, const Example& example) {
    for (const std::string& name : ListDirectory(ExamplesDir)) {
        WriteFile(tmux.File(name), ReadFile(ExamplesDir + "/" + name));
    }
    WriteFile(tmux.File("vRT.dbs"), std::string(example.parameterFile) + "\r\n");
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor("> Press a number")) << tmux.Screen();
    tmux.SendKey("3");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of " + std::to_string(example.pages) + "   page 1")) << tmux.Screen();
}

void LeaveViewerAndExit(Tmux& tmux) {
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor("> Press a number")) << tmux.Screen();
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

// Every count on every column screen, read off the screen: the digits in
// the block after its first column (dots and blanks where no page marks
// the cell), against vrt-data totals --csv.
TEST(Totals, TheExamplesCountsAreThoseOfVrtDataTotals) {
    for (const Example& example : {Avail, Skills}) {
        SCOPED_TRACE(example.parameterFile);
        Tmux tmux;
        OpenViewer(tmux, example);
        const Outcome totals = RunVrtData({"totals", "--csv", example.parameterFile}, tmux.dir());
        ASSERT_EQ(totals.exitCode, 0) << totals.err;
        const std::vector<std::vector<std::string>> table = CsvLines(totals.out);
        ASSERT_EQ(static_cast<int>(table.size()), example.rows + 2) << totals.out;

        tmux.SendKey("F6");
        ASSERT_TRUE(tmux.WaitFor("Totals of " + std::to_string(example.pages) + " pages")) << tmux.Screen();
        EXPECT_TRUE(tmux.WaitFor("TOTALS")) << tmux.Screen();
        const int perScreen = (80 - example.rowTitleWidth) / example.columnWidth;
        int compared = 0;
        for (int first = 1; first <= example.columns; first += perScreen) {
            if (first > 1) {
                // The cursor a column screen on; the titles say when it is shown.
                tmux.SendKeys(std::vector<std::string>(static_cast<std::size_t>(perScreen), "Right"));
                bool shown = false;
                for (int i = 0; i < 250 && !shown; ++i) {
                    const std::vector<std::string> titles = Words(ScreenText(tmux, 1, 1, 80));
                    shown = !titles.empty() && titles[0] == table[0][static_cast<std::size_t>(first)];
                    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                ASSERT_TRUE(shown) << "column screen from " << first << "\n" << tmux.Screen();
            }
            for (int row = 1; row <= example.rows; ++row) {
                const std::vector<std::string> line = RowGlyphs(tmux, row + 1);
                for (int column = first; column < first + perScreen && column <= example.columns; ++column) {
                    const int start = BlockStart(example, column);
                    std::string text = Joined(line, start + 1, start + example.columnWidth - 1);
                    std::erase(text, '.');
                    text = Trimmed(text);
                    const std::vector<std::string>& counts = table[static_cast<std::size_t>(row)];
                    EXPECT_EQ(text.empty() ? "0" : text, counts[static_cast<std::size_t>(column)])
                        << counts[0] << " / " << table[0][static_cast<std::size_t>(column)];
                    ++compared;
                }
            }
        }
        EXPECT_EQ(compared, example.rows * example.columns);
        tmux.SendKey("F6");
        ASSERT_TRUE(tmux.WaitFor("Record 1 of " + std::to_string(example.pages))) << tmux.Screen();
        LeaveViewerAndExit(tmux);
    }
}

// THURSDAY at 14 in the availability grid: the pages the window lists are
// those of the long export's lines for that cell, with their names and
// departments; Enter on the third shows it, the cell marked.
TEST(Totals, ThePagesListedForACellAreThoseOfTheLongExport) {
    Tmux tmux;
    OpenViewer(tmux, Avail);
    const Outcome exported = RunVrtData({"export", "--format", "long", "AVAIL.VRT"}, tmux.dir());
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    std::vector<std::tuple<std::string, std::string, std::string>> wanted;  // page, name, department
    for (const std::vector<std::string>& fields : CsvLines(exported.out)) {
        if (fields.size() == 5 && fields[3] == "THURSDAY" && fields[4] == "14") {
            wanted.emplace_back(fields[0], fields[1], Trimmed(fields[2].substr(0, 20)));
        }
    }
    ASSERT_GE(wanted.size(), 3u);
    ASSERT_LE(wanted.size(), 9u) << "all on the window at once";

    tmux.SendKey("F6");
    ASSERT_TRUE(tmux.WaitFor("Totals of 13 pages")) << tmux.Screen();
    tmux.SendKeys({"Down", "Down", "Down", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Enter"});
    const std::string heading = " " + std::to_string(wanted.size()) + " pages mark THURSDAY / 14";
    ASSERT_TRUE(tmux.WaitFor(heading)) << tmux.Screen();
    std::vector<std::tuple<std::string, std::string, std::string>> listed;
    for (int row = 4; row <= 12; ++row) {
        const std::string line = ScreenText(tmux, row, 10, 64);
        if (Trimmed(line).empty()) continue;
        listed.emplace_back(Trimmed(line.substr(1, 5)), Trimmed(line.substr(8, 25)), Trimmed(line.substr(35)));
    }
    EXPECT_EQ(listed, wanted) << tmux.Screen();

    tmux.SendKeys({"Down", "Down", "Enter"});
    const auto& [page, name, department] = wanted[2];
    ASSERT_TRUE(tmux.WaitFor("Record " + page + " of 13   page 1")) << tmux.Screen();
    EXPECT_EQ(Trimmed(ScreenText(tmux, 9, 1, 25)), name) << tmux.Screen();
    EXPECT_EQ(Trimmed(ScreenText(tmux, 9, 28, 47)), department) << tmux.Screen();
    // THURSDAY is grid row 4 (screen row 5); 14 is column 8, its mark a column into its block.
    EXPECT_EQ(ScreenText(tmux, 5, BlockStart(Avail, 8) + 1, BlockStart(Avail, 8) + 1), MarkGlyph) << tmux.Screen();
    LeaveViewerAndExit(tmux);
}

}  // namespace
}  // namespace e2e
