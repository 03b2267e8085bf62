// A damaged page file mended by vrt-data check --repair opens in vrt as the
// sound file it now is; pages found under a temporary file's name are put
// back as check says.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Esc] to Exit Editor";
const std::string ExamplesDir = std::string(VRT_SOURCE_DIR) + "/examples";

TEST(DataRepair, TheRepairedPageFileOpensInTheEditor) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    // A stray cell byte, a name holding an escape sequence, and 40 bytes of a
    // second record.
    const std::string name = std::string("Ann\x1b[2J") + std::string(18, ' ');
    const std::string department = "Ward" + std::string(26, ' ');
    WriteFile(tmux.File("T.@#@"), "\x07" + name + department + "\x02" + name.substr(0, 25) + department.substr(0, 14));

    const Outcome found = RunVrtData({"check"}, tmux.dir());
    EXPECT_EQ(found.exitCode, 1) << found.out << found.err;
    const Outcome repaired = RunVrtData({"check", "--repair", "--partial", "pad"}, tmux.dir());
    EXPECT_EQ(repaired.exitCode, 0) << repaired.out << repaired.err;
    const Outcome sound = RunVrtData({"check"}, tmux.dir());
    EXPECT_EQ(sound.exitCode, 0) << sound.out << sound.err;
    const std::string mended = ReadFile(tmux.File("T.@#@"));
    ASSERT_EQ(mended.size(), 112u);

    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Ann [2J"), std::string::npos) << tmux.Screen();
    tmux.SendKey("PageDown");
    ASSERT_TRUE(tmux.WaitFor("Record 2 of 2")) << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    EXPECT_EQ(ReadFile(tmux.File("T.@#@")), mended) << "looking through the pages writes nothing";
}

// The example's page file under the name of a temporary file, as a write
// cut off may leave the only copy of the pages: check and check --repair say
// the pages may be in it and how to put them back, never that it can go;
// done as they say, vrt opens all 13 pages.
TEST(DataRepair, PagesUnderATemporaryNameArePutBackAsCheckSays) {
    Tmux tmux;
    for (const std::string& name : ListDirectory(ExamplesDir)) {
        WriteFile(tmux.File(name), ReadFile(ExamplesDir + "/" + name));
    }
    const std::string pages = ReadFile(tmux.File("AVAIL.@#@"));
    const std::string left = ".vrt-4242-0.tmp";
    ASSERT_EQ(std::rename(tmux.File("AVAIL.@#@").c_str(), tmux.File(left).c_str()), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"check"}, {"check", "--repair"}}) {
        SCOPED_TRACE(args.back());
        const Outcome found = RunVrtData(args, tmux.dir());
        EXPECT_EQ(found.exitCode, 1) << found.out << found.err;
        EXPECT_NE(found.out.find(left + ": "), std::string::npos) << found.out;
        EXPECT_NE(found.out.find("it holds 2171 bytes while AVAIL.@#@ is missing, and may be the only copy of "
                                 "AVAIL.VRT's pages: do not delete it; if it is that page file, rename it to AVAIL.@#@"),
                  std::string::npos)
            << found.out;
        EXPECT_EQ(found.out.find("can be deleted"), std::string::npos) << found.out;
        EXPECT_EQ(ReadFile(tmux.File(left)), pages);
    }

    ASSERT_EQ(std::rename(tmux.File(left).c_str(), tmux.File("AVAIL.@#@").c_str()), 0);
    const Outcome sound = RunVrtData({"check"}, tmux.dir());
    EXPECT_EQ(sound.exitCode, 0) << sound.out << sound.err;
    EXPECT_EQ(sound.out, "AVAIL.VRT: no problems\n");
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 13")) << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
}

}  // namespace
}  // namespace e2e
