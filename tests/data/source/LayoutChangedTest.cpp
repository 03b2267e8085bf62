// A database set up anew, or its page file replaced, after a writing command
// read its layout and before it took the lock: an import waiting for its
// input on a named pipe, a history --forget-before handed the database
// opened before.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "data/DataFixture.h"
#include "data/history/ForgetBefore.h"
#include "data/source/DataSource.h"
#include "storage/FileWrites.h"
#include "storage/journal/Journal.h"
#include "storage/locks/EditLock.h"

namespace vrt {
namespace {

const std::string CsvHeader = "page,name,department,Mon/9,Mon/10,\"Mon/a,b\",Tue/9,Tue/10,\"Tue/a,b\"\r\n";
const std::string CsvPage = "1,Ann,Ops,1,0,0,0,0,1\r\n";
constexpr const char* Fifo = "in.fifo";

// Whether the process waits in the open of a named pipe for a writer: it
// has read the layout by then and taken no lock yet.
bool WaitsToOpenFifo(pid_t pid) {
    const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
    for (int wait = 0; wait < 2000; ++wait) {
        if (ReadFile(wchan) == "wait_for_partner") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Two rows by three columns with one page, and a journal of one import.
struct LayoutChanged : testing::Test {
    TempDirectory dir;
    DatabaseLayout layout = MakeLayout("T", {"Mon", "Tue"}, {"9", "10", "a,b"});
    DatabaseLayout twoByTwo = MakeLayout("T", {"A", "B"}, {"x", "y"});
    std::string errName =
        (std::filesystem::temp_directory_path() / ("vrt-relayout-" + std::to_string(getpid()))).string();

    void SetUp() override {
        WriteDatabase(layout, "");
        WriteFile("in.csv", CsvHeader + CsvPage);
        ASSERT_EQ(RunData({"import", "in.csv"}).status, ExitSuccess);
    }
    void TearDown() override { unlink(errName.c_str()); }

    std::string Page(const std::vector<std::string>& marks, const std::string& name, const std::string& department) {
        return PageBytes(layout, marks, name, department);
    }

    // What setup's overwrite does: with the lock on every spelling of the
    // page file, the old pages go aside, an empty page file takes their
    // name, the new parameter file takes its own, and the old pages go.
    void SetUpAnew(const DatabaseLayout& created) {
        DeletionLocks locks;
        ASSERT_TRUE(LockEverySpelling(layout.pageFileName, locks)) << "setup is refused while vrt-data holds the lock";
        ASSERT_EQ(rename(layout.pageFileName.c_str(), "T.aside"), 0);
        ASSERT_TRUE(ReplaceFileAtomically(layout.pageFileName, ""));
        ASSERT_TRUE(WriteParameterFile(created));
        ASSERT_EQ(unlink("T.aside"), 0);
        ReleaseLocks(locks);
    }
    // The parameter file written over where it stands, keeping its inode.
    void RewriteInPlace(const DatabaseLayout& created) {
        struct stat before {}, after {};
        ASSERT_EQ(stat(layout.parameterFileName.c_str(), &before), 0);
        WriteFile(layout.parameterFileName, EncodeParameterFile(created));
        ASSERT_EQ(stat(layout.parameterFileName.c_str(), &after), 0);
        ASSERT_EQ(before.st_ino, after.st_ino);
    }
    // Another page file put in place under the name, as an import does.
    void ReplacePages(const std::string& pages) {
        WriteFile("T.new", pages);
        ASSERT_EQ(rename("T.new", layout.pageFileName.c_str()), 0);
    }

    // Every regular file of the folder and its bytes.
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.is_regular_file()) files[entry.path().filename()] = ReadFile(entry.path());
        }
        return files;
    }

