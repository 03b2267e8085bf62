// vrt-data: the data of vrt's databases out to spreadsheets and scripts, and
// back in. Every command works in the current folder, on the parameter file
// named or else on the current database that the pointer file names.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Version.h"
#include "data/CheckCommand.h"
#include "data/DataSource.h"
#include "data/ExportCommand.h"
#include "data/ImportCommand.h"

namespace {

using namespace vrt;

// Opens the database named (or the pointer file's) for a command that reads
// it, runs the command on it and gives its exit status.
template <typename Command>
int WithDatabase(const std::string& given, Command command) {
    std::string parameterFile;
    std::string error;
    Database database;
    if (!FindParameterFile(given, parameterFile, error) || !OpenDatabase(parameterFile, database, error)) {
        std::cerr << "vrt-data: " << error << "\n";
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
    std::vector<std::pair<std::string, Value>> names;
};

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The value that given names; false, with the reason on standard error,
// when it names none.
template <typename Value>
bool Choose(const Choices<Value>& choices, const std::string& command, const std::string& given, Value& value) {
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

}  // namespace

// Memory that runs out where no command catches it ends the program the
// same way: status 2 and a line that says so.
int main(int argc, char** argv) try {
    std::ios::sync_with_stdio(false);
    CLI::App app{"The data of vrt's databases out to spreadsheets and scripts, and back in.\n"
                 "DATABASE is a parameter file in the current folder (in any letter case,\n"
                 "with or without its .VRT); without it, the current database that vRT.dbs\n"
                 "names. See vrt-data(1).",
                 "vrt-data"};
    app.set_version_flag("--version", std::string("vrt-data ") + VRT_VERSION);
    app.require_subcommand(1);
    const char* databaseHelp = "parameter file of the database (default: the current one)";

    std::string database;
    CLI::App* exportCommand = app.add_subcommand("export", "write every page to standard output, in UTF-8");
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
    CLI::Option* separatorOption =
        exportCommand
            ->add_option("--separator", separatorName,
                         "between the fields of the csv and long forms:\n, (default), ; or tab")
            ->type_name("SEP");
    exportCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* totalsCommand = app.add_subcommand("totals", "how many pages mark each cell, with row and column sums");
    bool totalsCsv = false;
    totalsCommand->add_flag("--csv", totalsCsv, "CSV instead of an aligned table");
    totalsCommand->add_option("DATABASE", database, databaseHelp);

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

    // CLI11 would take an unknown command for a stray argument.
    const std::string first = argc > 1 ? argv[1] : "-";
    const std::vector<CLI::App*> commands = app.get_subcommands({});
    const auto named = [&](const CLI::App* command) { return command->get_name() == first; };
    if (first[0] != '-' && std::none_of(commands.begin(), commands.end(), named)) {
        std::cerr << "vrt-data: no command " << first << "; the commands are export, totals, import and check\n"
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
        if (*separatorOption && format != ExportFormat::Csv && format != ExportFormat::Long) {
            std::cerr << "vrt-data: export: --separator goes with --format csv or long\n";
            return ExitRefused;
        }
        return WithDatabase(database,
                            [&](const Database& db) { return ExportPages(db, format, std::cout, std::cerr, separator); });
    }
    if (*totalsCommand) {
        return WithDatabase(database, [&](const Database& db) { return ShowTotals(db, totalsCsv, std::cout, std::cerr); });
    }
    if (*importCommand) {
        std::string parameterFile;
        std::string error;
        if (!FindParameterFile(database, parameterFile, error)) {
            std::cerr << "vrt-data: " << error << "\n";
            return ExitRefused;
        }
        return ImportPages(parameterFile, import, std::cerr);
    }
    check.database = database;
    if (*partialOption && !Choose(Partials, "check", partialName, check.partial)) return ExitRefused;
    return CheckDatabase(check, std::cout, std::cerr);
} catch (const std::bad_alloc&) {
    std::cerr << "vrt-data: out of memory\n";
    return ExitRefused;
}
