// vrt-data beside a vrt that edits the same database: import and repair are
// refused while the editor holds the page file, export reads it, and import
// goes through once the editor has been left; while an import holds the page
// file, vrt's refusals name it; an import that waits for its input while
// setup writes the database anew writes nothing into it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"
#include "support/LoginName.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Esc] to Exit Editor";
constexpr const char* MarkGlyph = "\xe2\x98\xbb";  // code 2 of code page 437 in UTF-8

// vrt-data started in dir without waiting for it, its standard error into
// errFile.
pid_t StartVrtData(const std::vector<std::string>& args, const std::string& dir, const std::string& errFile) {
    std::vector<std::string> copies{VRT_DATA_BINARY};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (null < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Ends the process should the test stop before it has been waited for.
struct Reaped {
    pid_t pid = -1;
    ~Reaped() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

// Whether the process comes to sleep in a kernel function whose name holds
// function.
bool SleepsIn(pid_t pid, const std::string& function) {
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    for (int wait = 0; wait < 2000; ++wait) {
        if (ReadFile(wchan).find(function) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Whether the process waits in the open of a named pipe for a writer.
bool WaitsToOpenFifo(pid_t pid) { return SleepsIn(pid, "wait_for_partner"); }

void AnswerAt(Tmux& tmux, const std::string& prompt, const std::string& answer) {
    ASSERT_TRUE(tmux.WaitFor(prompt)) << prompt << "\n" << tmux.Screen();
    tmux.SendText(answer);
    tmux.SendKey("Enter");
}

TEST(DataLock, ImportAndRepairWaitForTheEditorToBeLeft) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    WriteFile(tmux.File("in.csv"), "page,name,department,R/C\r\n1,Ann,Ward,1\r\n");
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(MarkGlyph + std::string("*"))) << tmux.Screen();
    const std::string edited = ReadFile(tmux.File("T.@#@"));

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", "--replace", "in.csv"}, {"import", "in.csv"}, {"check", "--repair"}}) {
        const Outcome refused = RunVrtData(args, tmux.dir());
        EXPECT_TRUE(refused.exited);
        EXPECT_EQ(refused.exitCode, 2) << args[0] << ": " << refused.err;
        EXPECT_NE(refused.err.find("T.@#@"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("edited"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(ReadFile(tmux.File("T.@#@")), edited);
    const Outcome exported = RunVrtData({"export"}, tmux.dir());
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, "page,name,department,R/C\r\n1,,,1\r\n");

    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    const Outcome imported = RunVrtData({"import", "--replace", "in.csv"}, tmux.dir());
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(ReadFile(tmux.File("T.@#@")), "\x02" + std::string("Ann") + std::string(22, ' ') + "Ward" +
                                                 std::string(26, ' '));
    // The editor opens the imported page.
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor("Ann")) << tmux.Screen();
}

// An import that waits for the rest of its input holds the page file: vrt
// refuses to edit the database or to create it anew, naming the import, and
// edits it once the import has ended.
TEST(DataLock, EditAndOverwriteAreRefusedNamingTheImportThatHoldsThePageFile) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    ASSERT_EQ(mkfifo(tmux.File("in.fifo").c_str(), 0600), 0) << std::strerror(errno);
    const std::string errFile = tmux.scratch() + "/import.err";
    std::fflush(nullptr);
    Reaped import{StartVrtData({"import", "--replace", "in.fifo"}, tmux.dir(), errFile)};
    ASSERT_GT(import.pid, 0);
    ASSERT_TRUE(WaitsToOpenFifo(import.pid)) << ReadFile(errFile);
    const int fifo = open(tmux.File("in.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0) << std::strerror(errno);
    const std::string header = "page,name,department,R/C\r\n";
    ASSERT_EQ(write(fifo, header.data(), header.size()), static_cast<ssize_t>(header.size()));
    // Reading waits for the page; the lock was taken before the first read.
    ASSERT_TRUE(SleepsIn(import.pid, "pipe_read")) << ReadFile(errFile);

    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("2");
    const std::string holder = "vrt-data import (" + vrt::OurLoginName() + ") is changing it";
    const std::string editRefused = "Cannot edit T.VRT: " + holder;
    ASSERT_TRUE(tmux.WaitFor(editRefused)) << tmux.Screen();
    std::vector<std::string> lines = tmux.Lines();
    lines.resize(25);
    EXPECT_EQ(lines[24].rfind(editRefused, 0), 0u) << "on row 25\n" << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find(EditorHelp), std::string::npos);
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();

    tmux.SendKey("1");
    ASSERT_TRUE(tmux.WaitFor("SETUP/CHOOSE DATABASES")) << tmux.Screen();
    tmux.SendKey("2");
    AnswerAt(tmux, "for database parameters?", "t.vrt");
    ASSERT_TRUE(tmux.WaitFor("Cannot overwrite T.VRT: " + holder)) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("OVERWRITE y/n"), std::string::npos) << tmux.Screen();
    // An empty name, once the message has gone, then back to the main menu.
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor("RETURN TO MAIN MENU")) << tmux.Screen();
    tmux.SendKey("3");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();

    const std::string page = "1,Ann,Ward,1\r\n";
    EXPECT_EQ(write(fifo, page.data(), page.size()), static_cast<ssize_t>(page.size()));
    close(fifo);
    int status = 0;
    ASSERT_EQ(waitpid(import.pid, &status, 0), import.pid);
    import.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << ReadFile(errFile);
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor("Ann")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(EditorHelp), std::string::npos) << tmux.Screen();
}

// The import has read the 1 x 1 layout and waits to open its named pipe
// when setup overwrites the database as 2 x 2; it then reads its page, and
// puts nothing in place of setup's empty page file.
TEST(DataLock, AnImportWaitingForItsInputWritesNothingIntoADatabaseSetUpMeanwhile) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    WriteFile(tmux.File("T.@#@"), "\x02" + std::string("Ann") + std::string(22, ' ') + "Ward" + std::string(26, ' '));
    ASSERT_EQ(mkfifo(tmux.File("in.fifo").c_str(), 0600), 0) << std::strerror(errno);
    const std::string errFile = tmux.scratch() + "/import.err";
    std::fflush(nullptr);
    Reaped import{StartVrtData({"import", "--replace", "in.fifo"}, tmux.dir(), errFile)};
    ASSERT_GT(import.pid, 0);
    ASSERT_TRUE(WaitsToOpenFifo(import.pid)) << ReadFile(errFile);

    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor("EDIT DATABASE T.VRT")) << tmux.Screen();
    tmux.SendKey("1");
    ASSERT_TRUE(tmux.WaitFor("SETUP/CHOOSE DATABASES")) << tmux.Screen();
    tmux.SendKey("2");
    const struct {
        const char* prompt;
        const char* answer;
    } answers[] = {
        {"for database parameters?", "t.vrt"},
        {"OVERWRITE y/n", "y"},
        {"Enter number of Rows (1 to 17)?", "2"},
        {"Enter length of longest title in Rows ( <41 )?", "10"},
        {"Enter number of Columns (1 to 100)?", "2"},
        {"Enter width of each column?", "8"},
        {"Enter Title of Row 1", "A"},
        {"Enter Title of Row 2", "B"},
        {"Enter Title of Column 1", "x"},
        {"Enter Title of Column 2", "y"},
    };
    for (const auto& a : answers) AnswerAt(tmux, a.prompt, a.answer);
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    const std::string parameters = ReadFile(tmux.File("T.VRT"));
    ASSERT_EQ(parameters.substr(0, parameters.find("\r\nA\r\n")), "T.@#@\r\n 2 \r\n 13 \r\n 2 \r\n 8 ");
    ASSERT_EQ(ReadFile(tmux.File("T.@#@")), "");
    const std::vector<std::string> files = ListDirectory(tmux.dir());

    // Not waiting: the import holds the other end open by now.
    const int fifo = open(tmux.File("in.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0) << std::strerror(errno);
    const std::string csv = "page,name,department,R/C\r\n1,Bo,Desk,1\r\n";
    // The import may refuse and end before it reads a byte.
    const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
    const ssize_t written = write(fifo, csv.data(), csv.size());
    EXPECT_TRUE(written == static_cast<ssize_t>(csv.size()) || errno == EPIPE) << std::strerror(errno);
    signal(SIGPIPE, previous);
    close(fifo);
    int status = 0;
    ASSERT_EQ(waitpid(import.pid, &status, 0), import.pid);
    import.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_EQ(ReadFile(errFile),
              "vrt-data: import: T.VRT was set up anew meanwhile (its layout is now 2 x 2); nothing is imported\n");
    EXPECT_EQ(ReadFile(tmux.File("T.VRT")), parameters);
    EXPECT_EQ(ReadFile(tmux.File("T.@#@")), "");
    EXPECT_EQ(ListDirectory(tmux.dir()), files);
    const Outcome checked = RunVrtData({"check"}, tmux.dir());
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, "T.VRT: no problems\n");

    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

}  // namespace
}  // namespace e2e