    // vrt-data import [--replace] reading the named pipe: change runs while
    // the import waits to open it, then the CSV is written to it.
    CommandResult ImportWhile(bool replace, const std::function<void()>& change, const std::string& csv) {
        CommandResult result;
        if (mkfifo(Fifo, 0600) != 0) {
            ADD_FAILURE() << "mkfifo: " << std::strerror(errno);
            return result;
        }
        std::vector<std::string> args{VRT_DATA_BINARY, "import", Fifo};
        if (replace) args.emplace_back("--replace");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDWR);
            const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(null, 1);
            dup2(err, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (!WaitsToOpenFifo(child)) {
            ADD_FAILURE() << "the import never waited for its input";
            kill(child, SIGKILL);
        } else {
            change();
        }
        // Not waiting: the import holds the other end open by now.
        const int fd = open(Fifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        if (fd >= 0) {
            // A refusing import may end before it reads a byte.
            const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
            const ssize_t written = write(fd, csv.data(), csv.size());
            EXPECT_TRUE(written == static_cast<ssize_t>(csv.size()) || errno == EPIPE) << std::strerror(errno);
            signal(SIGPIPE, previous);
            close(fd);
        }
        int status = 0;
        waitpid(child, &status, 0);
        unlink(Fifo);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.err = ReadFile(errName);
        return result;
    }
};

// The import checks the layout again once it holds the lock on the file at
// the page file's name, and writes nothing into a database of another
// layout: not the pages, not the journal, no file of its own left behind.
TEST_F(LayoutChanged, AnImportWaitingForItsInputWritesNothingIntoADatabaseSetUpAnew) {
    const DatabaseLayout sameSizes = layout;
    const struct {
        const char* what;
        std::function<void(LayoutChanged&)> change;
        std::string said;
    } cases[] = {
        {"set up anew as 2 x 2", [](LayoutChanged& t) { t.SetUpAnew(t.twoByTwo); },
         "vrt-data: import: T.VRT was set up anew meanwhile (its layout is now 2 x 2); nothing is imported\n"},
        // The same bytes in a new parameter file: the old pages are gone all the same.
        {"set up anew with the same layout", [&sameSizes](LayoutChanged& t) { t.SetUpAnew(sameSizes); },
         "vrt-data: import: T.VRT was set up anew meanwhile (its layout is now 2 x 3); nothing is imported\n"},
        {"parameter file rewritten in place", [](LayoutChanged& t) { t.RewriteInPlace(t.twoByTwo); },
         "vrt-data: import: T.VRT was set up anew meanwhile (its layout is now 2 x 2); nothing is imported\n"},
        {"parameter file removed", [](LayoutChanged&) { unlink("T.VRT"); },
         "vrt-data: import: T.VRT was changed meanwhile and names no page file now; nothing is imported\n"},
    };
    const std::string before = ReadFile(layout.pageFileName);
    for (const auto& c : cases) {
        for (bool replace : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (replace ? ", --replace" : ", appending"));
            WriteDatabase(layout, before);
            std::map<std::string, std::string> left;
            const CommandResult result = ImportWhile(
                replace,
                [&] {
                    c.change(*this);
                    left = Files();
                },
                CsvHeader + CsvPage);
            EXPECT_EQ(result.status, ExitRefused);
            EXPECT_EQ(result.err, c.said);
            EXPECT_EQ(Files(), left);
        }
    }
}

// A page file of the same layout put in place meanwhile is the one the
// import locks and writes: the lock follows the name.
TEST_F(LayoutChanged, AnImportWaitingForItsInputGoesOnWithAPageFilePutInPlaceMeanwhile) {
    const std::string other = Page({"...", "xxx"}, "Bo", "Desk");
    const std::string imported = Page({"x..", "..x"}, "Ann", "Ops");
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "--replace" : "appending");
        const CommandResult result = ImportWhile(replace, [&] { ReplacePages(other); }, CsvHeader + CsvPage);
        EXPECT_EQ(result.status, ExitSuccess) << result.err;
        EXPECT_EQ(ReadFile(layout.pageFileName), replace ? imported : other + imported);
    }
}

// history --forget-before holds the database it was given, opened before
// the change; it drops nothing from a journal of another database.
TEST_F(LayoutChanged, ForgetBeforeDropsNothingOnceTheDatabaseChanged) {
    const struct {
        const char* what;
        bool pageFileAtOpen;
        std::function<void(LayoutChanged&)> change;
        std::string said;
    } cases[] = {
        {"set up anew", true, [](LayoutChanged& t) { t.SetUpAnew(t.twoByTwo); },
         "vrt-data: history: T.VRT was set up anew meanwhile (its layout is now 2 x 2); nothing is dropped\n"},
        {"page file replaced", true, [](LayoutChanged& t) { t.ReplacePages(""); },
         "vrt-data: history: T.@#@ was replaced meanwhile; nothing is dropped\n"},
        {"page file made", false, [](LayoutChanged&) { WriteFile("T.@#@", ""); },
         "vrt-data: history: T.@#@ was created meanwhile; nothing is dropped\n"},
    };
    const std::string pages = ReadFile(layout.pageFileName);
    const std::string journal = ReadFile(JournalFileName(layout.parameterFileName));
    ASSERT_FALSE(journal.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDatabase(layout, pages);
        WriteFile(JournalFileName(layout.parameterFileName), journal);
        if (!c.pageFileAtOpen) unlink(layout.pageFileName.c_str());
        Database database;
        std::string error;
        ASSERT_TRUE(OpenDatabase(layout.parameterFileName, database, error)) << error;
        c.change(*this);
        const std::map<std::string, std::string> left = Files();
        std::ostringstream err;
        // A time after every entry: all of them would go.
        EXPECT_EQ(ForgetBefore(database, std::time(nullptr) + 3600, err), ExitRefused);
        CloseDatabase(database);
        EXPECT_EQ(err.str(), c.said);
        EXPECT_EQ(Files(), left);
    }
}

}  // namespace
}  // namespace vrt
