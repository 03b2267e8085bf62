/*
 * Prints a database's layout as text or carries one change of it from request to writer. RunLayout
 * checks the options, copies the layout and closes the database, then picks the path. Edited and
 * applied texts go through ApplyText and flags through PlanFromFlags, and both end in Finish, the
 * only place that calls the writer. Problems are gathered along the way and told together there,
 * before anything is written.
 */
#include "data/layout/text/LayoutCommand.h"

#include <unistd.h>

#include <istream>
#include <iterator>
#include <ostream>

#include "data/DataText.h"
#include "data/ListFormat.h"
#include "data/layout/text/LayoutChecks.h"
#include "data/layout/text/LayoutText.h"
#include "data/layout/text/TextEditing.h"
#include "data/layout/text/UnchangedPlan.h"
#include "data/source/DataSource.h"

namespace vrt {

namespace {

constexpr const char* Said = "vrt-data: layout: ";

// Holds references only, among them one to a local of RunLayout, so it must not outlive that call.
struct Command {
    const DatabaseLayout& old;
    const LayoutOptions& options;
    const LayoutWriter& write;
    std::ostream& out;
    std::ostream& err;
};

// The plan checked, refused with every problem (those found reading it
// first), or else written when it changes anything.
int Finish(const Command& command, LayoutPlan plan, std::vector<std::string> problems) {
    for (std::string& problem : LayoutProblems(plan.layout)) problems.push_back(std::move(problem));
    // Problems are looked at before changes: a plan that changes nothing is still refused if its
    // layout breaks a limit.
    if (!problems.empty()) {
        for (const std::string& problem : problems) command.err << Said << problem << "\n";
        command.err << Said << "nothing is changed\n";
        return ExitRefused;
    }
    if (ChangesNothing(command.old, plan)) {
        command.err << Said << "no change to " << Printable(command.old.parameterFileName) << "\n";
        return ExitSuccess;
    }
    // Set here once for texts and flags alike, just before the plan goes to the writer.
    plan.force = command.options.force;
    return command.write(plan, command.err);
}

// A text's problems are told with where it came from.
int ApplyText(const Command& command, const std::string& text, const std::string& source) {
    std::vector<std::string> problems;
    LayoutPlan plan = PlanFromText(command.old, text, problems);
    // The source is put before the problems of reading the text only; those that Finish adds about
    // the layout carry no source.
    for (std::string& problem : problems) problem = Printable(source) + ": " + problem;
    return Finish(command, std::move(plan), std::move(problems));
}

int ApplyFile(const Command& command, std::istream& in) {
    const std::string& file = *command.options.applyFile;
    // A file really named "-" has to be given with a path, such as "./-".
    if (file == "-") {
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return ApplyText(command, text, "standard input");
    }
    std::string text, error;
    if (!ReadTextFile(file, text, error)) {
        command.err << Said << Printable(file) << ": " << error << "; nothing is changed\n";
        return ExitRefused;
    }
    return ApplyText(command, text, file);
}

int Edit(const Command& command) {
    const std::string text = LayoutText(command.old);
    std::string file, error;
    if (!MakePrivateTextFile(text, file, error)) {
        command.err << Said << "no file to edit the layout in: " << error << "\n";
        return ExitRefused;
    }
    // What was printed so far should appear before the editor takes over the terminal.
    command.out.flush();
    command.err.flush();
    const std::string editor = ChosenEditor();
    std::string edited;
    // Stays a refusal unless a branch below sets it, so an editor that fails and a file that
    // cannot be read both end with it.
    int status = ExitRefused;
    if (const std::string ending = RunEditor(editor, file); !ending.empty()) {
        command.err << Said << "the editor " << Printable(editor) << " " << ending << "; nothing is changed\n";
    } else if (!ReadTextFile(file, edited, error)) {
        // Compared byte for byte before any parsing, so an untouched text is not checked at all. A
        // text that differs but means the same layout is found unchanged later, in Finish.
        command.err << Said << Printable(file) << ": " << error << "; nothing is changed\n";
    } else if (edited == text) {
        command.err << Said << "no change to " << Printable(command.old.parameterFileName) << "\n";
        status = ExitSuccess;
    } else {
        status = ApplyText(command, edited, file);
        // The edits are not lost with a refusal: they can be put right and
        // applied again.
        if (status != ExitSuccess) {
            command.err << Said << "your text is kept in " << Printable(file) << "\n";
            return status;
        }
    }
    // Reached on each path but the refused or unwritten text above, so the temporary file also
    // goes when the editor fails or nothing was edited.
    unlink(file.c_str());
    return status;
}

}  // namespace

int RunLayout(const std::string& parameterFile, const LayoutOptions& options, const LayoutWriter& write,
              std::istream& in, std::ostream& out, std::ostream& err) {
    // Any number of flags counts as one change, since they make one plan; --edit with --apply
    // counts 2 and is refused.
    const int changes = int{options.edit} + int{options.applyFile.has_value()} + int{!options.flags.empty()};
    if (changes > 1) {
        err << Said << "--edit, --apply and the flags that change the layout go one at a time\n";
        return ExitRefused;
    }
    if (changes == 0 && options.force) {
        err << Said << "--force goes with a change: --edit, --apply or a flag that changes the layout\n";
        return ExitRefused;
    }
    Database database;
    std::string error;
    if (!OpenDatabase(parameterFile, database, error)) {
        err << "vrt-data: " << error << "\n";
        return ExitRefused;
    }
    // The later steps work on this copy, with the database closed, so it is not held open while
    // the user edits. The parameter file may be written meanwhile; PlanProblems in PlanFit.cpp
    // detects that by comparing loadedFrom.
    const DatabaseLayout old = database.layout;
    CloseDatabase(database);

    const Command command{old, options, write, out, err};
    if (options.edit) return Edit(command);
    if (options.applyFile) return ApplyFile(command, in);
    if (!options.flags.empty()) {
        std::vector<std::string> problems;
        LayoutPlan plan = PlanFromFlags(old, options.flags, problems);
        return Finish(command, std::move(plan), std::move(problems));
    }
    out << LayoutText(old);
    return FlushedStatus(out, err);
}

}  // namespace vrt
