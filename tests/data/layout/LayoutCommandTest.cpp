#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "data/AnswerFixture.h"
#include "data/LayoutPlanFixture.h"
#include "data/layout/text/LayoutCommand.h"
#include "data/layout/text/LayoutText.h"

namespace vrt {
namespace {

// Environment variables set for a test, and put back after it.
struct Environment {
    // The value each variable had, or nullopt when it was not set. An empty value and no value are
    // different states, and each is put back as it was.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    // Saves each value and then clears the variable, so a test starts with none of them set,
    // whatever the user's shell exports. Give each name once: a second mention would save the
    // already cleared state, and the destructor, going through the list in order, would set the
    // value and then unset it again.
    explicit Environment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            // The text is copied into a string before unsetenv, as the pointer from getenv need
            // not stay good once the environment changes.
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved) {
            if (value) {
                // The last argument, 1, overwrites what the test itself set; with 0 the test's
                // value would stay.
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // A copy would restore the variables a second time, at whatever moment it was destroyed.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
};

// The week database, the plans handed on to be written, and an editor that
// runs a sed script on the file, first noting the file's mode beside itself.
struct LayoutCommand : testing::Test {
    // Declared first because edits and script below are built from its path. Members are destroyed
    // in reverse, so the environment is restored before this directory object goes.
    TempDirectory dir;
    Environment environment{"VISUAL", "EDITOR", "TMPDIR"};
    // Rows MON, TUE and WED, columns 9, 10 and 11, with row-title-width 5 and column-width 4 in
    // the layout's text. The expected messages and plans below rest on these values.
    DatabaseLayout layout = WeekLayout();
    // A blank and a $ in it: the file's name must reach the editor as it is.
    std::string edits = (dir.path / "my edits $HOME").string();
    // Its path goes into the editor command without quotes, unlike the sed script, so it has to be
    // free of blanks.
    std::string script = (dir.path / "edit.sh").string();
    // Grows with each plan handed on during a test. A test that runs the command in a loop clears
    // it first or expects the count to stay at 0.
    std::vector<LayoutPlan> written;
    int writeStatus = ExitSuccess;

    void SetUp() override {
        // One page with a mark on the diagonal: MON at 9, TUE at 10 and WED at 11.
        WriteDatabase(layout, PageBytes(layout, {"x..", ".x.", "..x"}, "Ann", "Ward 1"));
        std::filesystem::create_directory(edits);
        setenv("TMPDIR", edits.c_str(), 1);
        // The script gets the sed commands as $1 and the file to edit as $2. It notes the mode
        // before sed runs, because sed -i replaces the file with a new one. The note goes beside
        // the script, not into the edits directory, where it would count as a text left behind.
        // The forms stat -c and sed -i without a suffix are those of the GNU tools.
        WriteFile(script, "#!/bin/sh\nstat -c %a \"$2\" > \"$0.mode\"\nsed -i -e \"$1\" \"$2\"\n");
        chmod(script.c_str(), 0755);
    }

    // The editor command that runs this sed script.
    std::string Sed(const std::string& sed) const { return script + " '" + sed + "'"; }

    // Runs the command in this process on WEEK.VRT, with input as its standard input, and returns
    // the status and both outputs.
    Answer Run(const LayoutOptions& options, const std::string& input = "") {
        std::istringstream in(input);
        // Records the plan before answering, so a plan that is turned down is counted in written
        // too. It prints nothing, so whatever stands in err comes from the command itself.
        const LayoutWriter write = [&](const LayoutPlan& plan, std::ostream&) {
            written.push_back(plan);
            return writeStatus;
        };
        return Answered(
            [&](std::ostream& out, std::ostream& err) { return RunLayout("WEEK.VRT", options, write, in, out, err); });
    }

    // Full paths of whatever is in the edits directory after a run. The order of a directory
    // listing is not fixed, so tests expect none or exactly one.
    std::vector<std::string> LeftToEdit() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(edits)) names.push_back(entry.path().string());
        return names;
    }
};

LayoutOptions Editing() {
    LayoutOptions options;
    options.edit = true;
    return options;
}

TEST_F(LayoutCommand, WithoutAChangePrintsTheText) {
    const Answer answer = Run({});
    EXPECT_EQ(answer.status, ExitSuccess) << answer.err;
    EXPECT_EQ(answer.out, LayoutText(layout));
    EXPECT_EQ(answer.err, "");
}

// $VISUAL is the editor, else $EDITOR; the edited text is applied, from a
// private file that is gone afterwards.
TEST_F(LayoutCommand, EditAppliesTheEditedText) {
    // Renames row 2, drops column 1 and adds a row with no old number, written as a dash, after
    // row 3. In the plan, each title goes with its old number, and 0 stands for the new row.
    const std::string sed = "s/^row 2 TUE$/row 2 TUES/;/^column 1 /d;/^row 3 /a row - THU";
    // In the first pair EDITOR is false, which would fail if it were run, so success shows that
    // VISUAL won. In the second, VISUAL is set but empty and has to count as not set.
    for (const auto& [visual, editor] : {std::pair<std::string, std::string>{Sed(sed), "false"}, {"", Sed(sed)}}) {
        SCOPED_TRACE("VISUAL=" + visual + " EDITOR=" + editor);
        setenv("VISUAL", visual.c_str(), 1);
        setenv("EDITOR", editor.c_str(), 1);
        written.clear();
        const Answer answer = Run(Editing());
        EXPECT_EQ(answer.status, ExitSuccess) << answer.err;
        EXPECT_EQ(answer.err, "");
        ASSERT_EQ(written.size(), 1u);
        ExpectPlan(written[0], {{{1, "MON"}, {2, "TUES"}, {3, "WED"}, {0, "THU"}}, {{2, "10"}, {3, "11"}}});
        EXPECT_FALSE(written[0].force);
        EXPECT_EQ(ReadFile(script + ".mode"), "600\n");
        EXPECT_EQ(LeftToEdit(), std::vector<std::string>{});
    }
}

TEST_F(LayoutCommand, EditWithoutAChangeWritesNothing) {
    // The first editor leaves the file alone; the second changes a comment line only. Both count
    // as no change, so it is the layout read from the text that matters, not its bytes.
    for (const std::string& editor : {std::string("true"), Sed("s/^# vrt layout/# my layout/")}) {
        SCOPED_TRACE(editor);
        setenv("EDITOR", editor.c_str(), 1);
        const Answer answer = Run(Editing());
        EXPECT_EQ(answer.status, ExitSuccess);
        EXPECT_EQ(answer.err, "vrt-data: layout: no change to WEEK.VRT\n");
        EXPECT_EQ(written.size(), 0u);
        EXPECT_EQ(LeftToEdit(), std::vector<std::string>{});
    }
}

TEST_F(LayoutCommand, AnEditorThatFailsChangesNothing) {
    const struct {
        std::string editor;
        std::string said;
    } cases[] = {
        {"false", "vrt-data: layout: the editor false exited with status 1; nothing is changed\n"},
        // The shell that runs the editor kills itself.
        {"kill -9 $$;", "vrt-data: layout: the editor kill -9 $$; was killed by signal 9; nothing is changed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        setenv("EDITOR", c.editor.c_str(), 1);
        const Answer answer = Run(Editing());
        EXPECT_EQ(answer.status, ExitRefused);
        EXPECT_EQ(answer.err, c.said);
        EXPECT_EQ(written.size(), 0u);
        EXPECT_EQ(LeftToEdit(), std::vector<std::string>{});
    }
}

// A refused text stays where it was edited, to be put right and applied.
TEST_F(LayoutCommand, ARefusedEditIsKeptForTheUser) {
    // Both titles outgrow their widths: MONDAY MORNING has 14 characters against 5, and ELEVEN has
    // 6 and needs one more, 7, against 4. Each gets its own message in the one answer.
    setenv("EDITOR", Sed("s/^row 1 MON$/row 1 MONDAY MORNING/;s/^column 3 11$/column 3 ELEVEN/").c_str(), 1);
    const Answer answer = Run(Editing());
    EXPECT_EQ(answer.status, ExitRefused);
    const std::vector<std::string> left = LeftToEdit();
    // Stops the test here when there is no file, since left[0] is read next.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(answer.err,
              "vrt-data: layout: row 1 \"MONDAY MORNING\" has 14 characters: it needs row-title-width 14, not 5\n"
              "vrt-data: layout: column 3 \"ELEVEN\" has 6 characters: it needs column-width 7, not 4\n"
              "vrt-data: layout: nothing is changed\n"
              "vrt-data: layout: your text is kept in " +
                  left[0] + "\n");
    EXPECT_EQ(written.size(), 0u);

    // Puts the kept text right by hand and applies it. The titles edited before must still be in
    // it, so only the widths are changed here.
    std::string text = ReadFile(left[0]);
    const std::string widths = "row-title-width 5\ncolumn-width 4\n";
    // Without this check a missing text would make replace throw, as its position would be past
    // the end.
    ASSERT_NE(text.find(widths), std::string::npos) << text;
    text.replace(text.find(widths), widths.size(), "row-title-width 14\ncolumn-width 7\n");
    WriteFile(left[0], text);
    LayoutOptions apply;
    apply.applyFile = left[0];
    const Answer applied = Run(apply);
    EXPECT_EQ(applied.status, ExitSuccess) << applied.err;
    ASSERT_EQ(written.size(), 1u);
    // The plan holds the row title width with its margin, 14 and 3 making 17, and the column width
    // as given, 7.
    ExpectPlan(written[0],
               {{{1, "MONDAY MORNING"}, {2, "TUE"}, {3, "WED"}}, {{1, "9"}, {2, "10"}, {3, "ELEVEN"}}, 17, 7});
}

// row-title-width is the longest row title, 1 to 40, and with column-width
// at most 75: the layout's 43 and 78 less the margin of 3.
TEST_F(LayoutCommand, TheWidthsAreCheckedAsTheyAreGiven) {
    // The week's row titles have 3 characters, so a row-title-width of 1 fits only after they are
    // shortened.
    const std::vector<LayoutFlag> oneLetterRows = {
        {"--rename-row", {"1", "M"}}, {"--rename-row", {"2", "T"}}, {"--rename-row", {"3", "W"}}};
    // Takes the first list by value, so oneLetterRows stays as it is for the next case that adds
    // to it.
    const auto with = [](std::vector<LayoutFlag> flags, const std::vector<LayoutFlag>& more) {
        flags.insert(flags.end(), more.begin(), more.end());
        return flags;
    };
    // The accepted cases sit right on the limit of 75: 1 and 74, 40 and 35, 3 and 72. With 3 and
    // 73 the sum is 76, and the message works out what is left beside 3, which is 72. A
    // row-title-width out of its own range, 0 or 41, is reported alone, without a further message
    // for each title that would not fit.
    const struct {
        std::vector<LayoutFlag> flags;
        std::string said;  // "" when the change is written, with these widths as the layout holds them
        int rowTitleWidth = 0;
        int columnWidth = 0;
    } cases[] = {
        {with(oneLetterRows, {{"--row-title-width", {"1"}}, {"--column-width", {"74"}}}), "", 4, 74},
        {{{"--row-title-width", {"40"}}, {"--column-width", {"35"}}}, "", 43, 35},
        {{{"--row-title-width", {"3"}}, {"--column-width", {"72"}}}, "", 6, 72},
        {{{"--row-title-width", {"3"}}, {"--column-width", {"73"}}},
         "vrt-data: layout: column-width 73: beside row-title-width 3 it is 1 to 72 (row-title-width and column-width "
         "together are at most 75)\n"},
        {with(oneLetterRows, {{"--row-title-width", {"0"}}}),
         "vrt-data: layout: row-title-width 0: it is 1 to 40 (the characters of the longest row title)\n"},
        {{{"--row-title-width", {"41"}}},
         "vrt-data: layout: row-title-width 41: it is 1 to 40 (the characters of the longest row title)\n"},
        {{{"--rename-row", {"2", "TUES"}}, {"--row-title-width", {"3"}}},
         "vrt-data: layout: row 2 \"TUES\" has 4 characters: it needs row-title-width 4, not 3\n"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Names the flags of the case in a failure message, as the expected text is empty for each
        // accepted one.
        for (const LayoutFlag& flag : c.flags) shown += flag.name + " " + testing::PrintToString(flag.values) + " ";
        SCOPED_TRACE(shown);
        // Each accepted case expects exactly one plan and each refused one none, so plans from the
        // case before must go.
        written.clear();
        LayoutOptions options;
        options.flags = c.flags;
        const Answer answer = Run(options);
        if (c.said.empty()) {
            EXPECT_EQ(answer.status, ExitSuccess) << answer.err;
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0].layout.rowTitleWidth, c.rowTitleWidth);
            EXPECT_EQ(written[0].layout.columnWidth, c.columnWidth);
        } else {
            EXPECT_EQ(answer.status, ExitRefused);
            EXPECT_EQ(answer.err, c.said + "vrt-data: layout: nothing is changed\n");
            EXPECT_EQ(written.size(), 0u);
        }
    }
}

