// vrt-data beside a vrt that edits the same database: import and repair are
// refused while the editor holds the page file, export reads it, and import
// goes through once the editor has been left.

#include <gtest/gtest.h>

#include <string>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Esc] to Exit Editor";
constexpr const char* MarkGlyph = "\xe2\x98\xbb";  // code 2 of code page 437 in UTF-8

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

}  // namespace
}  // namespace e2e
