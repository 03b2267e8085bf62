#pragma once
// One run of the table viewer in a fresh working directory, driven by
// scripted keys, over a page file the test writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/Keys.h"
#include "console/ScriptedPlatform.h"
#include "grid/GridDrawing.h"
#include "storage/PageFile.h"
#include "support/TempDirectory.h"
#include "support/TestDatabase.h"
#include "viewer/TableViewer.h"

namespace vrt {

inline std::string PageFileBytes(const std::vector<PageRecord>& pages) {
    std::string bytes;
    for (const PageRecord& page : pages) bytes += EncodeRecord(page);
    return bytes;
}

// count pages named prefix1, prefix2, ... of the department D.
inline std::string NumberedPages(const DatabaseLayout& layout, const std::string& prefix, int count) {
    std::vector<PageRecord> pages;
    for (int n = 1; n <= count; ++n) pages.push_back(TestPage(layout, prefix + std::to_string(n), "D"));
    return PageFileBytes(pages);
}

// The names in the working directory, sorted.
inline std::vector<std::string> DirectoryNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct ViewerRun {
    TempDirectory directory;
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    DatabaseLayout layout;
    PageFile pageFile;
    PageRecord page;
    std::map<int, std::function<void()>> beforeKey;  // run just before key n (from 1) is read

    explicit ViewerRun(DatabaseLayout shape) : layout(std::move(shape)) {
        script.beforePoll = [this] {
            if (!script.keys.empty() && script.keys.front().atMs <= script.nowMs) {
                if (auto action = beforeKey.find(script.keysRead + 1); action != beforeKey.end()) action->second();
            }
        };
    }
    ~ViewerRun() { ClosePageFile(pageFile); }
    ViewerRun(const ViewerRun&) = delete;
    ViewerRun& operator=(const ViewerRun&) = delete;

    // Writes the page file and opens it and shapes the page as the main loop
    // does for the viewer.
    void WritePages(const std::string& bytes) {
        WriteFile(TestPageFileName, bytes);
        OpenForViewing();
    }
    // Opens the page file, if there is one, read-only as the main loop does.
    void OpenForViewing() {
        OpenPageFile(pageFile, TestPageFileName, layout.rowCount, layout.columnCount, PageAccess::View);
        page = ZeroPage(layout.rowCount, layout.columnCount);
    }
    // Rewrites record n in place, as the editor in another window does.
    void RewriteRecord(long long n, const PageRecord& record) {
        PageFile other;
        ASSERT_TRUE(OpenPageFile(other, TestPageFileName, layout.rowCount, layout.columnCount));
        ASSERT_TRUE(WriteRecord(other, n, record));
        ClosePageFile(other);
    }
    // Puts a new page file in place of the old by a rename, as an import or
    // the editor's Insert and Delete do.
    void ReplacePages(const std::string& bytes) {
        WriteFile("TEST.new", bytes);
        ASSERT_EQ(std::rename("TEST.new", TestPageFileName), 0);
    }
    void Keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) Type(script, key);
    }
    // Runs the viewer; false when it was still waiting for keys once the
    // script was used up.
    bool Returns() {
        try {
            ViewDatabase(console, layout, pageFile, page);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    // A row as text, with the mark character shown as '@'.
    std::string Row(int row) const {
        std::string text = ScreenRowText(console.screen, row);
        for (int column = 1; column <= ScreenColumns; ++column) {
            if (ReadScreenChar(console.screen, row, column) == MarkCharacter) text[column - 1] = '@';
        }
        return text;
    }
};

}  // namespace vrt
