// The program under the TERM of six common terminals: every key the screens
// use, sent as that terminal's terminfo entry says the terminal sends it, and
// the colours as far as the terminal has them; the keys as the other five
// send them, as when TERM names another terminal than the one typed on; keys
// no screen uses, which leave every screen as it was; Shift with the arrows
// in every form, which the screens without a block take as the arrows; and
// the terminal's own cursor, shown only while a line is typed. tmux runs the
// program with that TERM and passes the key bytes on unchanged.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

std::string CursorShownAt(int row, int column) { return "shown " + std::to_string(row) + "," + std::to_string(column); }

// The terminal's own cursor as tmux has it: "hidden", or "shown" and its
// row and column from 1.
std::string TerminalCursor(Tmux& tmux) {
    std::istringstream in(
        tmux.Command({"display-message", "-p", "-t", "e2e", "#{cursor_flag} #{cursor_y} #{cursor_x}"}));
    int visible = 0;
    int y = 0;
    int x = 0;
    in >> visible >> y >> x;
    return visible == 0 ? "hidden" : CursorShownAt(y + 1, x + 1);
}

bool WaitForCursor(Tmux& tmux, const std::string& expected, int timeoutMs = 3000) {
    for (int waited = 0;; waited += 20) {
        if (TerminalCursor(tmux) == expected) return true;
        if (waited >= timeoutMs) return false;
        SleepMs(20);
    }
}

// Where the text stands on the screen: its row and the column of its first
// character, from 1; row 0 when it is not there.
std::pair<int, int> Find(Tmux& tmux, const std::string& text) {
    const std::vector<std::string> lines = tmux.Lines();
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const std::size_t at = lines[row].find(text);
        if (at == std::string::npos) continue;
        int column = 1;
        for (std::size_t i = 0; i < at; ++i) column += (lines[row][i] & 0xC0) != 0x80;  // UTF-8 lead bytes
        return {static_cast<int>(row) + 1, column};
    }
    return {0, 0};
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

