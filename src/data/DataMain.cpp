// vrt-data: the data of vrt's databases out to spreadsheets and scripts, and
// back in. Every command works in the current folder, on the parameter file
// named or else on the current database that the pointer file names.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Version.h"
#include "data/answers/ExportCommand.h"
#include "data/answers/GapsCommand.h"
#include "data/answers/WhoCommand.h"
#include "data/check/CheckCommand.h"
#include "data/history/ForgetBefore.h"
#include "data/history/HistoryCommand.h"
#include "data/history/TurnBack.h"
#include "data/history/lines/LocalTime.h"
#include "data/history/lines/UserNames.h"
#include "data/import/ImportCommand.h"
#include "data/layout/change/LayoutChange.h"
#include "data/layout/text/LayoutCommand.h"
#include "data/report/ReportCommand.h"
#include "data/source/DataSource.h"
#include "storage/journal/Journal.h"

namespace {

using namespace vrt;

// A command's --as-of: the time given, and as read.
struct AsOf {
    const char* command;
    // CLI11 writes here while parsing, through the reference that AddAsOf gives it, so the struct
    // must stay in place until app.parse is done.
    std::string given{};
    // Taken from the option's count, not from given being empty, so that an empty --as-of is still
    // read as a time and not passed over.
    bool set = false;
    // Holds a time only once ReadAsOf has returned true with set true; WithDatabase looks at set
    // first.
    long long time = 0;
};

// A TIME option's value; false, with the reason on standard error, when it
// is not one of the forms taken.
bool ReadTime(const std::string& command, const char* option, const std::string& given, long long& time) {
    if (ParseLocalTime(given, time)) return true;
    std::cerr << "vrt-data: " << command << ": " << option << " must be " << LocalTimeForms << ", not " << given
              << "\n";
    return false;
}

// Opens the database named (or the pointer file's) for a command that reads
// it, turned back to the time of asOf when given, runs the command on it
// and gives its exit status.
template <typename Command>
int WithDatabase(const std::string& given, Command command, const AsOf* asOf = nullptr) {
    std::string parameterFile;
    std::string error;
    Database database;
    // OpenDatabase needs the name that FindParameterFile fills in, so the order counts; a failure
    // of the first keeps the second from running.
    if (!FindParameterFile(given, parameterFile, error) || !OpenDatabase(parameterFile, database, error)) {
        std::cerr << "vrt-data: " << error << "\n";
        return ExitRefused;
    }
    // Done before the command runs, so that the command needs to know nothing of --as-of. The
    // database is open by now, so this refusal has to close it, unlike the one above.
    if (asOf != nullptr && asOf->set && !TurnBack(database, asOf->time, error)) {
        std::cerr << "vrt-data: " << asOf->command << ": --as-of " << asOf->given << ": " << error << "\n";
        CloseDatabase(database);
        return ExitRefused;
    }
    const int status = command(database);
    CloseDatabase(database);
    return status;
}

// The values an option may name, in any letter case; shown lists them as
// the help and a refusal say them.
template <typename Value>
struct Choices {
    const char* option;
    const char* shown;
    // Names in lower case: Choose lowers what the user gave but not these, so a name with a
    // capital could never match.
    std::vector<std::pair<std::string, Value>> names;
};

std::string Lowered(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which bytes over 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value that given names; false, with the reason on standard error,
// when it names none.
template <typename Value>
bool Choose(const Choices<Value>& choices, const std::string& command, const std::string& given, Value& value) {
    // A name has to match whole: for --format, JSON is lowered to json and matches, while js is
    // refused. When none matches, value is left as the caller set it.
    for (const auto& [name, named] : choices.names) {
        if (Lowered(given) == name) {
            value = named;
            return true;
        }
    }
    std::cerr << "vrt-data: " << command << ": " << choices.option << " must be " << choices.shown << ", not " << given
              << "\n";
    return false;
}

const Choices<ExportFormat> Formats{
    "--format",
    "csv, long, json or text",
    {{"csv", ExportFormat::Csv}, {"long", ExportFormat::Long}, {"json", ExportFormat::Json}, {"text", ExportFormat::Text}}};
const Choices<char> Separators{"--separator", "\",\", \";\" or tab", {{",", ','}, {";", ';'}, {"tab", '\t'}}};
const Choices<PartialRecord> Partials{"--partial", "pad or cut", {{"pad", PartialRecord::Pad}, {"cut", PartialRecord::Cut}}};

// --min's and --page's value: a whole number of at least 1.
bool ReadCount(const std::string& command, const char* option, const std::string& given, long long& count) {
    // The tests run left to right to keep std::stoll from throwing: it sees only digits, and at
    // most 18 of them, so the largest value is 999999999999999999, which fits a long long. Signs,
    // blanks and decimal points fail the digit test; 0 and 000 get as far as the last test and
    // fail there; 007 gives 7. A longer text is refused even when leading zeros make up its
    // length.
    if (!given.empty() && given.size() <= 18 && given.find_first_not_of("0123456789") == std::string::npos &&
        std::stoll(given) >= 1) {
        count = std::stoll(given);
        return true;
    }
    std::cerr << "vrt-data: " << command << ": " << option << " must be a whole number of at least 1, not " << given
              << "\n";
    return false;
}

// The --as-of option of a command that reads the pages.
void AddAsOf(CLI::App* command, AsOf& asOf) {
    command->add_option("--as-of", asOf.given, "the database as it was at TIME, from its journal")->type_name("TIME");
}

// Reads --as-of when it was given; false, with the reason said, when it is
// not a time.
bool ReadAsOf(const CLI::App* command, AsOf& asOf) {
    asOf.set = command->count("--as-of") > 0;
    return !asOf.set || ReadTime(asOf.command, "--as-of", asOf.given, asOf.time);
}

// CSV would win if both were set; the commands that call this declare the two flags as excluding
// each other, so at most one is.
ListFormat Format(bool csv, bool json) { return csv ? ListFormat::Csv : json ? ListFormat::Json : ListFormat::Text; }

// The layout command's flags (options) in the order given, each with its
// values: the parse order names an option once for every value it took.
std::vector<LayoutFlag> LayoutFlagsGiven(const CLI::App* command, const std::vector<CLI::Option*>& options) {
    std::vector<LayoutFlag> flags;
    // How many of each option's values have been used so far. An option's results hold the values
    // of all its uses in one list, so this is the index of the next one; the map starts it at 0.
    std::map<const CLI::Option*, std::size_t> taken;
    for (const CLI::Option* option : command->parse_order()) {
        // The parse order also has --edit, --apply, --force and DATABASE, which are not steps of
        // the change.
        if (std::find(options.begin(), options.end(), option) == options.end()) continue;
        const std::string& value = option->results()[taken[option]++];
        const auto values = static_cast<std::size_t>(option->get_type_size_max());
        // A new entry starts when the flag changes or the last entry is full. The second test
        // parts uses of one flag that follow each other: with two values to a use, A B C D for the
        // same flag become A B and C D. It relies on a use taking exactly its number of values,
        // which type_size and allow_extra_args(false) in main see to.
        if (flags.empty() || flags.back().name != option->get_name() || flags.back().values.size() == values) {
            flags.push_back({option->get_name(), {}});
        }
        flags.back().values.push_back(value);
    }
    return flags;
}

}  // namespace

// Memory that runs out where no command catches it ends the program the
// same way: status 2 and a line that says so.
int main(int argc, char** argv) try {
    // Has to come before any input or output on the standard streams. From here on C stdio and
    // iostreams are not kept in step, so output mixed from both could come out of order.
    std::ios::sync_with_stdio(false);
    // The journal's entries say which program made them.
    Source().program = ProgramData;
    CLI::App app{"The data of vrt's databases out to spreadsheets and scripts, and back in.\n"
                 "DATABASE is a parameter file in the current folder (in any letter case,\n"
                 "with or without its .VRT); without it, the current database that vRT.dbs\n"
                 "names. TIME is YYYY-MM-DD, YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS,\n"
                 "in local time. See vrt-data(1).",
                 "vrt-data"};
    app.set_version_flag("--version", std::string("vrt-data ") + VRT_VERSION);
    // Exactly one command per run: the chain of tests after parsing counts on it, as each branch
    // returns and the last command is reached without a test.
    app.require_subcommand(1);
    const char* databaseHelp = "parameter file of the database (default: the current one)";

    // Shared by the commands that take a DATABASE argument, as only the one parsed writes to it;
    // who fills it from its own arguments. Empty stands for the current database.
    std::string database;
    CLI::App* exportCommand = app.add_subcommand("export", "write every page to standard output, in UTF-8");
    // The default passes through Choose like a given value, so it has to be one of the names in
    // Formats.
    std::string formatName = "csv";
    exportCommand
        ->add_option("--format", formatName,
                     std::string(Formats.shown) +
                         ":\n"
                         "csv: a line per page, a column per cell (default);\n"
                         "long: a line per marked cell; json: layout and pages;\n"
                         "text: the pages laid out as vrt's F5 writes VRT.TXT")
        ->type_name("FORMAT");
    std::string separatorName = ",";
    // Kept to tell a comma given with --separator from no --separator: both leave the same text in
    // separatorName, but only the first is refused with json or text.
    CLI::Option* separatorOption =
        exportCommand
            ->add_option("--separator", separatorName,
                         "between the fields of the csv and long forms:\n, (default), ; or tab")
            ->type_name("SEP");
    AsOf exportAsOf{"export"};
    AddAsOf(exportCommand, exportAsOf);
    exportCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* totalsCommand = app.add_subcommand("totals", "how many pages mark each cell, with row and column sums");
    bool totalsCsv = false;
    totalsCommand->add_flag("--csv", totalsCsv, "CSV instead of an aligned table");
    AsOf totalsAsOf{"totals"};
    AddAsOf(totalsCommand, totalsAsOf);
    totalsCommand->add_option("DATABASE", database, databaseHelp);

    const char* departmentHelp = "only the pages of this department (in any\nletter case, blanks around it left out)";
    CLI::App* whoCommand = app.add_subcommand("who", "the pages marked at given cells: page, name, department");
    whoCommand->footer("Who is free on Tuesday at 9 and at 10 in the example AVAIL, where a mark\n"
                       "is an hour someone can work:\n"
                       "  vrt-data who AVAIL TUESDAY 9 TUESDAY 10");
    // One list for the database and the cells alike, since only the count of words tells whether a
    // database leads them; they are parted after parsing.
    std::vector<std::string> whoArguments;
    whoCommand
        ->add_option("CELLS", whoArguments,
                     "[DATABASE] ROW COLUMN [ROW COLUMN ...]: the database (when the\n"
                     "count is odd), then each cell's row and column, by title\n"
                     "(letter case ignored) or else by number")
        ->type_name("")
        ->required();
    bool whoAny = false;
    whoCommand->add_flag("--any", whoAny, "the pages marked at one of the cells at least, not at all");
    std::string whoDepartment;
    CLI::Option* whoDepartmentOption =
        whoCommand->add_option("--department", whoDepartment, departmentHelp)->type_name("TEXT");
    bool whoCsv = false, whoJson = false;
    CLI::Option* whoCsvFlag = whoCommand->add_flag("--csv", whoCsv, "CSV instead of aligned lines");
    whoCommand->add_flag("--json", whoJson, "JSON instead of aligned lines")->excludes(whoCsvFlag);
    AsOf whoAsOf{"who"};
    AddAsOf(whoCommand, whoAsOf);

    CLI::App* gapsCommand = app.add_subcommand("gaps", "every cell that fewer than K pages mark, with its count");
    // Text rather than a number, so that ReadCount checks it and words the refusal instead of
    // CLI11's own conversion.
    std::string gapsMin;
    gapsCommand->add_option("--min", gapsMin, "list the cells that fewer pages than this mark")
        ->type_name("K")
        ->required();
    std::string gapsDepartment;
    CLI::Option* gapsDepartmentOption =
        gapsCommand->add_option("--department", gapsDepartment, departmentHelp)->type_name("TEXT");
    bool gapsCsv = false, gapsJson = false;
    CLI::Option* gapsCsvFlag = gapsCommand->add_flag("--csv", gapsCsv, "CSV instead of aligned lines");
    gapsCommand->add_flag("--json", gapsJson, "JSON instead of aligned lines")->excludes(gapsCsvFlag);
    AsOf gapsAsOf{"gaps"};
    AddAsOf(gapsCommand, gapsAsOf);
    gapsCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* reportCommand =
        app.add_subcommand("report", "the database at a glance: an HTML file with a heat map of the totals");
    // CLI11 writes outputFile and pages straight into this; min and department are filled in after
    // parsing, once checked or known to be given.
    ReportOptions report;
    reportCommand->add_option("-o,--output", report.outputFile, "write it to FILE instead of standard output")
        ->type_name("FILE");
    std::string reportDepartment;
    CLI::Option* reportDepartmentOption =
        reportCommand->add_option("--department", reportDepartment, departmentHelp)->type_name("TEXT");
    reportCommand->add_flag("--pages", report.pages, "each page's marks as a small grid too");
    std::string reportMin = "1";
    reportCommand->add_option("--min", reportMin, "outline and list the cells that fewer pages than\nthis mark (default 1)")
        ->type_name("K");
    AsOf reportAsOf{"report"};
    AddAsOf(reportCommand, reportAsOf);
    reportCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* importCommand = app.add_subcommand("import", "add the pages of a CSV file (csv or long form) to the database");
    ImportOptions import;
    importCommand->add_option("FILE", import.csvFile, "CSV file as export writes it, with commas, semicolons or tabs\n"
                                                      "as its header line has them; - for standard input")->required();
    importCommand->add_flag("--replace", import.replace, "the file's pages take the place of the database's pages");
    importCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* checkCommand = app.add_subcommand("check", "report every problem of the database's files");
    CheckOptions check;
    checkCommand->add_flag("--repair", check.repair, "write a repaired page file, keeping the old one as a backup");
    std::string partialName;
    CLI::Option* partialOption =
        checkCommand
            ->add_option("--partial", partialName,
                         std::string(Partials.shown) + ": with --repair, pad a part record with zero bytes, or cut it off")
            ->type_name("HOW");
    checkCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* historyCommand =
        app.add_subcommand("history", "who changed what and when, a line per change, from the database's journal");
    std::string historyPage, historySince, historyUser, forgetBefore;
    CLI::Option* historyPageOption =
        historyCommand
            ->add_option("--page", historyPage,
                         "only the changes of page N, as the page was numbered\nwhen each was made")
            ->type_name("N");
    CLI::Option* historySinceOption =
        historyCommand->add_option("--since", historySince, "only the changes made at TIME or later")->type_name("TIME");
    CLI::Option* historyUserOption =
        historyCommand->add_option("--user", historyUser, "only the changes of this user (login name or number)")
            ->type_name("NAME");
    bool historyCsv = false, historyJson = false;
    CLI::Option* historyCsvFlag = historyCommand->add_flag("--csv", historyCsv, "CSV instead of aligned lines");
    CLI::Option* historyJsonFlag =
        historyCommand->add_flag("--json", historyJson, "JSON instead of aligned lines")->excludes(historyCsvFlag);
    // Declared after the options it excludes, because excludes takes their pointers. A filter or a
    // list format beside it is refused during parsing, in either order, which lets the history
    // branch below test this option first and leave the others unread.
    CLI::Option* forgetOption =
        historyCommand
            ->add_option("--forget-before", forgetBefore,
                         "drop the journal's entries made before TIME; undo\nand --as-of then reach back to TIME only")
            ->type_name("TIME")
            ->excludes(historyPageOption)
            ->excludes(historySinceOption)
            ->excludes(historyUserOption)
            ->excludes(historyCsvFlag)
            ->excludes(historyJsonFlag);
    historyCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* layoutCommand =
        app.add_subcommand("layout", "the rows, columns and widths as a text to edit, and changed keeping the pages");
    layoutCommand->footer("Without an option, the text goes to standard output. Each flag changes the\n"
                          "layout as the flags before it left it; N and M are a title (letter case\n"
                          "ignored) or else a number. In the example AVAIL:\n"
                          "  vrt-data layout AVAIL --add-row HOLIDAY --after SUNDAY --move-row SUNDAY --to 1");
    LayoutOptions layout;
    layoutCommand->add_flag("--edit", layout.edit,
                            "edit the text in $VISUAL, else $EDITOR, else vi, and\n"
                            "apply it when the editor ends with it changed");
    std::string layoutApply;
    CLI::Option* layoutApplyOption =
        layoutCommand->add_option("--apply", layoutApply, "apply the text in FILE (- for standard input)")
            ->type_name("FILE");
    std::vector<CLI::Option*> layoutFlags;
    for (const LayoutFlagForm& form : LayoutFlagForms()) {
        // No variable is bound: the values stay in the option for LayoutFlagsGiven to read.
        // type_size sets how many values one use takes, allow_extra_args(false) stops it there so
        // that a DATABASE after them is not swallowed, and TakeAll keeps the values of every use
        // when a flag is repeated.
        layoutFlags.push_back(layoutCommand->add_option(form.name)
                                  ->description(form.help)
                                  ->type_name(form.valueNames)
                                  ->type_size(form.values)
                                  ->allow_extra_args(false)
                                  ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
    }
    layoutCommand->add_flag("--force", layout.force, "remove rows and columns even where pages mark them");
    layoutCommand->add_option("DATABASE", database, databaseHelp);

    // CLI11 would take an unknown command for a stray argument.
    const std::string first = argc > 1 ? argv[1] : "-";
    // The empty filter asks for every declared command; the overload without an argument would
    // give those parsed, none so far.
    const std::vector<CLI::App*> commands = app.get_subcommands({});
    const auto named = [&](const CLI::App* command) { return command->get_name() == first; };
    // Words that begin with a dash, such as --help, are left to CLI11, and so is a call without
    // arguments, for which first is a dash. An empty first argument is neither and is refused
    // here.
    if (first[0] != '-' && std::none_of(commands.begin(), commands.end(), named)) {
        std::cerr << "vrt-data: no command " << first
                  << "; the commands are export, totals, who, gaps, report, import, check, history and layout\n"
                  << "Run with --help for more information.\n";
        return ExitRefused;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version go to standard output with status 0; bad usage is 2.
        const int status = app.exit(error);
        return status == 0 ? ExitSuccess : ExitRefused;
    }

    if (*exportCommand) {
        ExportFormat format = ExportFormat::Csv;
        char separator = ',';
        if (!Choose(Formats, "export", formatName, format) || !Choose(Separators, "export", separatorName, separator)) {
            return ExitRefused;
        }
        // What counts is that the option was given, not its value, so --format json with a comma
        // as separator ends here too. The options are checked before WithDatabase, so that a bad
        // one is refused without opening the database.
        if (*separatorOption && format != ExportFormat::Csv && format != ExportFormat::Long) {
            std::cerr << "vrt-data: export: --separator goes with --format csv or long\n";
            return ExitRefused;
        }
        if (!ReadAsOf(exportCommand, exportAsOf)) return ExitRefused;
        return WithDatabase(
            database, [&](const Database& db) { return ExportPages(db, format, std::cout, std::cerr, separator); },
            &exportAsOf);
    }
    if (*totalsCommand) {
        if (!ReadAsOf(totalsCommand, totalsAsOf)) return ExitRefused;
        return WithDatabase(
            database, [&](const Database& db) { return ShowTotals(db, totalsCsv, std::cout, std::cerr); }, &totalsAsOf);
    }
    if (*whoCommand) {
        // An odd count of arguments begins with the database.
        WhoOptions who;
        who.places = whoArguments;
        // AVAIL TUESDAY 9 has three words: AVAIL becomes the database and TUESDAY 9 the one cell.
        // TUESDAY 9 alone has two, so database stays empty.
        if (who.places.size() % 2 == 1) {
            database = who.places.front();
            who.places.erase(who.places.begin());
        }
        // Reached with a single argument, which was just taken for the database; none at all is
        // refused in parsing, as CELLS is required.
        if (who.places.empty()) {
            std::cerr << "vrt-data: who: give a row and a column\n";
            return ExitRefused;
        }
        who.any = whoAny;
        // Tests the option and not the text, so that an empty --department is passed on as given,
        // while without the option the default of WhoOptions stands.
        if (*whoDepartmentOption) who.department = whoDepartment;
        who.format = Format(whoCsv, whoJson);
        if (!ReadAsOf(whoCommand, whoAsOf)) return ExitRefused;
        return WithDatabase(
            database, [&](const Database& db) { return ShowWho(db, who, std::cout, std::cerr); }, &whoAsOf);
    }
    if (*gapsCommand) {
        GapsOptions gaps;
        if (!ReadCount("gaps", "--min", gapsMin, gaps.min)) return ExitRefused;
        if (*gapsDepartmentOption) gaps.department = gapsDepartment;
        gaps.format = Format(gapsCsv, gapsJson);
        if (!ReadAsOf(gapsCommand, gapsAsOf)) return ExitRefused;
        return WithDatabase(
            database, [&](const Database& db) { return ShowGaps(db, gaps, std::cout, std::cerr); }, &gapsAsOf);
    }
    if (*reportCommand) {
        if (!ReadCount("report", "--min", reportMin, report.min)) return ExitRefused;
        if (*reportDepartmentOption) report.department = reportDepartment;
        if (!ReadAsOf(reportCommand, reportAsOf)) return ExitRefused;
        return WithDatabase(
            database, [&](const Database& db) { return WriteReport(db, report, std::cout, std::cerr); }, &reportAsOf);
    }
    if (*importCommand) {
        std::string parameterFile;
        std::string error;
        // ImportPages is handed the parameter file's name, not an open database, so only the
        // search is done here and WithDatabase is not used.
        if (!FindParameterFile(database, parameterFile, error)) {
            std::cerr << "vrt-data: " << error << "\n";
            return ExitRefused;
        }
        return ImportPages(parameterFile, import, std::cerr);
    }
    if (*historyCommand) {
        if (*forgetOption) {
            long long time = 0;
            if (!ReadTime("history", "--forget-before", forgetBefore, time)) return ExitRefused;
            return WithDatabase(database, [&](const Database& db) { return ForgetBefore(db, time, std::cerr); });
        }
        HistoryOptions history;
        // Scratch for the page and then the time. Each is copied into history only after its
        // reader succeeded, so a filter that was not asked for keeps its default there.
        long long number = 0;
        if (*historyPageOption) {
            if (!ReadCount("history", "--page", historyPage, number)) return ExitRefused;
            history.page = number;
        }
        if (*historySinceOption) {
            if (!ReadTime("history", "--since", historySince, number)) return ExitRefused;
            history.since = number;
        }
        if (*historyUserOption) {
            unsigned uid = 0;
            // An unknown user ends the command, so that a mistyped name is not taken for a user
            // who changed nothing.
            if (!FindUser(historyUser, uid)) {
                std::cerr << "vrt-data: history: --user: no user " << historyUser << " on this system\n";
                return ExitRefused;
            }
            history.user = uid;
        }
        history.format = Format(historyCsv, historyJson);
        return WithDatabase(database,
                            [&](const Database& db) { return ShowHistory(db, history, std::cout, std::cerr); });
    }
    if (*layoutCommand) {
        if (*layoutApplyOption) layout.applyFile = layoutApply;
        layout.flags = LayoutFlagsGiven(layoutCommand, layoutFlags);
        std::string parameterFile;
        std::string error;
        if (!FindParameterFile(database, parameterFile, error)) {
            std::cerr << "vrt-data: " << error << "\n";
            return ExitRefused;
        }
        // RunLayout gets the writing as a function and need not know how a plan is applied. The
        // lambda holds parameterFile by reference, which stays alive until RunLayout returns.
        const LayoutWriter write = [&](const LayoutPlan& plan, std::ostream& err) {
            return ApplyLayoutPlan(parameterFile, plan, err);
        };
        return RunLayout(parameterFile, layout, write, std::cin, std::cout, std::cerr);
    }
    // Only check is left: one command is required and the others have returned above, so a new
    // command needs its own branch before this line. The name is handed on as the user gave it,
    // without the FindParameterFile step that import and layout take here.
    check.database = database;
    if (*partialOption && !Choose(Partials, "check", partialName, check.partial)) return ExitRefused;
    return CheckDatabase(check, std::cout, std::cerr);
} catch (const std::bad_alloc&) {
    // The variables of main are already destroyed here, as this handler belongs to a function try
    // block, so it can use only what lives outside main.
    std::cerr << "vrt-data: out of memory\n";
    return ExitRefused;
}