// When the change is not written (pages mark a row removed without --force,
// say), the edits are kept too.
TEST_F(LayoutCommand, AnEditThatIsNotWrittenIsKept) {
    setenv("EDITOR", Sed("/^row 2 /d").c_str(), 1);
    // The edited layout itself is valid; only the writer turns it down. So the plan arrives in
    // written, and err holds just the line that says where the text is kept.
    writeStatus = ExitRefused;
    const Answer answer = Run(Editing());
    EXPECT_EQ(answer.status, ExitRefused);
    ASSERT_EQ(written.size(), 1u);
    const std::vector<std::string> left = LeftToEdit();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(answer.err, "vrt-data: layout: your text is kept in " + left[0] + "\n");
    EXPECT_EQ(ReadFile(left[0]).find("row 2 "), std::string::npos);
}

TEST_F(LayoutCommand, AppliesATextFromAFileOrStandardInput) {
    // The order of the lines is the new order of the rows, and what is not mentioned is removed:
    // row 2 and columns 2 and 3 go. The widths may be left out.
    WriteFile("new.txt", "row 3 WED\nrow 1 MON\ncolumn 1 9\n");
    LayoutOptions fromFile;
    fromFile.applyFile = "new.txt";
    fromFile.force = true;
    const Answer file = Run(fromFile);
    EXPECT_EQ(file.status, ExitSuccess) << file.err;
    ASSERT_EQ(written.size(), 1u);
    ExpectPlan(written[0], {{{3, "WED"}, {1, "MON"}}, {{1, "9"}}});
    EXPECT_TRUE(written[0].force);

    LayoutOptions fromInput;
    fromInput.applyFile = "-";
    // The unknown row 9 is reported with its line number, and checking goes on: the text names no
    // columns, so that problem is told in the same answer.
    const Answer input = Run(fromInput, "row - SUN\nrow 9 X\n");
    EXPECT_EQ(input.status, ExitRefused);
    EXPECT_EQ(input.err,
              "vrt-data: layout: standard input: line 2: there is no row 9 (the rows are 1 to 3)\n"
              "vrt-data: layout: no columns left; a database has 1 to 100 columns\n"
              "vrt-data: layout: nothing is changed\n");

    LayoutOptions missing;
    missing.applyFile = "gone.txt";
    const Answer gone = Run(missing);
    EXPECT_EQ(gone.status, ExitRefused);
    EXPECT_EQ(gone.err, "vrt-data: layout: gone.txt: No such file or directory; nothing is changed\n");
    // Still the one plan from new.txt; neither refused run handed on another.
    EXPECT_EQ(written.size(), 1u);
}

