// Pastes and the mouse in a real terminal: tmux brackets a paste for a pane
// whose program asked for that, and passes on mouse reports in the SGR form;
// a plain pseudo-terminal shows the bells the program rings.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* ViewerHelp = "Press [F5] to save database as text file VRT.TXT";
constexpr const char* Question = "Find page, number or text:";
constexpr int LongestFindText = 80 - 27 - 1;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A paste as a terminal makes one: tmux brackets it when the pane's program
// asked for bracketed pastes, and sends it bare otherwise.
void Paste(Tmux& tmux, const std::string& text) {
    tmux.Command({"set-buffer", "-b", "e2e", text});
    tmux.Command({"paste-buffer", "-p", "-r", "-b", "e2e", "-t", "e2e"});
}

// A press and release of the left button on a cell, row and column from 1.
void Click(Tmux& tmux, int row, int column) {
    const std::string cell = std::to_string(column) + ";" + std::to_string(row);
    tmux.SendBytes("\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m");
}

// The pane's mouse modes as tmux has them: reports of presses and releases,
// in the SGR form.
std::string MouseModes(Tmux& tmux) {
    std::string modes = tmux.Command({"display-message", "-p", "-t", "e2e", "#{mouse_standard_flag}#{mouse_sgr_flag}"});
    while (!modes.empty() && modes.back() == '\n') modes.pop_back();
    return modes;
}

// Three pages, one row of five columns: ANN of LAB, BOB, CAT.
void WriteDatabase(const std::string& dir) {
    WriteFile(dir + "/vRT.dbs", "K.VRT\r\n");
    WriteFile(dir + "/K.VRT", "K.@#@\r\n 1 \r\n 6 \r\n 5 \r\n 4 \r\nR1\r\nA\r\nB\r\nC\r\nD\r\nE\r\n");
    std::string pages;
    for (const std::string name : {"ANN", "BOB", "CAT"}) pages += std::string(5, ' ') + name + std::string(52, ' ');
    WriteFile(dir + "/K.@#@", pages);
}

std::string ShellQuoted(const std::string& text) { return "'" + text + "'"; }

TEST(Mouse, AClickOnAMenuChoiceChoosesIt) {
    Tmux tmux;
    WriteDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    EXPECT_EQ(MouseModes(tmux), "11");
    // On the label of choice 3, VIEW DATABASE.
    Click(tmux, 16, 30);
    ASSERT_TRUE(tmux.WaitFor(ViewerHelp)) << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    // Beside the choices nothing happens; on the number of choice 4 the
    // program ends.
    Click(tmux, 13, 30);
    Click(tmux, 18, 50 + 20);
    EXPECT_FALSE(tmux.WaitForExit(300)) << tmux.Screen();
    Click(tmux, 18, 22);
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    EXPECT_EQ(tmux.ExitStatus(), 0);
}

