// vrt-data's refusal names the real process that holds the page file.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data/source/LockRefusal.h"
#include "support/LockHolderChild.h"
#include "support/LoginName.h"
#include "support/TempDirectory.h"

namespace vrt {
namespace {

// Runs a table of lock holders, one after another, and compares the whole refusal text each one
// brings about with the sentence expected for it. An editor or an import is named with its user,
// while a stopped editor is answered with how to bring it back.
TEST(LockRefusal, NamesTheHoldersUserAndCommandOrTheStoppedProgramToBringBack) {
    const std::string login = OurLoginName();
    const struct {
        const char* what;
        HolderRun run;
        // Compared in full, so a change of wording or punctuation in the refusal has to be made
        // here too.
        std::string said;
    } cases[] = {
        {"an editor",
         {LockHolder::Editor, "vrt", false, false, false, false},
         "FARM.@#@ is being edited in vrt by " + login + "; leave the editor and try again"},
        {"an import",
         {LockHolder::DataImport, "vrt-data", false, false, false, false},
         "FARM.@#@ is being changed by vrt-data import (" + login + "); try again when it has ended"},
        {"a layout change",
         {LockHolder::DataLayout, "vrt-data", false, false, false, false},
         "FARM.@#@ is being changed by vrt-data layout (" + login + "); try again when it has ended"},
        {"an editor stopped here",
         {LockHolder::Editor, "vrt", true, true, true, false},
         "FARM.@#@ is held by a stopped vrt in this terminal; bring it back with fg, leave it and try again"},
    };
    for (const auto& c : cases) {
        TempDirectory directory;
        // The temporary stream is closed when this statement ends, leaving an empty page file that
        // this test no longer holds open.
        std::ofstream("FARM.@#@").flush();
        EXPECT_EQ(RefusalSeen(c.run, [](int fd) { return LockRefusal("FARM.@#@", fd); }), c.said) << c.what;
    }
}

}  // namespace
}  // namespace vrt
