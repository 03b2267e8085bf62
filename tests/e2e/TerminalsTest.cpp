// The program under the TERM of six common terminals: every key the screens
// use, sent as that terminal's terminfo entry says the terminal sends it, and
// the colours as far as the terminal has them. tmux runs the program with
// that TERM and passes the key bytes on unchanged.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Tab] to edit NAME and DEPARTMENT";
constexpr const char* NameLineHelp = "[Tab] or left/right arrow keys";
constexpr const char* ViewerHelp = "Press [F5] to save database as text file VRT.TXT";
constexpr const char* InformationHeading = "*  INFORMATION  *";
constexpr const char* DeleteQuestion = "Delete y/n ?";
constexpr const char* SavingMessage = "Saving...";
// xterm's F5, which the program also takes when TERM names none.
constexpr const char* XtermF5 = "\x1b[15~";

// ---- terminfo ------------------------------------------------------------------

// A terminfo string as the bytes it stands for: \E, ^X, and the backslash
// escapes of terminfo(5).
std::string Unescape(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '^' && i + 1 < text.size()) {
            const char next = text[++i];
            bytes += next == '?' ? '\x7f' : static_cast<char>(next & 0x1f);
        } else if (c == '\\' && i + 1 < text.size()) {
            const char next = text[++i];
            switch (next) {
            case 'E':
            case 'e': bytes += '\x1b'; break;
            case 'n':
            case 'l': bytes += '\n'; break;
            case 'r': bytes += '\r'; break;
            case 't': bytes += '\t'; break;
            case 'b': bytes += '\b'; break;
            case 'f': bytes += '\f'; break;
            case 's': bytes += ' '; break;
            default:
                if (next >= '0' && next <= '7') {
                    int value = next - '0';
                    for (int digits = 1; digits < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
                         ++digits) {
                        value = value * 8 + (text[++i] - '0');
                    }
                    bytes += static_cast<char>(value == 0 ? 0x80 : value);
                } else {
                    bytes += next;  // \\ \, \: \^
                }
            }
        } else {
            bytes += c;
        }
    }
    return bytes;
}

// The string capabilities of a terminal type, as infocmp prints them.
std::map<std::string, std::string> StringCapabilities(const std::string& term) {
    std::string infocmp = "infocmp";
    for (const char* candidate : {"/usr/bin/infocmp", "/bin/infocmp", "/usr/local/bin/infocmp"}) {
        if (access(candidate, X_OK) == 0) infocmp = candidate;
    }
    const Outcome outcome = RunWithoutTerminal({infocmp, "-1", "-x", term}, "/");
    std::map<std::string, std::string> capabilities;
    std::size_t start = 0;
    while (start < outcome.out.size()) {
        std::size_t end = outcome.out.find('\n', start);
        if (end == std::string::npos) end = outcome.out.size();
        std::string line = outcome.out.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] != '\t' || line.back() != ',') continue;
        line = line.substr(1, line.size() - 2);
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) capabilities[line.substr(0, equals)] = Unescape(line.substr(equals + 1));
    }
    return capabilities;
}

// ---- the screen ---------------------------------------------------------------

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls the styled screen until the check holds; false after the timeout.
bool WaitForScreen(Tmux& tmux, const std::function<bool(const std::vector<std::vector<StyledCell>>&)>& check,
                   int timeoutMs = 3000) {
    for (int waited = 0;; waited += 20) {
        if (check(ParseStyledScreen(tmux.StyledScreen()))) return true;
        if (waited >= timeoutMs) return false;
        SleepMs(20);
    }
}

const StyledCell& At(const std::vector<std::vector<StyledCell>>& rows, int row, int column) {
    static const StyledCell blank{" "};
    if (row > static_cast<int>(rows.size()) || column > static_cast<int>(rows[row - 1].size())) return blank;
    return rows[row - 1][column - 1];
}

// The cells of the grid area (rows 1 to 20) that hold a cursor star.
std::vector<std::pair<int, int>> Stars(const std::vector<std::vector<StyledCell>>& rows) {
    std::vector<std::pair<int, int>> stars;
    for (int row = 1; row <= 20 && row <= static_cast<int>(rows.size()); ++row) {
        for (int column = 1; column <= static_cast<int>(rows[row - 1].size()); ++column) {
            if (rows[row - 1][column - 1].text == "*") stars.push_back({row, column});
        }
    }
    return stars;
}

// ---- colours ------------------------------------------------------------------