TEST_F(LayoutCommand, FlagsMakeThePlanAndForceGoesWithIt) {
    LayoutOptions options;
    // Titles are matched without regard to case, so tue finds TUE. A place after 0 is the front,
    // which puts the new column 8 before column 9.
    options.flags = {{"--remove-row", {"tue"}}, {"--add-column", {"8"}}, {"--after", {"0"}}};
    options.force = true;
    const Answer answer = Run(options);
    EXPECT_EQ(answer.status, ExitSuccess) << answer.err;
    ASSERT_EQ(written.size(), 1u);
    ExpectPlan(written[0], {{{1, "MON"}, {3, "WED"}}, {{0, "8"}, {1, "9"}, {2, "10"}, {3, "11"}}});
    EXPECT_TRUE(written[0].force);

    // Renaming a title to itself leaves the layout equal to the stored one, so nothing is handed
    // on, although force is still set from the run above.
    options.flags = {{"--rename-row", {"MON", "MON"}}};
    const Answer same = Run(options);
    EXPECT_EQ(same.status, ExitSuccess);
    EXPECT_EQ(same.err, "vrt-data: layout: no change to WEEK.VRT\n");
    EXPECT_EQ(written.size(), 1u);
}

TEST_F(LayoutCommand, RefusesChangesAskedTwoWaysAndForceAlone) {
    LayoutOptions editAndApply = Editing();
    editAndApply.applyFile = "-";
    LayoutOptions applyAndFlag;
    applyAndFlag.applyFile = "-";
    applyAndFlag.flags = {{"--remove-row", {"1"}}};
    LayoutOptions force;
    force.force = true;
    const struct {
        LayoutOptions options;
        std::string said;
    } cases[] = {
        {editAndApply, "vrt-data: layout: --edit, --apply and the flags that change the layout go one at a time\n"},
        {applyAndFlag, "vrt-data: layout: --edit, --apply and the flags that change the layout go one at a time\n"},
        {force, "vrt-data: layout: --force goes with a change: --edit, --apply or a flag that changes the layout\n"},
    };
    // Should the edit start after all, this editor ends at once instead of holding up the test.
    setenv("EDITOR", "true", 1);
    for (const auto& c : cases) {
        const Answer answer = Run(c.options);
        EXPECT_EQ(answer.status, ExitRefused);
        EXPECT_EQ(answer.err, c.said);
        EXPECT_EQ(answer.out, "");
    }
    EXPECT_EQ(written.size(), 0u);
}

