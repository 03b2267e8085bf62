#pragma once
// One database in a fresh working directory, and the page editor run on it
// by scripted keys.

#include <functional>
#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/ScriptedPlatform.h"
#include "editor/PageEditor.h"
#include "storage/PageFile.h"
#include "storage/locks/EditLock.h"
#include "support/TempDirectory.h"
#include "support/TestDatabase.h"

namespace vrt {


struct EditorRun {
    TempDirectory directory;
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    DatabaseLayout layout;
    PageFile pageFile;
    PageRecord page;
    // Called with each key just before the editor gets it.
    std::function<void(const std::string&)> beforeKey;
    // Opens the database as the program does where other editors may share
    // it: the page file's lock taken shared, and then a change made only
    // with the change lock. Alone, no lock is taken, as where the file
    // system keeps none.
    bool shared = false;
    bool refused = false;  // shared: the page file's lock was held elsewhere, and the editor did not run

    explicit EditorRun(DatabaseLayout shape) : layout(std::move(shape)) {
        script.beforePoll = [this] {
            if (beforeKey && !script.keys.empty() && script.keys.front().atMs <= script.nowMs) {
                beforeKey(script.keys.front().key);
            }
        };
    }
    ~EditorRun() { ClosePageFile(pageFile); }

    void Keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) Type(script, key);
    }
    // Opens the page file and its journal as the main loop does and runs the
    // editor; false when it was still running once the keys were used up.
    bool Runs() {
        OpenPageFile(pageFile, layout.pageFileName, layout.rowCount, layout.columnCount);
        refused = shared && !LockForEditing(pageFile, LockHolder::Editor, LockMode::Shared);
        if (refused) return true;
        OpenJournal(pageFile.journal, layout.parameterFileName, true);
        pageFile.journal.needsChangeLock =
            pageFile.lockMode == LockMode::Shared && pageFile.lockHolder != LockHolder::Nobody;
        page = ZeroPage(layout.rowCount, layout.columnCount);
        try {
            EditDatabase(console, layout, pageFile, page, 1000.0f);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    std::string Row(int row) const { return ScreenRowText(console.screen, row); }
    int Char(int row, int column) const { return ReadScreenChar(console.screen, row, column); }
    int Colour(int row, int column) const { return ReadScreenColour(console.screen, row, column); }
    std::string File() const { return ReadFile(layout.pageFileName); }
};

}  // namespace vrt
