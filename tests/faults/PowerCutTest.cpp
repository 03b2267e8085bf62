// The power cut at every sync of a writing path: the folder as the disk held
// it then (PowerCut.h), and the next start's RecoverDatabase on it, must
// leave the database whole, the old one or the new one, as its words say,
// with nothing for a second start to do.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "LayoutChangePlan.h"
#include "PowerCut.h"
#include "data/layout/change/LayoutChange.h"
#include "data/source/DataSource.h"
#include "editor/EditorRun.h"
#include "setup/ExistingFiles.h"
#include "storage/FileWrites.h"
#include "storage/ParameterFile.h"
#include "storage/journal/Journal.h"
#include "storage/journal/Recovery.h"
#include "viewer/ViewerRun.h"

namespace vrt {
namespace {

// T.VRT: two rows of three columns, three pages.
const DatabaseLayout Layout = MakeLayout(2, 8, 3, 4);

void WriteDatabase() {
    ASSERT_TRUE(WriteParameterFile(Layout));
    WriteFile(Layout.pageFileName, PageFileBytes({TestPage(Layout, "ANN", "WARD 1", {{1, 1}, {2, 3}}),
                                                  TestPage(Layout, "BO", "OPS", {{1, 2}}),
                                                  TestPage(Layout, "CY", "DESK", {{2, 1}})}));
}

// The database's two files and their bytes, those there are. Temporary
// files are left out: one whose name reached the disk before its change's
// entry did is not known at the next start, and this process, still
// running, counts as the writer of every one.
using Files = std::map<std::string, std::string>;
Files DatabaseFiles() {
    Files files;
    for (const std::string& name : {Layout.parameterFileName, Layout.pageFileName}) {
        if (std::filesystem::exists(name)) files[name] = ReadFile(name);
    }
    return files;
}

// The files' names and sizes, for a failure.
std::string Listed(const Files& files) {
    std::string text;
    for (const auto& [name, bytes] : files) text += " " + name + " (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

// One run of a path: recorded, and when at is a call's number, cut off by a
// power cut just after it and recovered.
struct CutRun {
    long long at = -2;  // -2: not cut
    KeptFiles kept;
    FolderState before;
    Files oldFiles;
    Files newFiles;
    std::vector<RecordedCall> calls;
    std::optional<RecordingCalls> recording;

    // Once the database is written: the path's calls are recorded from here.
    void Begin() {
        before = ReadFolderState();
        oldFiles = DatabaseFiles();
        recording.emplace(-1, kept.path);
    }
    // Once the path is over, its files closed.
    void End() {
        calls = Record().calls;
        recording.reset();
        newFiles = DatabaseFiles();
        if (at == -2) return;
        CutPowerAfter(before, calls, at);
        const Recovery recovery = RecoverDatabase(Layout.parameterFileName);
        SCOPED_TRACE("the next start: " + (recovery.needed ? recovery.message : "nothing to put right"));
        const Files now = DatabaseFiles();
        EXPECT_TRUE(now == oldFiles || now == newFiles) << "neither the old database nor the new one:" << Listed(now)
                                                        << "; old:" << Listed(oldFiles) << "; new:" << Listed(newFiles);
        if (recovery.needed) {
            EXPECT_TRUE(recovery.done) << recovery.fileName << ": " << recovery.error;
            if (recovery.message.find(" was finished: ") != std::string::npos) {
                EXPECT_EQ(now, newFiles) << "finished, but not the new database";
            } else {
                EXPECT_EQ(now, oldFiles) << "undone, but not the old database";
            }
        }
        EXPECT_FALSE(RecoverDatabase(Layout.parameterFileName).needed) << "a second start";
        recovered = recovery.needed;
    }
    bool recovered = false;  // the next start found the change to put right
};

// Setup overwriting T.VRT with a database of one row and four columns.
void Overwrite(CutRun& run) {
    TempDirectory folder;
    WriteDatabase();
    DatabaseLayout created = MakeLayout(1, 6, 4, 3);
    run.Begin();
    EXPECT_TRUE(ReplaceDatabaseFiles(created).done);
    run.End();
}

// vrt-data layout changing T.VRT's layout, its pages kept.
void ChangeLayout(CutRun& run) {
    TempDirectory folder;
    WriteDatabase();
    const LayoutPlan plan = LastColumnFirstAndARowMore(Layout.parameterFileName);
    run.Begin();
    std::ostringstream err;
    EXPECT_EQ(ApplyLayoutPlan(Layout.parameterFileName, plan, err), ExitSuccess) << err.str();
    run.End();
}

// The page editor on T.VRT, the keys typed on page 2, then Esc.
std::function<void(CutRun&)> Edit(std::vector<std::string> keys) {
    return [keys](CutRun& run) {
        EditorRun editor(Layout);
        WriteDatabase();
        editor.Keys({KeyPageDown});
        editor.Keys(keys);
        editor.Keys({KeyEsc});
        run.Begin();
        EXPECT_TRUE(editor.Runs());
        ClosePageFile(editor.pageFile);
        run.End();
    };
}

struct Path {
    const char* name;
    std::function<void(CutRun&)> run;
};

TEST(PowerCut, AtEverySyncTheNextStartFindsTheOldDatabaseOrTheNew) {
    const Path paths[] = {
        {"setup's overwrite", Overwrite},
        {"a layout change", ChangeLayout},
        {"a mark toggled", Edit({KeyEnter})},
        {"a name line", Edit({KeyTab, "Z", KeyEnter})},
        {"Insert", Edit({KeyInsert})},
        {"Delete", Edit({KeyDelete, "y", KeyEnter})},
        // Made in place at the file's end.
        {"F2", Edit({KeyF2})},
        {"Delete of the last page", Edit({KeyPageDown, KeyDelete, "y", KeyEnter})},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        CutRun whole;
        path.run(whole);
        ASSERT_NE(whole.oldFiles, whole.newFiles) << "the path changes nothing";
        std::vector<long long> points = SyncPoints(whole.calls);
        ASSERT_FALSE(points.empty());
        points.insert(points.begin(), -1);
        int recovered = 0;
        for (const long long at : points) {
            const RecordedCall* call = at < 0 ? nullptr : &whole.calls[static_cast<std::size_t>(at)];
            SCOPED_TRACE(call == nullptr ? std::string("the power cut before any call")
                                         : "the power cut after call " + std::to_string(at) + ", " +
                                               FileCallName(call->kind) + (call->folder ? " of the folder" : ""));
            CutRun cut;
            cut.at = at;
            path.run(cut);
            EXPECT_EQ(cut.calls.size(), whole.calls.size()) << "the path ran otherwise";
            recovered += cut.recovered;
        }
        EXPECT_GT(recovered, 0) << "no power cut left a change to put right";
    }
}

// The cut itself, on one file replaced: its new bytes reach the disk at the
// temporary file's sync, its name at the folder's.
TEST(PowerCut, AReplacementIsOldUntilTheFolderIsSynced) {
    TempDirectory folder;
    WriteFile("F", "old");
    std::vector<RecordedCall> calls;
    {
        KeptFiles kept;
        const FolderState before = ReadFolderState();
        {
            RecordingCalls recording(-1, kept.path);
            ASSERT_TRUE(ReplaceFileAtomically("F", "new"));
            calls = Record().calls;
        }
        const std::vector<long long> points = SyncPoints(calls);
        ASSERT_EQ(points.size(), 2u);
        ASSERT_FALSE(calls[static_cast<std::size_t>(points[0])].folder);
        ASSERT_TRUE(calls[static_cast<std::size_t>(points[1])].folder);
        CutPowerAfter(before, calls, points[0]);
        EXPECT_EQ(ReadFile("F"), "old");
        EXPECT_EQ(ReadFolderState().names.size(), 1u) << "the temporary file's name never reached the disk";
    }
    {
        KeptFiles kept;
        const FolderState before = ReadFolderState();
        {
            RecordingCalls recording(-1, kept.path);
            ASSERT_TRUE(ReplaceFileAtomically("F", "newer"));
            calls = Record().calls;
        }
        const FileId replacement = NamedFile("F");
        CutPowerAfter(before, calls, SyncPoints(calls).back());
        EXPECT_EQ(ReadFile("F"), "newer");
        EXPECT_EQ(NamedFile("F"), replacement) << "the same file";
    }
}

}  // namespace
}  // namespace vrt