// Waits for the cursor's stars on both sides of the mark at screen column left + 1.
bool StarsAt(Tmux& tmux, int row, int left) {
    const std::vector<std::pair<int, int>> expected{{row, left}, {row, left + 2}};
    return WaitForScreen(tmux, [&](const auto& screen) { return Stars(screen) == expected; });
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

    // The terminal's cursor stays hidden outside a typed line.
    EXPECT_EQ(TerminalCursor(tmux), "hidden");

    // Each arrow moves the stars; then back to where they started.
    const struct {
        const char* key;
        int row, left;
    } moves[] = {{"kcuf1", 2, 10}, {"kcud1", 3, 10}, {"kcub1", 3, 6}, {"kcuu1", 2, 6}};
    for (const auto& move : moves) {
        tmux.SendBytes(keys[move.key]);
        EXPECT_TRUE(StarsAt(tmux, move.row, move.left)) << move.key << "\n" << tmux.Screen();
    }
    // Arrows that arrive in one write, as over a slow link or from a held
    // key, move one cell each.
    tmux.SendBytes(keys["kcuf1"] + keys["kcuf1"] + keys["kcud1"]);
    EXPECT_TRUE(StarsAt(tmux, 3, 14)) << "Right Right Down in one write\n" << tmux.Screen();
    tmux.SendBytes(keys["kcuu1"] + keys["kcub1"] + keys["kcub1"]);
    EXPECT_TRUE(StarsAt(tmux, 2, 6)) << "Up Left Left in one write\n" << tmux.Screen();

    tmux.SendBytes(keys["kich1"]);
    EXPECT_TRUE(tmux.WaitFor("Record 1 of 2")) << "Insert\n" << tmux.Screen();
    tmux.SendBytes(keys["knp"]);
    EXPECT_TRUE(tmux.WaitFor("Record 2 of 2")) << "Page Down\n" << tmux.Screen();
    tmux.SendBytes(keys["kpp"]);
    EXPECT_TRUE(tmux.WaitFor("Record 1 of 2")) << "Page Up\n" << tmux.Screen();
    tmux.SendBytes(keys["kdch1"]);
    EXPECT_TRUE(tmux.WaitFor(DeleteQuestion)) << "Delete\n" << tmux.Screen();
    // While the answer is typed the terminal's cursor stands where it goes,
    // after "? ", and is hidden again once it is given.
    const auto [questionRow, questionColumn] = Find(tmux, DeleteQuestion);
    const int answerColumn = questionColumn + static_cast<int>(std::string(DeleteQuestion).size()) + 1;
    EXPECT_TRUE(WaitForCursor(tmux, CursorShownAt(questionRow, answerColumn))) << TerminalCursor(tmux);
    tmux.SendBytes("n");
    EXPECT_TRUE(WaitForCursor(tmux, CursorShownAt(questionRow, answerColumn + 1))) << TerminalCursor(tmux);
    tmux.SendBytes("\r");
    EXPECT_TRUE(tmux.WaitUntilGone(DeleteQuestion)) << "Enter\n" << tmux.Screen();
    EXPECT_TRUE(WaitForCursor(tmux, "hidden")) << TerminalCursor(tmux);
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

const TerminalCase Matrix[] = {
    {"xterm-256color", Colours::Xterm256}, {"xterm", Colours::Eight},
    {"screen-256color", Colours::Xterm256}, {"tmux-256color", Colours::Xterm256},
    {"linux", Colours::Eight},              {"vt220", Colours::None},
};

TEST(Terminals, EveryKeyDecodesAndColoursFallBackAsTheTerminalAllows) {
    for (const TerminalCase& c : Matrix) {
        SCOPED_TRACE(c.term);
        RunOneTerminal(c);
    }
}

// ---- the keys of the other terminals ---------------------------------------------

using Capabilities = std::map<std::string, std::string>;

// Every form in which the terminals of the matrix send these keys, each once,
// after the forms given.
std::vector<std::string> FormsOf(const std::vector<Capabilities>& terminals, const std::vector<std::string>& names,
                                 std::vector<std::string> forms = {}) {
    for (const Capabilities& terminal : terminals) {
        for (const std::string& name : names) {
            const auto found = terminal.find(name);
            if (found != terminal.end() && std::find(forms.begin(), forms.end(), found->second) == forms.end()) {
                forms.push_back(found->second);
            }
        }
    }
    return forms;
}

// Keys no screen acts on: Home, End, the function keys besides F1 to F6
// and Ctrl with the arrows in every terminal's form, other keys with
// modifiers, Alt with letters, digits and control keys, and sequences no
// key sends. Esc on its own or before a letter would leave the screen or
// type the letter; none of these may. The two cut-off ones go first, so
// that what follows them breaks them off.
std::vector<std::string> IgnoredKeys(const std::vector<Capabilities>& terminals) {
    std::vector<std::string> keys{"\x1bO", "\x1b["};
    const std::vector<std::string> unused{"khome", "kend", "kf7",  "kf8",  "kf9", "kf10",
                                          "kf11",  "kf12", "kUP5", "kDN5", "kLFT5", "kRIT5"};
    for (std::string form : FormsOf(terminals, unused)) keys.push_back(std::move(form));
    for (const char* key : {"\x1b[H",    "\x1b[F",    "\x1b[1~",   "\x1b[4~",   "\x1b[7~",   "\x1b[8~",    "\x1bOH",
                            "\x1bOF",    "\x1b[1;5A", "\x1b[1;5B", "\x1b[1;5C", "\x1b[1;5D", "\x1b[1;3C",  "\x1b[1;5H",
                            "\x1b[5;5~", "\x1b[1;2P", "\x1b[Z",    "\x1b[99~",  "\x1b[[F",   "\x1b" "a",   "\x1bx",
                            "\x1bh",     "\x1bH",     "\x1bq",     "\x1b" "1",  "\x1b" "2",  "\x1b\r",     "\x1b\t",
                            "\x1b\x7f",  "\x1b\x1b[A", "\x1b\x1bOB"}) {
        keys.emplace_back(key);
    }
    return keys;
}

void SendEach(Tmux& tmux, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) tmux.SendBytes(key);
}

// Shift with an arrow in the forms of the terminals of the matrix, and of
// those that send only the modifier (ESC [ 2 A, ESC O 2 A) or a small letter
// (rxvt's ESC [ a).
std::vector<std::string> ShiftForms(const std::vector<Capabilities>& terminals, const std::vector<std::string>& names,
                                    char letter) {
    const std::string plain(1, letter);
    const std::string small(1, static_cast<char>(letter - 'A' + 'a'));
    return FormsOf(terminals, names, {"\x1b[" + small, "\x1b[2" + plain, "\x1bO2" + plain});
}