// The command as a user runs it: the flags in the order given, the files
// changed, the marks following their titles.
struct LayoutCommandLine : testing::Test {
    // Comes before environment for the same reason as in the fixture above, and its path is used
    // again for TMPDIR.
    TempDirectory dir;
    Environment environment{"VISUAL", "EDITOR", "TMPDIR"};
    DatabaseLayout layout = WeekLayout();
    void SetUp() override {
        WriteDatabase(layout, PageBytes(layout, {"x..", ".x.", "..x"}, "Ann", "Ward 1"));
        std::filesystem::create_directory("edits");
        setenv("TMPDIR", (dir.path / "edits").c_str(), 1);
    }
};

TEST_F(LayoutCommandLine, PrintsTheTextAndTellsItsFlags) {
    const CommandResult printed = RunData({"layout", "week"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, LayoutText(layout));
    const CommandResult help = RunData({"layout", "--help"});
    EXPECT_EQ(help.status, 0);
    // Looks for each flag together with its value names, leaving the help's layout and wording
    // free to change.
    for (const char* shown : {"--edit", "--apply FILE", "--rename-row N TITLE", "--add-column TITLE", "--after N",
                              "--move-row N", "--to M", "--column-width W", "--force"}) {
        EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
    }
}

TEST_F(LayoutCommandLine, RefusesBadUsageWithTwo) {
    // The expected texts are looked for inside err rather than compared whole, since some of them
    // are only a part of what is printed. Giving --to before --move-row draws two messages: one
    // for the --to with nothing before it, one for the move left without a target.
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"layout", "--rename-row", "1"}, "--rename-row: 2 required N TITLE missing"},
        {{"layout", "--edit", "--apply", "t.txt"},
         "--edit, --apply and the flags that change the layout go one at a time"},
        {{"layout", "--apply", "-", "--remove-row", "1"},
         "--edit, --apply and the flags that change the layout go one at a time"},
        {{"layout", "--to", "1", "--move-row", "1"},
         "vrt-data: layout: --to goes right after --move-row or --move-column\n"
         "vrt-data: layout: --move-row 1 needs --to M after it\n"
         "vrt-data: layout: nothing is changed\n"},
        {{"layout", "--force"}, "--force goes with a change"},
        {{"layout", "NONE"}, "NONE: no such parameter file in the current folder"},
    };
    // Compared again after all the cases, so a refused command that still touched the parameter
    // file would show.
    const std::string before = ReadFile("WEEK.VRT");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandResult result = RunData(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(ReadFile("WEEK.VRT"), before);
}

