// vrt-data: the data of vrt's databases out to spreadsheets and scripts, and
// back in. Every command works in the current folder, on the parameter file
// named or else on the current database that the pointer file names.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <map>
#include <new>
#include <string>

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
    ExportFormat format = ExportFormat::Csv;
    const std::map<std::string, ExportFormat> formats{
        {"csv", ExportFormat::Csv}, {"long", ExportFormat::Long}, {"json", ExportFormat::Json}};
    exportCommand->add_option("--format", format, "csv: a line per page, a column per cell (default);\n"
                                                  "long: a line per marked cell; json: layout and pages")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
    exportCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* totalsCommand = app.add_subcommand("totals", "how many pages mark each cell, with row and column sums");
    bool totalsCsv = false;
    totalsCommand->add_flag("--csv", totalsCsv, "CSV instead of an aligned table");
    totalsCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* importCommand = app.add_subcommand("import", "add the pages of a CSV file (csv or long form) to the database");
    ImportOptions import;
    importCommand->add_option("FILE", import.csvFile, "CSV file as export writes it; - for standard input")->required();
    importCommand->add_flag("--replace", import.replace, "the file's pages take the place of the database's pages");
    importCommand->add_option("DATABASE", database, databaseHelp);

    CLI::App* checkCommand = app.add_subcommand("check", "report every problem of the database's files");
    CheckOptions check;
    checkCommand->add_flag("--repair", check.repair, "write a repaired page file, keeping the old one as a backup");
    const std::map<std::string, PartialRecord> partials{{"pad", PartialRecord::Pad}, {"cut", PartialRecord::Cut}};
    checkCommand->add_option("--partial", check.partial, "with --repair: pad a part record with zero bytes, or cut it off")
        ->transform(CLI::CheckedTransformer(partials, CLI::ignore_case));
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
        return WithDatabase(database, [&](const Database& db) { return ExportPages(db, format, std::cout, std::cerr); });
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
    return CheckDatabase(check, std::cout, std::cerr);
} catch (const std::bad_alloc&) {
    std::cerr << "vrt-data: out of memory\n";
    return ExitRefused;
}