void RunWithEveryTerminalsKeys(const TerminalCase& c, const std::vector<Capabilities>& terminals) {
    Capabilities own = StringCapabilities(c.term);
    const std::vector<std::string> ignored = IgnoredKeys(terminals);
    Tmux::Options options;
    options.term = c.term;
    Tmux tmux(options);
    WriteDatabase(tmux.dir());
    // A second page, blank, for the viewer's Up and Down.
    WriteFile(tmux.File("K.@#@"), ReadFile(tmux.File("K.@#@")) + std::string(RecordLength, ' '));
    const std::string pages = ReadFile(tmux.File("K.@#@"));
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendBytes("2");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    ASSERT_TRUE(StarsAt(tmux, 2, 6)) << tmux.Screen();

    // Every form of each arrow moves the stars: from where an arrow of the
    // terminal's own put them, and back by another. (Shift with an arrow
    // stretches a block there, not the stars.)
    const struct {
        std::vector<std::string> names;
        const char* before;  // the terminal's own key that goes first, if any ...
        int fromRow, fromLeft;  // ... and where it puts the stars
        int row, left;          // where the form takes them
        const char* after;   // the terminal's own key that brings them back, if any
    } arrows[] = {
        {{"kcuf1"}, nullptr, 2, 6, 2, 10, "kcub1"},
        {{"kcub1"}, "kcuf1", 2, 10, 2, 6, nullptr},
        {{"kcud1"}, nullptr, 2, 6, 3, 6, "kcuu1"},
        {{"kcuu1"}, "kcud1", 3, 6, 2, 6, nullptr},
    };
    for (const auto& arrow : arrows) {
        for (const std::string& form : FormsOf(terminals, arrow.names)) {
            SCOPED_TRACE(form.substr(1));
            if (arrow.before != nullptr) tmux.SendBytes(own[arrow.before]);
            ASSERT_TRUE(StarsAt(tmux, arrow.fromRow, arrow.fromLeft)) << tmux.Screen();
            tmux.SendBytes(form);
            ASSERT_TRUE(StarsAt(tmux, arrow.row, arrow.left)) << tmux.Screen();
            if (arrow.after != nullptr) tmux.SendBytes(own[arrow.after]);
            ASSERT_TRUE(StarsAt(tmux, 2, 6)) << tmux.Screen();
        }
    }
    for (const std::string& form : FormsOf(terminals, {"kf1"})) {
        SCOPED_TRACE(form.substr(1));
        tmux.SendBytes(form);
        ASSERT_TRUE(tmux.WaitFor(InformationHeading)) << tmux.Screen();
        tmux.SendBytes("\r");
        ASSERT_TRUE(tmux.WaitUntilGone(InformationHeading)) << tmux.Screen();
    }

    // The keys no screen uses leave the editor as it was: a Right and a
    // Left after them move the stars there and back, and nothing else changed.
    const std::string editor = tmux.Screen();
    SendEach(tmux, ignored);
    tmux.SendBytes(own["kcuf1"]);
    EXPECT_TRUE(StarsAt(tmux, 2, 10)) << "editor\n" << tmux.Screen();
    tmux.SendBytes(own["kcub1"]);
    EXPECT_TRUE(StarsAt(tmux, 2, 6)) << tmux.Screen();
    EXPECT_EQ(tmux.Screen(), editor);
    EXPECT_EQ(ReadFile(tmux.File("K.@#@")), pages);

    // In the name line they type nothing, move nothing and do not end it:
    // XY typed at the start of ANN, then Z after them.
    tmux.SendBytes("\t");
    ASSERT_TRUE(tmux.WaitFor(NameLineHelp)) << tmux.Screen();
    tmux.SendBytes("XY");
    ASSERT_TRUE(WaitForScreen(tmux, [](const auto& screen) { return At(screen, 5, 2).text == "Y"; })) << tmux.Screen();
    SendEach(tmux, ignored);
    tmux.SendBytes("Z");
    EXPECT_TRUE(WaitForScreen(tmux, [](const auto& screen) { return At(screen, 5, 3).text == "Z"; }))
        << "name line\n" << tmux.Screen();
    // Shift with Left or Right moves the cursor as the arrow does: every
    // form with Left one column back each and a + typed there, then every
    // form with Right one column on each and a - typed.
    std::string name = "XYZANN";
    std::size_t cursor = 3;
    const std::vector<std::string> shiftLefts = ShiftForms(terminals, {"kLFT"}, 'D');
    SendEach(tmux, shiftLefts);
    tmux.SendBytes("+");
    cursor -= std::min(cursor, shiftLefts.size());
    name.insert(cursor++, "+");
    const std::vector<std::string> shiftRights = ShiftForms(terminals, {"kRIT"}, 'C');
    SendEach(tmux, shiftRights);
    tmux.SendBytes("-");
    cursor = std::min(cursor + shiftRights.size(), name.size());
    name.insert(cursor, "-");
    EXPECT_TRUE(WaitForScreen(tmux, [&](const auto& screen) {
        std::string shown;
        for (int column = 1; column <= static_cast<int>(name.size()); ++column) shown += At(screen, 5, column).text;
        return shown == name;
    })) << name << "\n" << tmux.Screen();
    tmux.SendBytes("\r");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    EXPECT_EQ(ReadFile(tmux.File("K.@#@")).substr(15, 25), name + std::string(25 - name.size(), ' '));

    // The viewer stays as it was too; F5 in every form saves.
    tmux.SendBytes("\x1b");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendBytes("3");
    ASSERT_TRUE(tmux.WaitFor(ViewerHelp)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    // Every form of Shift with Down goes to the next page as Down does, and
    // every form of Shift with Up back as Up does.
    for (const std::string& form : ShiftForms(terminals, {"kind", "kDN"}, 'B')) {
        SCOPED_TRACE(form.substr(1));
        tmux.SendBytes(form);
        ASSERT_TRUE(tmux.WaitFor("Record 2 of 2")) << tmux.Screen();
        tmux.SendBytes(own["kcuu1"]);
        ASSERT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    }
    for (const std::string& form : ShiftForms(terminals, {"kri", "kUP"}, 'A')) {
        SCOPED_TRACE(form.substr(1));
        tmux.SendBytes(own["kcud1"]);
        ASSERT_TRUE(tmux.WaitFor("Record 2 of 2")) << tmux.Screen();
        tmux.SendBytes(form);
        ASSERT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    }
    const std::string viewer = tmux.Screen();
    SendEach(tmux, ignored);
    tmux.SendBytes(own["kf1"]);
    EXPECT_TRUE(tmux.WaitFor(InformationHeading)) << "viewer\n" << tmux.Screen();
    tmux.SendBytes("\r");
    EXPECT_TRUE(tmux.WaitUntilGone(InformationHeading)) << tmux.Screen();
    EXPECT_EQ(tmux.Screen(), viewer);
    std::vector<std::string> saves = FormsOf(terminals, {"kf5"});
    if (std::find(saves.begin(), saves.end(), XtermF5) == saves.end()) saves.emplace_back(XtermF5);
    for (const std::string& form : saves) {
        SCOPED_TRACE(form.substr(1));
        tmux.SendBytes(form);
        EXPECT_TRUE(tmux.WaitFor(SavingMessage)) << tmux.Screen();
        EXPECT_TRUE(tmux.WaitUntilGone(SavingMessage)) << tmux.Screen();
    }
    tmux.SendBytes("\x1b");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendBytes("4");
    ASSERT_TRUE(tmux.WaitForExit(5000)) << tmux.Screen();
    EXPECT_EQ(tmux.ExitStatus(), 0);
}

// Whatever TERM says, the keys come in the forms of any of the terminals, and
// keys that no screen uses are each one key that changes nothing.
TEST(Terminals, TheKeysOfEveryOtherTerminalWorkAndUnusedKeysChangeNothing) {
    std::vector<Capabilities> terminals;
    for (const TerminalCase& c : Matrix) terminals.push_back(StringCapabilities(c.term));
    for (const TerminalCase& c : Matrix) {
        SCOPED_TRACE(c.term);
        RunWithEveryTerminalsKeys(c, terminals);
    }
}

}  // namespace
}  // namespace e2e