TEST_F(LayoutCommandLine, FlagsChangeTheLayoutInTheirOrderAndTheMarksFollow) {
    // Each flag works on the result of those before it. The rows go from MON, TUE, WED to MON,
    // TUESDAY, WED, then MON, THU, TUESDAY, WED, and the move makes WED the first. Column 9 is
    // found as ix only because it was renamed to IX just before. TUESDAY, 7 characters, is longer
    // than the old width of 5, yet passes, as titles are checked against the widths once all flags
    // are applied. Force is needed because MON's mark is in the removed column.
    const CommandResult changed = RunData({"layout",
                                           "--rename-row",
                                           "tue",
                                           "TUESDAY",
                                           "--row-title-width",
                                           "10",
                                           "--add-row",
                                           "THU",
                                           "--after",
                                           "MON",
                                           "--move-row",
                                           "WED",
                                           "--to",
                                           "1",
                                           "--rename-column",
                                           "9",
                                           "IX",
                                           "--remove-column",
                                           "ix",
                                           "--force"});
    EXPECT_EQ(changed.status, 0) << changed.err;
    const CommandResult printed = RunData({"layout"});
    EXPECT_NE(printed.out.find("row-title-width 10\ncolumn-width 4\nrow 1 WED\nrow 2 MON\nrow 3 THU\nrow 4 TUESDAY\n"
                               "column 1 10\ncolumn 2 11\n"),
              std::string::npos)
        << printed.out;
    // The parameter file holds it as setup does: the longest row title and 3.
    DatabaseLayout stored;
    stored.parameterFileName = "WEEK.VRT";
    EXPECT_EQ(LayoutFromBytes(ReadFile("WEEK.VRT"), stored), "");
    // The 10 asked for and the margin of 3; the given width counts here, although the longest
    // title, TUESDAY, has only 7 characters.
    EXPECT_EQ(stored.rowTitleWidth, 13);
    const CommandResult marks = RunData({"export", "--format", "long"});
    // The marks of WED and TUESDAY keep their columns 11 and 10 under the new numbering. MON's
    // mark went with column 9, and the new row THU has none.
    EXPECT_EQ(marks.out, "page,name,department,row,column\r\n1,Ann,Ward 1,WED,11\r\n1,Ann,Ward 1,TUESDAY,10\r\n");
}

