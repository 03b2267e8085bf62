// A terminal of 80 x 24, where row 25 is never seen: a message meant for row
// 25 shows on row 24 until the next key, and then the page indicator again.
// Only the terminal shows it so: the screen itself keeps the message on row
// 25, as a taller window then shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

const std::string ExamplesDir = std::string(VRT_SOURCE_DIR) + "/examples";
constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* Question = "Find page, number or text:";
const std::string NotFound = "No name or department holds \"MILLER\"";

std::string LastRow(Tmux& tmux) {
    const std::vector<std::string> lines = tmux.Lines();
    return lines.empty() ? std::string() : lines.back();
}

// The viewer and the editor: a find that finds nothing says so on the last
// row there is, over the indicator, and the next key (F9, which does nothing
// there) brings the indicator back.
TEST(ShortTerminal, AFindThatFindsNothingSaysSoOnRow24UntilTheNextKey) {
    const struct {
        const char* screen;
        const char* choice;
    } cases[] = {{"viewer", "3"}, {"editor", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        Tmux::Options options;
        options.rows = 24;
        Tmux tmux(options);
        for (const std::string& name : ListDirectory(ExamplesDir)) {
            WriteFile(tmux.File(name), ReadFile(ExamplesDir + "/" + name));
        }
        WriteFile(tmux.File("vRT.dbs"), "AVAIL.VRT\r\n");
        tmux.StartVrt();
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
        tmux.SendKey(c.choice);
        ASSERT_TRUE(tmux.WaitFor("Record 1 of")) << tmux.Screen();
        ASSERT_EQ(tmux.Lines().size(), 24u);
        const std::string indicator = LastRow(tmux);
        ASSERT_EQ(indicator.rfind("Record 1 of", 0), 0u) << tmux.Screen();

        tmux.SendKey("F3");
        ASSERT_TRUE(tmux.WaitFor(Question)) << tmux.Screen();
        tmux.SendText("MILLER");
        tmux.SendKey("Enter");
        ASSERT_TRUE(tmux.WaitFor(NotFound)) << tmux.Screen();
        EXPECT_EQ(LastRow(tmux).rfind(NotFound, 0), 0u) << tmux.Screen();

        tmux.SendKey("F9");
        ASSERT_TRUE(tmux.WaitUntilGone(NotFound)) << tmux.Screen();
        EXPECT_EQ(LastRow(tmux), indicator) << tmux.Screen();

        tmux.Resize(80, 25);
        ASSERT_TRUE(tmux.WaitFor(NotFound)) << tmux.Screen();
        const std::vector<std::string> lines = tmux.Lines();
        ASSERT_EQ(lines.size(), 25u) << tmux.Screen();
        EXPECT_EQ(lines[23], indicator) << tmux.Screen();
        EXPECT_EQ(lines[24].rfind(NotFound, 0), 0u) << tmux.Screen();
    }
}

}  // namespace
}  // namespace e2e