enum class Colours { Xterm256, Eight, None };

// A cell as the terminal should show a PC colour pair.
struct Style {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
};

// The nearest xterm colours of the PC colours the editor uses.
int XtermColour(int pc) {
    const std::map<int, int> nearest{{0, 16}, {1, 19}, {7, 145}, {10, 83}, {11, 87}, {14, 227}, {15, 231}};
    return nearest.at(pc);
}

// PC colours are blue, green, cyan, red... where ANSI has red, green, yellow, blue...
int AnsiColour(int pc) {
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi[pc & 7];
}

Style Expected(Colours colours, int foreground, int background) {
    Style style;
    switch (colours) {
    case Colours::Xterm256:
        style.foreground = XtermColour(foreground);
        style.background = XtermColour(background);
        break;
    case Colours::Eight:
        style.foreground = AnsiColour(foreground);
        style.background = AnsiColour(background);
        style.bold = foreground >= 8;
        break;
    case Colours::None:
        style.bold = foreground >= 8;
        style.reverse = background != 0;
        break;
    }
    return style;
}

// The cell's style, the terminal's default colours taken as light grey on
// black where a terminal of eight colours has them for the PC's own.
Style Shown(Colours colours, const StyledCell& cell) {
    Style style{cell.foreground, cell.background, cell.bold, cell.reverse};
    if (colours == Colours::Eight) {
        if (style.foreground < 0) style.foreground = 7;
        if (style.background < 0) style.background = 0;
    }
    return style;
}

std::string Describe(const Style& style) {
    return "fg " + std::to_string(style.foreground) + " bg " + std::to_string(style.background) +
           (style.bold ? " bold" : "") + (style.reverse ? " reverse" : "");
}

// ---- the run --------------------------------------------------------------------

struct TerminalCase {
    const char* term;
    Colours colours;
};

// Three rows by five columns of four, row titles six wide; one page, marked
// at row 1, column 1, named ANN of LAB. Column 1's mark stands at screen
// column 7, column 2's at 11; the stars go either side.
constexpr int RecordLength = 15 + 25 + 30;

void WriteDatabase(const std::string& dir) {
    WriteFile(dir + "/vRT.dbs", "K.VRT\r\n");
    WriteFile(dir + "/K.VRT",
              "K.@#@\r\n 3 \r\n 6 \r\n 5 \r\n 4 \r\nR1\r\nR2\r\nR3\r\nA\r\nB\r\nC\r\nD\r\nE\r\n");
    std::string page(15, ' ');
    page[0] = '\x02';
    WriteFile(dir + "/K.@#@", page + "ANN" + std::string(22, ' ') + "LAB" + std::string(27, ' '));
}