// The whole round trip: the text out to an editor that edits it with sed,
// and back in.
TEST_F(LayoutCommandLine, EditRoundTrip) {
    const std::string script = (dir.path / "edit.sh").string();
    // Here the editor command is the script alone, so the file to edit comes as $1. MONDAY has 6
    // characters, so the width is raised to 6 in the same edit; otherwise the text would be
    // refused for its title before the marks mattered.
    WriteFile(script,
              "#!/bin/sh\nsed -i -e 's/^row 1 MON$/row 1 MONDAY/' -e 's/^row-title-width 5$/row-title-width 6/' "
              "-e '/^row 3 /d' \"$1\"\n");
    chmod(script.c_str(), 0755);
    setenv("EDITOR", script.c_str(), 1);
    // Row 3 is marked: without --force the engine refuses, and the text is kept.
    const CommandResult refused = RunData({"layout", "--edit"});
    EXPECT_EQ(refused.status, 2);
    // Only the start of the name is checked, as the rest of it is not known to the test.
    EXPECT_NE(refused.err.find("your text is kept in " + (dir.path / "edits").string() + "/vrt-layout-"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadFile("WEEK.VRT"), EncodeParameterFile(layout));
    // The refused run left the database as it was, so the text is written out afresh and the same
    // sed patterns match a second time.
    const CommandResult edited = RunData({"layout", "--edit", "--force"});
    EXPECT_EQ(edited.status, 0) << edited.err;
    const std::string printed = RunData({"layout"}).out;
    // Cuts off what stands before the widths. If the line were not found, npos plus 1 would wrap
    // to 0 and the whole text would be compared, which shows it in the failure.
    EXPECT_EQ(printed.substr(printed.find("\nrow-title-width ") + 1),
              "row-title-width 6\ncolumn-width 4\nrow 1 MONDAY\nrow 2 TUE\ncolumn 1 9\ncolumn 2 10\ncolumn 3 11\n");
    // WED's mark is gone with its row, while column 11 stays, now without a mark.
    EXPECT_EQ(RunData({"export", "--format", "long"}).out,
              "page,name,department,row,column\r\n1,Ann,Ward 1,MONDAY,9\r\n1,Ann,Ward 1,TUE,10\r\n");
    // After the change, the text of the new layout read back unedited must equal what is stored,
    // so printing and reading agree for it as well.
    setenv("EDITOR", "true", 1);
    const CommandResult unchanged = RunData({"layout", "--edit"});
    EXPECT_EQ(unchanged.status, 0);
    EXPECT_EQ(unchanged.err, "vrt-data: layout: no change to WEEK.VRT\n");
}

}  // namespace
}  // namespace vrt
