// The foundation seen from outside: the command line, the first start, the
// no-data screen, the exit, the terminal's size, and the terminal given back
// on every way out.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

// Texts that tell the screens apart.
const std::vector<std::string> MenuTexts = {"> Press a number"};
// WaitForAny takes a list of texts, and the tests read a result of 0 or more as one of them having
// appeared.
const std::vector<std::string> SetupTexts = {"Enter a FILENAME.VRT"};
const std::string MenuExitKey = "4";
const std::string MenuSetupKey = "1";

// The database name must stay at the end of this line: the colour checks treat everything after
// the fixed words as the name.
const std::string NoDataLine = "There is no data in MISSING.VRT";
const std::string NoDataPrompt = "Press any key to go to SETUP/CHOOSE DATABASE";

// The pointer file of a database whose parameter file is not there.
void WriteMissingPointer(const std::string& dir) { WriteFile(dir + "/vRT.dbs", "MISSING.VRT\r\n"); }

// Rows count from 1; one outside the capture gives an empty string, so a comparison fails instead
// of reading out of bounds.
std::string Row(const std::vector<std::string>& lines, int row) {
    return row >= 1 && row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string();
}

// ---- the command line --------------------------------------------------------

TEST(CommandLine, HelpPrintsTheUsageAndExitsZero) {
    TempDir dir;
    const Outcome outcome = RunWithoutTerminal({VrtBinary(), "--help"}, dir.path());
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_NE(outcome.out.find("usage: vrt"), std::string::npos) << outcome.out;
    // The directory began empty, so this shows that asking for help does not make the pointer file
    // that a normal start makes.
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

TEST(CommandLine, VersionPrintsTheVersionAndExitsZero) {
    TempDir dir;
    const Outcome outcome = RunWithoutTerminal({VrtBinary(), "--version"}, dir.path());
    EXPECT_EQ(outcome.exitCode, 0);
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the version number itself open.
    EXPECT_EQ(outcome.out.rfind("vrt ", 0), 0u) << outcome.out;
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

TEST(CommandLine, AnyOtherArgumentIsAUsageError) {
    TempDir dir;
    // An unknown long option, a plain word and the short form -h are all refused alike: code 2 and
    // something on the error output.
    for (const char* argument : {"--bogus", "x", "-h"}) {
        const Outcome outcome = RunWithoutTerminal({VrtBinary(), argument}, dir.path());
        EXPECT_EQ(outcome.exitCode, 2) << argument;
        EXPECT_FALSE(outcome.err.empty()) << argument;
    }
    // Each of these options is accepted alone; together they are an error.
    const Outcome two = RunWithoutTerminal({VrtBinary(), "--help", "--version"}, dir.path());
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

TEST(CommandLine, WithoutATerminalItSaysSoAndExitsOne) {
    TempDir dir;
    const Outcome outcome = RunWithoutTerminal({VrtBinary()}, dir.path());
    EXPECT_TRUE(outcome.exited);
    // Code 1 keeps this apart from the usage error's 2. The message is compared whole, and neither
    // ordinary output nor a file in the directory may result.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "vrt: standard input and output must be a terminal\n");
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

// ---- start-up --------------------------------------------------------------

TEST(Startup, FirstStartMakesAnEmptyPointerFileAndReachesSetup) {
    Tmux tmux;
    tmux.StartVrt();
    // The files are looked at only once the setup screen is up, since before that the program may
    // not have made them yet.
    ASSERT_GE(tmux.WaitForAny(SetupTexts), 0) << tmux.Screen();
    // Existence is checked by itself because the content expected next is empty.
    ASSERT_TRUE(FileExists(tmux.File("vRT.dbs")));
    EXPECT_EQ(ReadFile(tmux.File("vRT.dbs")), "");
    EXPECT_EQ(ListDirectory(tmux.dir()), std::vector<std::string>{"vRT.dbs"});
}

TEST(Startup, AMissingParameterFileLeadsFromTheMenuToTheNoDataScreen) {
    Tmux tmux;
    // The pointer names a database, so the program starts at the menu and not at setup; only
    // choosing setup brings up the missing file.
    WriteMissingPointer(tmux.dir());
    tmux.StartVrt();
    ASSERT_GE(tmux.WaitForAny(MenuTexts), 0) << tmux.Screen();
    tmux.SendKey(MenuSetupKey);
    ASSERT_TRUE(tmux.WaitFor(NoDataLine)) << tmux.Screen();
    const std::vector<std::string> lines = tmux.Lines();
    EXPECT_EQ(Row(lines, 1), NoDataLine);
    EXPECT_EQ(Row(lines, 2), NoDataPrompt);

    // White (xterm 231) on black (16), then the name in light green (83).
    const auto rows = ParseStyledScreen(tmux.StyledScreen());
    ASSERT_GE(rows.size(), 2u);
    // The loops below index every cell of the line, so a short capture has to stop the test here.
    ASSERT_GE(rows[0].size(), NoDataLine.size());
    for (std::size_t i = 0; i < NoDataLine.size(); ++i) {
        // The fixed words take 20 characters, so indexes 0 to 19 are white and the name begins at
        // index 20, column 21.
        const bool name = i >= std::string("There is no data in ").size();
        EXPECT_EQ(rows[0][i].foreground, name ? 83 : 231) << "column " << i + 1;
        EXPECT_EQ(rows[0][i].background, 16) << "column " << i + 1;
        EXPECT_FALSE(rows[0][i].blink);
    }
    for (std::size_t i = 0; i < NoDataPrompt.size(); ++i) EXPECT_EQ(rows[1][i].foreground, 231) << i + 1;

    tmux.SendKey("x");
    EXPECT_GE(tmux.WaitForAny(SetupTexts), 0) << tmux.Screen();
}

TEST(Startup, EightColourTerminalsShowBrightColoursAsBold) {
    Tmux::Options options;
    // The same screen as in the test before, under a TERM value whose terminal description has
    // eight colours.
    options.term = "screen";
    Tmux tmux(options);
    WriteMissingPointer(tmux.dir());
    tmux.StartVrt();
    ASSERT_GE(tmux.WaitForAny(MenuTexts), 0) << tmux.Screen();
    tmux.SendKey(MenuSetupKey);
    ASSERT_TRUE(tmux.WaitFor(NoDataLine)) << tmux.Screen();
    const auto rows = ParseStyledScreen(tmux.StyledScreen());
    ASSERT_GE(rows.size(), 1u);
    ASSERT_GE(rows[0].size(), NoDataLine.size());
    // White is bold light grey (7), light green bold green (2), on black (0;
    // the default colours count as light grey on black).
    auto colour = [](int c, int fallback) { return c < 0 ? fallback : c; };
    for (std::size_t i = 0; i < NoDataLine.size(); ++i) {
        const bool name = i >= std::string("There is no data in ").size();
        // A negative colour stands for the terminal's default, which the lambda turns into 7 for
        // the foreground and 0 for the background, so either way of producing the colour passes.
        EXPECT_EQ(colour(rows[0][i].foreground, 7), name ? 2 : 7) << "column " << i + 1;
        EXPECT_EQ(colour(rows[0][i].background, 0), 0) << "column " << i + 1;
        // Bold is what tells white from light grey here, as both have the number 7.
        EXPECT_TRUE(rows[0][i].bold) << "column " << i + 1;
    }
}

TEST(Startup, ATerminalOf80By24ShowsRows1To24) {
    Tmux::Options options;
    // One row less than the 25 that the program draws on, yet exactly the least height it accepts.
    options.rows = 24;
    Tmux tmux(options);
    WriteMissingPointer(tmux.dir());
    tmux.StartVrt();
    ASSERT_GE(tmux.WaitForAny(MenuTexts), 0) << tmux.Screen();
    tmux.SendKey(MenuSetupKey);
    ASSERT_TRUE(tmux.WaitFor(NoDataLine)) << tmux.Screen();
    const std::vector<std::string> lines = tmux.Lines();
    EXPECT_EQ(lines.size(), 24u);
    EXPECT_EQ(Row(lines, 1), NoDataLine);
    EXPECT_EQ(Row(lines, 2), NoDataPrompt);
    // At 24 rows the size message must not appear.
    EXPECT_EQ(tmux.Screen().find("needs a terminal"), std::string::npos);
}

// ---- the terminal's size ---------------------------------------------------

TEST(TerminalSize, ATooSmallTerminalSaysSoAndTheProgramGoesOnWhenItGrows) {
    // Too small in both directions. The full message used below has 61 characters, one more than
    // this width holds; the short form has 34.
    Tmux::Options options;
    options.columns = 60;
    options.rows = 20;
    Tmux tmux(options);
    WriteMissingPointer(tmux.dir());
    tmux.StartVrt();
    // The message is as long as fits on one line.
    ASSERT_TRUE(tmux.WaitFor("vrt needs 80 x 24; this is 60 x 20")) << tmux.Screen();
    // Keys typed while it is too small are dropped: the menu's exit does not happen.
    tmux.SendKey(MenuExitKey);
    // Both keys are sent to tell two failures apart: had 4 been kept, the menu would not come up
    // after growing, and had 1 been kept, the no-data screen would follow.
    tmux.SendKey(MenuSetupKey);
    // Now only the width falls short, by a single column, and the line has room for the long
    // message.
    tmux.Resize(79, 30);
    EXPECT_TRUE(tmux.WaitFor("vrt needs a terminal of at least 80 x 24; this one is 79 x 30")) << tmux.Screen();
    tmux.Resize(80, 25);
    ASSERT_GE(tmux.WaitForAny(MenuTexts), 0) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("needs a terminal"), std::string::npos);
    EXPECT_EQ(tmux.Screen().find(NoDataLine), std::string::npos);
    // The same key sent once the terminal is large enough works, so it was the size that stopped
    // it before.
    tmux.SendKey(MenuSetupKey);
    EXPECT_TRUE(tmux.WaitFor(NoDataLine)) << tmux.Screen();
}

TEST(TerminalSize, ShrinkingAndGrowingKeepsTheScreen) {
    Tmux tmux;
    WriteMissingPointer(tmux.dir());
    tmux.StartVrt();
    ASSERT_GE(tmux.WaitForAny(MenuTexts), 0) << tmux.Screen();
    tmux.SendKey(MenuSetupKey);
    ASSERT_TRUE(tmux.WaitFor(NoDataLine)) << tmux.Screen();
    // First the height alone is one row short, then the width alone is too small; waiting for the
    // size in each message shows that both changes were noticed.
    tmux.Resize(80, 23);
    ASSERT_TRUE(tmux.WaitFor("this one is 80 x 23")) << tmux.Screen();
    tmux.Resize(70, 25);
    ASSERT_TRUE(tmux.WaitFor("this one is 70 x 25")) << tmux.Screen();
    // Larger than needed in both directions. The exact row comparisons below require the screen to
    // start in the top left corner and not to be centred.
    tmux.Resize(100, 30);
    ASSERT_TRUE(tmux.WaitFor(NoDataLine)) << tmux.Screen();
    std::vector<std::string> lines = tmux.Lines();
    EXPECT_EQ(Row(lines, 1), NoDataLine);
    EXPECT_EQ(Row(lines, 2), NoDataPrompt);
    EXPECT_EQ(tmux.Screen().find("needs a terminal"), std::string::npos);
    // Still at the same place in the program: a key goes on to setup.
    tmux.SendKey("x");
    EXPECT_GE(tmux.WaitForAny(SetupTexts), 0) << tmux.Screen();
}

// ---- ways out --------------------------------------------------------------

// A shell in the pane runs vrt between two readings of the terminal's modes
// and after a line that must survive the program.
struct ShellRun {
    // Owns the terminal session for the whole test, while the two paths beside it name the files
    // that receive the terminal's modes.
    Tmux tmux;
    std::string before;
    std::string after;

    ShellRun() {
        // The pointer file must be there before the command is sent, or the program would start at
        // setup and the tests' wait for the menu would fail.
        WriteMissingPointer(tmux.dir());
        before = tmux.scratch() + "/stty-before";
        after = tmux.scratch() + "/stty-after";
        tmux.StartShell();
        // The marker is put together by printf, so the typed command never contains marker1 and
        // finding it means that the line was really printed; in the same way rc=$? in the command
        // cannot pass for rc=0. Semicolons, not &&, let the code and the second reading follow
        // even when the program ends with an error.
        tmux.SendText("clear; printf 'mark%s\\n' er1; stty -g >" + before + "; " + VrtBinary() +
                      "; echo \"rc=$?\"; stty -g >" + after);
        tmux.SendKey("Enter");
    }

    // The screen as the shell shows it once the program has ended.
    std::vector<std::string> ShellLines() {
        // The empty lines below the last prompt are cut off so that the tests can compare the
        // whole screen with an exact list.
        std::vector<std::string> lines = tmux.Lines();
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
};

TEST(WaysOut, ExitLeavesTheShellsScreenAsItWas) {
    ShellRun run;
    ASSERT_GE(run.tmux.WaitForAny(MenuTexts), 0) << run.tmux.Screen();
    run.tmux.SendKey(MenuExitKey);
    // The $ is the shell's next prompt. It comes only after the last stty of the command has
    // finished, so waiting for it with the exit code makes sure the second file is complete before
    // it is read.
    ASSERT_TRUE(run.tmux.WaitFor("rc=0\n$", 10000)) << run.tmux.Screen();
    // What the shell wrote after clearing the screen, and nothing else.
    EXPECT_EQ(run.ShellLines(), (std::vector<std::string>{"marker1", "rc=0", "$"})) << run.tmux.Screen();
    EXPECT_EQ(ReadFile(run.before), ReadFile(run.after)) << "the terminal's modes changed";
}

TEST(WaysOut, CtrlCRestoresTheTerminal) {
    ShellRun run;
    ASSERT_GE(run.tmux.WaitForAny(MenuTexts), 0) << run.tmux.Screen();
    run.tmux.SendKey("C-c");
    // 130 is 128 + 2, SIGINT's number: the usual code for a program ended by Ctrl+C.
    ASSERT_TRUE(run.tmux.WaitFor("rc=130\n$")) << run.tmux.Screen();
    EXPECT_EQ(run.ShellLines(), (std::vector<std::string>{"marker1", "rc=130", "$"})) << run.tmux.Screen();
    EXPECT_EQ(ReadFile(run.before), ReadFile(run.after)) << "the terminal's modes changed";
}

TEST(WaysOut, SuspendAndResumeRedrawTheScreen) {
    ShellRun run;
    ASSERT_GE(run.tmux.WaitForAny(MenuTexts), 0) << run.tmux.Screen();
    run.tmux.SendKey(MenuSetupKey);
    ASSERT_TRUE(run.tmux.WaitFor(NoDataLine)) << run.tmux.Screen();
    // Ctrl+Z is sent from the no-data screen, whose text does not change by itself, so its going
    // and its return are plain to see.
    run.tmux.SendKey("C-z");
    // While suspended the shell has its screen and its modes back.
    ASSERT_TRUE(run.tmux.WaitFor("marker1")) << run.tmux.Screen();
    ASSERT_TRUE(run.tmux.WaitUntilGone(NoDataLine)) << run.tmux.Screen();
    // The modes are read before fg on the same line, hence while the program is still stopped; the
    // file is finished by the time the screen comes back.
    run.tmux.SendText("stty -g >" + run.tmux.scratch() + "/stty-suspended; fg");
    run.tmux.SendKey("Enter");
    ASSERT_TRUE(run.tmux.WaitFor(NoDataLine)) << run.tmux.Screen();
    // Compared with the reading from before the program started: suspending must give the modes
    // back just as ending does.
    EXPECT_EQ(ReadFile(run.before), ReadFile(run.tmux.scratch() + "/stty-suspended"));
    const std::vector<std::string> lines = run.tmux.Lines();
    EXPECT_EQ(Row(lines, 1), NoDataLine);
    EXPECT_EQ(Row(lines, 2), NoDataPrompt);
    // And the program takes keys again.
    run.tmux.SendKey("x");
    EXPECT_GE(run.tmux.WaitForAny(SetupTexts), 0) << run.tmux.Screen();
}

// ---- the plain pseudo-terminal ---------------------------------------------

const std::string EnterAlternateScreen = "\x1b[?1049h";
// The counterpart of the sequence above, with l for reset in place of h for set. Its place in the
// output marks where the program gives the screen back.
const std::string LeaveAlternateScreen = "\x1b[?1049l";

TEST(PlainTerminal, UsesTheAlternateScreenAnd256ColoursAndLeavesIt) {
    TempDir dir;
    WriteMissingPointer(dir.path());
    PtyRun run(dir.path());
    ASSERT_TRUE(run.ReadUntil(EnterAlternateScreen)) << run.Output();
    ASSERT_TRUE(run.ReadUntil("MISSING.VRT")) << run.Output();
    EXPECT_NE(run.Output().find("\x1b[38;5;231m"), std::string::npos);  // white
    EXPECT_NE(run.Output().find("\x1b[48;5;16m"), std::string::npos);   // black
    EXPECT_NE(run.Output().find("\x1b[38;5;83m"), std::string::npos);   // light green
    // No control character of a cell reaches the terminal: only escape
    // sequences, CR, LF, BS and BEL are below 32.
    const std::size_t enter = run.Output().find(EnterAlternateScreen);
    // Collects more of what the menu draws before it is left, so that the byte check at the end
    // has more to look at.
    run.ReadFor(300);
    run.Write(MenuExitKey);
    ASSERT_TRUE(run.WaitForExit(10000));
    ASSERT_TRUE(WIFEXITED(run.Status()));
    EXPECT_EQ(WEXITSTATUS(run.Status()), 0);
    const std::string& output = run.Output();
    const std::size_t leave = output.rfind(LeaveAlternateScreen);
    // This must come before the comparison: npos is the largest value of its type and would pass
    // as greater than enter, and substr would throw on it.
    ASSERT_NE(leave, std::string::npos);
    EXPECT_GT(leave, enter);
    // Nothing is drawn after the alternate screen is left.
    EXPECT_EQ(WithoutEscapes(output.substr(leave)).find_first_not_of("\r\n"), std::string::npos) << output.substr(leave);
    for (std::size_t i = 0; i < output.size(); ++i) {
        // Through unsigned char, bytes of UTF-8 glyphs are 128 and above; where char is signed
        // they would be negative and fail the test for 32. The check also lets a tab through.
        const unsigned char c = static_cast<unsigned char>(output[i]);
        EXPECT_TRUE(c >= 32 || c == 27 || c == '\t' || c == '\r' || c == '\n' || c == '\b' || c == 7) << "byte " << int(c) << " at " << i;
    }
}

// The modes a terminal has as a shell left it: line by line, echoing.
bool ShellModes(int master) {
    termios modes{};
    // The modes are asked for through the master end of the pseudo-terminal; a failed call counts
    // as not being in a shell's modes.
    if (tcgetattr(master, &modes) != 0) return false;
    return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
}

// One row of the table below: the signal to send, its name for the failure message, and which of
// the two endings to expect.
struct SignalCase {
    const char* name;
    int signal;
    bool exits;  // ends cleanly with 128 + signal, or dies of the signal
};

TEST(PlainTerminal, EverySignalThatEndsItGivesTheTerminalBack) {
    const SignalCase cases[] = {
        {"SIGINT", SIGINT, true},   {"SIGTERM", SIGTERM, true}, {"SIGHUP", SIGHUP, true},
        {"SIGSEGV", SIGSEGV, false}, {"SIGABRT", SIGABRT, false}, {"SIGQUIT", SIGQUIT, false},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteMissingPointer(dir.path());
        PtyRun run(dir.path());
        ASSERT_TRUE(run.ReadUntil("MISSING.VRT")) << run.Output();
        // The starting point for the last check of the loop: if the modes were a shell's already,
        // finding them so afterwards would prove nothing.
        EXPECT_FALSE(ShellModes(run.Master()));
        // Searching from here on accepts only sequences written after the signal, not ones from
        // start-up.
        const std::size_t drawn = run.Output().size();
        kill(run.Pid(), c.signal);
        ASSERT_TRUE(run.WaitForExit(5000));
        if (c.exits) {
            ASSERT_TRUE(WIFEXITED(run.Status()));
            // SIGHUP gives 129, SIGINT 130 and SIGTERM 143.
            EXPECT_EQ(WEXITSTATUS(run.Status()), 128 + c.signal);
        } else {
            // For these the parent must see a death by the very signal, not an ordinary exit code,
            // even though the terminal was restored first.
            ASSERT_TRUE(WIFSIGNALED(run.Status()));
            EXPECT_EQ(WTERMSIG(run.Status()), c.signal);
        }
        EXPECT_NE(run.Output().find(LeaveAlternateScreen, drawn), std::string::npos);
        EXPECT_NE(run.Output().find("\x1b[?25h", drawn), std::string::npos);  // the cursor shown again
        EXPECT_TRUE(ShellModes(run.Master()));
    }
}

TEST(PlainTerminal, ASecondSignalEndsItWhileTheTerminalTakesNoOutput) {
    TempDir dir;
    WriteMissingPointer(dir.path());
    PtyRun run(dir.path());
    ASSERT_TRUE(run.ReadUntil("Press a number")) << run.Output();
    // Nothing is read from here on: the menu's decoration fills the
    // terminal's buffer and the program blocks in its writes.
    usleep(2000000);
    kill(run.Pid(), SIGTERM);
    // The pause keeps the signals apart: a second SIGTERM sent while the first is still pending
    // would be merged with it.
    usleep(200000);
    kill(run.Pid(), SIGTERM);
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
        siginfo_t info{};
        // WNOHANG returns 0 even when nothing has ended, leaving si_pid at 0, hence the comparison
        // with the pid. WNOWAIT leaves the ended child to be collected by WaitForExit below.
        // Asking this way reads none of the output, which would unblock the program and spoil the
        // test.
        ended = waitid(P_PID, static_cast<id_t>(run.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == run.Pid();
        // 300 rounds of 10 ms allow about three seconds.
        if (!ended) usleep(10000);
    }
    EXPECT_TRUE(ended) << "still running while nobody reads its output";
    ASSERT_TRUE(run.WaitForExit(5000));
    ASSERT_TRUE(WIFEXITED(run.Status()));
    EXPECT_EQ(WEXITSTATUS(run.Status()), 128 + SIGTERM);
    // Even with its output blocked, the program must have put the modes back.
    EXPECT_TRUE(ShellModes(run.Master()));
}

TEST(PlainTerminal, CtrlCTypedEndsItCleanly) {
    TempDir dir;
    WriteMissingPointer(dir.path());
    PtyRun run(dir.path());
    ASSERT_TRUE(run.ReadUntil("MISSING.VRT")) << run.Output();
    const std::size_t drawn = run.Output().size();
    // The byte a keyboard sends for Ctrl+C, written to the terminal instead of a signal sent to
    // the process; the result must be the same 130 and the same restored terminal.
    run.Write("\x03");
    ASSERT_TRUE(run.WaitForExit(5000));
    ASSERT_TRUE(WIFEXITED(run.Status()));
    EXPECT_EQ(WEXITSTATUS(run.Status()), 130);
    EXPECT_NE(run.Output().find(LeaveAlternateScreen, drawn), std::string::npos);
    EXPECT_TRUE(ShellModes(run.Master()));
}

}  // namespace
}  // namespace e2e