// --no-mouse and VRT_MOUSE=0 leave the mouse to the terminal, which then
// selects text with it; pastes still come in brackets.
TEST(Mouse, LeftToTheTerminalByTheFlagOrTheEnvironment) {
    const struct {
        const char* how;
        std::string command;
        std::string modes;
    } cases[] = {
        {"--no-mouse", "exec " + ShellQuoted(VrtBinary()) + " --no-mouse", "00"},
        {"VRT_MOUSE=0", "exec env VRT_MOUSE=0 " + ShellQuoted(VrtBinary()), "00"},
        {"VRT_MOUSE=1", "exec env VRT_MOUSE=1 " + ShellQuoted(VrtBinary()), "11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Tmux tmux;
        WriteDatabase(tmux.dir());
        tmux.Start(c.command);
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
        EXPECT_EQ(MouseModes(tmux), c.modes);
        Paste(tmux, "4");
        EXPECT_FALSE(tmux.WaitForExit(300)) << "the paste was taken as keys";
        tmux.SendKey("4");
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
        EXPECT_EQ(tmux.ExitStatus(), 0);
    }
}

// A paste at the menu chooses nothing, whatever keys it holds; the keys
// typed after it are taken at once.
TEST(Paste, AtTheMenuItChoosesNothing) {
    Tmux tmux;
    WriteDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    Paste(tmux, "2\r3\r4\r");
    SleepMs(300);
    EXPECT_FALSE(tmux.WaitForExit(0)) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(MenuPrompt), std::string::npos) << tmux.Screen();
    tmux.SendKey("3");
    ASSERT_TRUE(tmux.WaitFor(ViewerHelp, 1000)) << "the key after the paste\n" << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

// A paste into the find line is typed there, its line ends left out, so
// that it never ends the find; Enter then finds what it holds.
TEST(Paste, IntoTheFindLineItIsTypedAndEnterFinds) {
    Tmux tmux;
    WriteDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("3");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 3")) << tmux.Screen();
    tmux.SendKey("F3");
    ASSERT_TRUE(tmux.WaitFor(Question)) << tmux.Screen();
    Paste(tmux, "ca\r\nt\n");
    ASSERT_TRUE(tmux.WaitFor(std::string(Question) + " cat")) << tmux.Screen();
    SleepMs(200);
    EXPECT_NE(tmux.Screen().find(std::string(Question) + " cat"), std::string::npos) << "the find is still open";
    tmux.SendKey("Enter");
    EXPECT_TRUE(tmux.WaitFor("Record 3 of 3")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitUntilGone(Question)) << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

// The characters the output writes, without its escape sequences and the
// backspaces that place the cursor.
std::string Written(const std::string& output) {
    std::string text = WithoutEscapes(output);
    std::erase(text, '\b');
    return text;
}

// The bells in the output, not those that end an operating system command.
int BellsRung(const std::string& output) {
    int bells = 0;
    bool inCommand = false;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\x1b' && i + 1 < output.size()) {
            if (output[i + 1] == ']') inCommand = true;
            if (output[i + 1] == '\\') inCommand = false;
        }
        if (output[i] == '\a') {
            if (!inCommand) ++bells;
            inCommand = false;
        }
    }
    return bells;
}

// 255 characters pasted into the find line, which takes 52: the line fills
// at once with one bell, and the keys after the paste act at once too;
// typed all at once without brackets, the characters refused ring once too.
TEST(Paste, TooLongForTheFindLineItRingsOnceAndHoldsNothingUp) {
    for (const bool bracketed : {true, false}) {
        SCOPED_TRACE(bracketed ? "bracketed" : "bare");
        TempDir dir;
        WriteDatabase(dir.path());
        PtyRun run(dir.path());
        ASSERT_TRUE(run.ReadUntil(MenuPrompt)) << run.Output();
        run.Write("3");
        ASSERT_TRUE(run.ReadUntil("Record")) << run.Output();
        run.Write("\x1bOR");  // F3
        ASSERT_TRUE(run.ReadUntil("Find page")) << run.Output();
        run.ReadFor(200);
        const std::size_t before = run.Output().size();
        const auto start = std::chrono::steady_clock::now();
        const std::string text(255, 'q');
        run.Write(bracketed ? "\x1b[200~" + text + "\x1b[201~" : text);
        const std::string filled(LongestFindText, 'q');
        while (Written(run.Output().substr(before)).find(filled) == std::string::npos &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            run.ReadFor(10);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000)) << "the line filled";
        // Esc ends the find, Esc the viewer, 4 the program.
        for (const char* key : {"\x1b", "\x1b", "4"}) {
            run.Write(key);
            run.ReadFor(60);
        }
        ASSERT_TRUE(run.WaitForExit());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000)) << "the program ended";
        EXPECT_TRUE(WIFEXITED(run.Status()));
        const std::string after = run.Output().substr(before);
        EXPECT_NE(Written(after).find(filled), std::string::npos);
        EXPECT_EQ(Written(after).find(filled + "q"), std::string::npos) << "no more than the line takes";
        EXPECT_EQ(BellsRung(after), 1);
    }
}

}  // namespace
}  // namespace e2e
