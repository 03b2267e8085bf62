// The find of the viewer and the editor, and F2's new page at the end, in a
// real terminal on the example databases: every page is reached by its
// number and by a part of its name, as vrt-data export names the pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

const std::string ExamplesDir = std::string(VRT_SOURCE_DIR) + "/examples";
constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* Question = "Find page, number or text:";

struct ExportedPage {
    std::string name;
    std::string department;
};

// The first fields of a CSV line, a quoted field without its quotes.
std::vector<std::string> CsvFields(const std::string& line, std::size_t count) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t at = 0; at < line.size() && fields.size() <= count; ++at) {
        const char c = line[at];
        if (c == '"') {
            if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                fields.back() += '"';
                ++at;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    fields.resize(count);
    return fields;
}

// The pages of the database as vrt-data export gives them.
std::vector<ExportedPage> ExportedPages(const std::string& dir, const std::string& parameterFile) {
    const Outcome exported = RunVrtData({"export", parameterFile}, dir);
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    std::istringstream lines(exported.out);
    std::vector<ExportedPage> pages;
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = CsvFields(line, 3);
        EXPECT_EQ(fields[0], std::to_string(pages.size() + 1)) << line;
        pages.push_back({fields[1], fields[2]});
    }
    return pages;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The page a find of text leads to from page current: the next one round
// to current whose name or department holds it, letter case ignored.
long long PageHolding(const std::vector<ExportedPage>& pages, long long current, const std::string& text) {
    const long long count = static_cast<long long>(pages.size());
    for (long long step = 1; step <= count; ++step) {
        const long long n = (current - 1 + step) % count + 1;
        const ExportedPage& page = pages[static_cast<std::size_t>(n - 1)];
        if (Lower(page.name).find(Lower(text)) != std::string::npos ||
            Lower(page.department).find(Lower(text)) != std::string::npos) {
            return n;
        }
    }
    return 0;
}

std::string Line(Tmux& tmux, int row) {
    const std::vector<std::string> lines = tmux.Lines();
    return row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string();
}

// key (F3 or Ctrl+F), the text and Enter, each once the screen is ready for it.
void Find(Tmux& tmux, const std::string& text, const std::string& key = "F3") {
    tmux.SendKey(key);
    ASSERT_TRUE(tmux.WaitFor(Question)) << tmux.Screen();
    if (!text.empty()) tmux.SendText(text);
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitUntilGone(Question)) << tmux.Screen();
}

void StartOn(Tmux& tmux, const std::string& parameterFile, const std::string& choice) {
    for (const std::string& name : ListDirectory(ExamplesDir)) {
        WriteFile(tmux.File(name), ReadFile(ExamplesDir + "/" + name));
    }
    WriteFile(tmux.File("vRT.dbs"), parameterFile + "\r\n");
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey(choice);
    ASSERT_TRUE(tmux.WaitFor("Record 1 of")) << tmux.Screen();
}

void LeaveAndExit(Tmux& tmux) {
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    EXPECT_EQ(tmux.ExitStatus(), 0);
}