void RunOneTerminal(const TerminalCase& c) {
    std::map<std::string, std::string> keys = StringCapabilities(c.term);
    for (const char* name : {"kcuu1", "kcud1", "kcub1", "kcuf1", "kpp", "knp", "kich1", "kdch1", "kf1", "kbs"}) {
        ASSERT_EQ(keys.count(name), 1u) << c.term << " has no " << name;
    }
    // A VT220's F5 is its Break key and sends nothing; terminals that call
    // themselves vt220 send xterm's F5.
    const std::string f5 = keys.count("kf5") ? keys["kf5"] : XtermF5;

    Tmux::Options options;
    options.term = c.term;
    Tmux tmux(options);
    WriteDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendBytes("2");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 1")) << tmux.Screen();

    // The colours, with the cursor's stars beside the mark of row 1, column 1.
    const auto rows = ParseStyledScreen(tmux.StyledScreen());
    const struct {
        const char* what;
        int row, column;
        const char* text;
        int foreground, background;
    } cells[] = {
        {"column title", 1, 7, "A", 11, 0},   {"mark", 2, 7, "\u263b", 14, 0}, {"cursor star", 2, 6, "*", 10, 0},
        {"guide line", 3, 6, ".", 7, 0},      {"name", 5, 1, "A", 15, 1},     {"help", 21, 2, "M", 0, 7},
    };
    for (const auto& cell : cells) {
        const StyledCell& shown = At(rows, cell.row, cell.column);
        EXPECT_EQ(shown.text, cell.text) << cell.what << "\n" << tmux.Screen();
        EXPECT_EQ(Describe(Shown(c.colours, shown)), Describe(Expected(c.colours, cell.foreground, cell.background)))
            << cell.what;
    }

    // Each arrow moves the stars; then back to where they started.
    const struct {
        const char* key;
        int row, left;
    } moves[] = {{"kcuf1", 2, 10}, {"kcud1", 3, 10}, {"kcub1", 3, 6}, {"kcuu1", 2, 6}};
    for (const auto& move : moves) {
        tmux.SendBytes(keys[move.key]);
        const std::vector<std::pair<int, int>> expected{{move.row, move.left}, {move.row, move.left + 2}};
        EXPECT_TRUE(WaitForScreen(tmux, [&](const auto& screen) { return Stars(screen) == expected; }))
            << move.key << "\n" << tmux.Screen();
    }

    tmux.SendBytes(keys["kich1"]);
    EXPECT_TRUE(tmux.WaitFor("Record 1 of 2")) << "Insert\n" << tmux.Screen();
    tmux.SendBytes(keys["knp"]);
    EXPECT_TRUE(tmux.WaitFor("Record 2 of 2")) << "Page Down\n" << tmux.Screen();
    tmux.SendBytes(keys["kpp"]);
    EXPECT_TRUE(tmux.WaitFor("Record 1 of 2")) << "Page Up\n" << tmux.Screen();
    tmux.SendBytes(keys["kdch1"]);
    EXPECT_TRUE(tmux.WaitFor(DeleteQuestion)) << "Delete\n" << tmux.Screen();
    tmux.SendBytes("n\r");
    EXPECT_TRUE(tmux.WaitUntilGone(DeleteQuestion)) << "Enter\n" << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();

    // Tab, two letters and Backspace in the name of the inserted page;
    // Enter stores it.
    tmux.SendBytes("\t");
    EXPECT_TRUE(tmux.WaitFor(NameLineHelp)) << "Tab\n" << tmux.Screen();
    tmux.SendBytes("XY");
    EXPECT_TRUE(WaitForScreen(tmux, [](const auto& screen) { return At(screen, 5, 2).text == "Y"; })) << tmux.Screen();
    tmux.SendBytes(keys["kbs"]);
    EXPECT_TRUE(WaitForScreen(tmux, [](const auto& screen) { return At(screen, 5, 2).text != "Y"; }))
        << "Backspace\n" << tmux.Screen();
    tmux.SendBytes("\r");
    EXPECT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    EXPECT_EQ(ReadFile(tmux.File("K.@#@")).substr(15, 25), "X" + std::string(24, ' '));

    tmux.SendBytes(keys["kf1"]);
    EXPECT_TRUE(tmux.WaitFor(InformationHeading)) << "F1\n" << tmux.Screen();
    tmux.SendBytes("\r");
    EXPECT_TRUE(tmux.WaitUntilGone(InformationHeading)) << tmux.Screen();

    tmux.SendBytes("\x1b");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << "Esc\n" << tmux.Screen();
    tmux.SendBytes("3");
    ASSERT_TRUE(tmux.WaitFor(ViewerHelp)) << tmux.Screen();
    tmux.SendBytes(f5);
    EXPECT_TRUE(tmux.WaitFor(SavingMessage)) << "F5\n" << tmux.Screen();
    EXPECT_TRUE(tmux.WaitUntilGone(SavingMessage)) << tmux.Screen();
    const std::string exported = ReadFile(tmux.File("VRT.TXT"));
    EXPECT_NE(exported.find("\r\nX - \r\n"), std::string::npos) << exported;
    EXPECT_NE(exported.find("\r\nANN - LAB\r\n"), std::string::npos) << exported;
    tmux.SendBytes("\x1b");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendBytes("4");
    ASSERT_TRUE(tmux.WaitForExit(5000)) << tmux.Screen();
    EXPECT_EQ(tmux.ExitStatus(), 0);
    EXPECT_EQ(ReadFile(tmux.File("K.@#@")).size(), 2u * RecordLength);
}

TEST(Terminals, EveryKeyDecodesAndColoursFallBackAsTheTerminalAllows) {
    const TerminalCase cases[] = {
        {"xterm-256color", Colours::Xterm256}, {"xterm", Colours::Eight},
        {"screen-256color", Colours::Xterm256}, {"tmux-256color", Colours::Xterm256},
        {"linux", Colours::Eight},              {"vt220", Colours::None},
    };
    for (const TerminalCase& c : cases) {
        SCOPED_TRACE(c.term);
        RunOneTerminal(c);
    }
}

}  // namespace
}  // namespace e2e