// Each page in turn by the surname of its name in small letters, from the
// page the find before left; between them a jump by number to a page
// elsewhere. F3 and Ctrl+F take turns.
TEST(Find, TheViewerReachesEveryPageOfTheExamplesByNumberAndByName) {
    const struct {
        const char* parameterFile;
        int nameRow;  // the grid's rows + 2
    } databases[] = {{"AVAIL.VRT", 9}, {"SKILLS.VRT", 19}};
    for (const auto& database : databases) {
        SCOPED_TRACE(database.parameterFile);
        Tmux tmux;
        StartOn(tmux, database.parameterFile, "3");
        const std::vector<ExportedPage> pages = ExportedPages(tmux.dir(), database.parameterFile);
        ASSERT_GT(pages.size(), 10u);
        const long long count = static_cast<long long>(pages.size());
        const std::string of = " of " + std::to_string(count) + "   page 1";
        long long current = 1;
        for (long long n = 1; n <= count; ++n) {
            const ExportedPage& page = pages[static_cast<std::size_t>(n - 1)];
            const std::string surname = Lower(page.name.substr(0, page.name.find(',')));
            const long long found = PageHolding(pages, current, surname);
            ASSERT_EQ(found, n) << surname << " is the surname of page " << n << " alone";
            Find(tmux, surname, n % 2 == 0 ? "C-f" : "F3");
            EXPECT_EQ(Line(tmux, 24).rfind("Record " + std::to_string(n) + of, 0), 0u)
                << "by " << surname << "\n" << tmux.Screen();
            EXPECT_EQ(Line(tmux, database.nameRow).rfind(page.name, 0), 0u) << tmux.Screen();
            const long long elsewhere = n * 7 % count + 1;
            Find(tmux, std::to_string(elsewhere));
            EXPECT_NE(tmux.Screen().find("Record " + std::to_string(elsewhere) + of), std::string::npos)
                << "by number " << elsewhere << "\n" << tmux.Screen();
            EXPECT_EQ(Line(tmux, database.nameRow).rfind(pages[static_cast<std::size_t>(elsewhere - 1)].name, 0), 0u)
                << tmux.Screen();
            current = elsewhere;
        }

        // A name no page holds: the page stays and row 25 says so, also when
        // Enter on an empty line looks for it again.
        const std::string before = "Record " + std::to_string(current) + of;
        for (const std::string& typed : {std::string("MILLER"), std::string()}) {
            Find(tmux, typed);
            ASSERT_TRUE(tmux.WaitFor("No name or department holds \"MILLER\"")) << tmux.Screen();
            EXPECT_NE(tmux.Screen().find(before), std::string::npos) << tmux.Screen();
        }
        // The next find takes the message away.
        Find(tmux, "1");
        EXPECT_TRUE(tmux.WaitUntilGone("No name or department holds")) << tmux.Screen();
        EXPECT_NE(tmux.Screen().find("Record 1" + of), std::string::npos) << tmux.Screen();
        LeaveAndExit(tmux);
    }
}

// People entered one after another with F2 come after the last page in the
// order typed, and the editor's find reaches them; vrt-data reads them back.
TEST(Find, F2AddsPagesInTheOrderTypedAndTheEditorFindsThem) {
    Tmux tmux;
    StartOn(tmux, "AVAIL.VRT", "2");
    const std::vector<ExportedPage> before = ExportedPages(tmux.dir(), "AVAIL.VRT");
    const long long count = static_cast<long long>(before.size());
    const std::vector<ExportedPage> added = {
        {"NEWMAN, ALICE", "KITCHEN"}, {"OLSEN, BJORN", "BAR"}, {"PRICE, CARA", "KITCHEN"}};
    for (std::size_t i = 0; i < added.size(); ++i) {
        const std::string record = "Record " + std::to_string(count + 1 + static_cast<long long>(i)) + " of " +
                                   std::to_string(count + 1 + static_cast<long long>(i));
        tmux.SendKey("F2");
        ASSERT_TRUE(tmux.WaitFor(record)) << tmux.Screen();
        tmux.SendKey("Tab");
        ASSERT_TRUE(tmux.WaitFor("[Tab] or left/right arrow keys")) << tmux.Screen();
        tmux.SendText(added[i].name);
        tmux.SendKey("Tab");
        tmux.SendText(added[i].department);
        tmux.SendKey("Enter");
        ASSERT_TRUE(tmux.WaitFor("[Tab] to edit NAME and DEPARTMENT")) << tmux.Screen();
    }
    const std::string of = " of " + std::to_string(count + 3) + "   page 1";
    Find(tmux, "olsen");
    EXPECT_NE(tmux.Screen().find("Record " + std::to_string(count + 2) + of), std::string::npos) << tmux.Screen();
    Find(tmux, "kitchen", "C-f");
    EXPECT_NE(tmux.Screen().find("Record " + std::to_string(count + 3) + of), std::string::npos) << tmux.Screen();
    Find(tmux, "");
    EXPECT_NE(tmux.Screen().find("Record " + std::to_string(count + 1) + of), std::string::npos)
        << "round past the last page\n" << tmux.Screen();
    Find(tmux, "2");
    EXPECT_NE(tmux.Screen().find("Record 2" + of), std::string::npos) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 9).rfind(before[1].name, 0), 0u) << tmux.Screen();
    LeaveAndExit(tmux);

    std::vector<ExportedPage> after = ExportedPages(tmux.dir(), "AVAIL.VRT");
    ASSERT_EQ(after.size(), before.size() + added.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].name, before[i].name);
    for (std::size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(after[before.size() + i].name, added[i].name);
        EXPECT_EQ(after[before.size() + i].department, added[i].department);
    }
}

}  // namespace
}  // namespace e2e
