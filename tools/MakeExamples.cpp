// Writes the example databases into the directory named on the command line,
// through the program's own storage code, so that they always have the form
// the program reads:
//   AVAIL   the hours a walk-in clinic's staff can work, Monday to Sunday,
//           7 to 22 o'clock, all on one column screen;
//   SKILLS  what each worker of a machine shop is qualified to do on each of
//           its 40 machines, over three column screens;
// and the pointer file naming AVAIL.VRT. The output depends only on this
// file and the storage code: the same bytes on every run.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "storage/DatabaseLayout.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/PageRecord.h"
#include "storage/ParameterFile.h"
#include "storage/PointerFile.h"

namespace {

using vrt::DatabaseLayout;
using vrt::PageRecord;

[[noreturn]] void Fail(const std::string& what, int error) {
    std::fprintf(stderr, "vrt-make-examples: %s: %s\n", what.c_str(), std::strerror(error));
    std::exit(1);
}

void Check(const std::string& fileName, vrt::FileResult result) {
    if (!result) Fail("cannot write " + fileName, result.error);
}

// A database's parameter file and its page file, holding the pages in order.
void WriteDatabase(const DatabaseLayout& layout, const std::vector<PageRecord>& pages) {
    Check(layout.parameterFileName, vrt::WriteParameterFile(layout));
    std::string records;
    for (const PageRecord& page : pages) records += vrt::EncodeRecord(page);
    Check(layout.pageFileName, vrt::ReplaceFileAtomically(layout.pageFileName, records));
}

// As the setup screen sizes it: the longest row title and three blanks
// before the grid.
int RowTitleWidth(const std::vector<std::string>& titles) {
    std::size_t longest = 0;
    for (const std::string& title : titles) longest = std::max(longest, title.size());
    return static_cast<int>(longest) + 3;
}

PageRecord BlankPage(const DatabaseLayout& layout, const std::string& name, const std::string& department) {
    PageRecord page;
    page.rowCells.assign(static_cast<std::size_t>(layout.rowCount),
                         std::string(static_cast<std::size_t>(layout.columnCount), static_cast<char>(vrt::EmptyCell)));
    page.name = vrt::FitField(name, vrt::NameWidth);
    page.department = vrt::FitField(department, vrt::DepartmentWidth);
    return page;
}

// Marks grid row row (from 1) and column column (from 1).
void Mark(PageRecord& page, int row, int column) {
    page.rowCells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
        static_cast<char>(vrt::MarkedCell);
}

// ---- AVAIL: the week's availability --------------------------------------

constexpr int FirstHour = 7;
constexpr int LastHour = 22;

struct Availability {
    const char* name;
    const char* department;
    // Per day, Monday first: the hours free, as "8-16" (from 8 until 16, so
    // the columns 8 to 15), several separated by blanks, or "" for none.
    const char* days[7];
};

constexpr Availability Staff[] = {
    {"ABERNATHY, CLAIRE", "RECEPTION", {"7-15", "7-15", "7-15", "7-15", "7-13", "", ""}},
    {"BRENNAN, MICHAEL", "RECEPTION", {"15-23", "15-23", "", "15-23", "15-23", "9-17", ""}},
    {"CHOWDHURY, ANITA", "NURSING", {"7-19", "7-19", "", "", "7-19", "", "7-19"}},
    {"DELACROIX, PAUL", "NURSING", {"", "", "7-19", "7-19", "", "7-19", "11-23"}},
    {"EKSTROM, INGRID", "NURSING - NIGHT COVER", {"19-23", "19-23", "19-23", "", "", "19-23", "19-23"}},
    {"FAIRWEATHER, JAMES", "PHARMACY", {"8-12 14-18", "8-12 14-18", "8-12 14-18", "8-12 14-18", "8-12 14-18", "", ""}},
    {"GALLAGHER, NORA", "PHARMACY", {"", "", "", "12-20", "12-20", "8-16", "10-16"}},
    {"HOLLOWAY, DEREK", "LABORATORY", {"7-15", "7-15", "7-15", "7-15", "7-15", "", ""}},
    {"IBARRA, LUCIA", "LABORATORY", {"13-21", "", "13-21", "", "13-21", "8-14", ""}},
    {"JANKOWSKI, TOMASZ", "CLEANING AND MAINTENANCE", {"18-23", "18-23", "18-23", "18-23", "18-23", "", "7-11"}},
    {"KOVACS, ESZTER", "CLEANING AND MAINTENANCE", {"7-10", "7-10", "7-10", "7-10", "7-10", "7-12", "7-12"}},
    {"LINDQVIST, OSCAR", "DUTY DOCTOR", {"9-17", "", "9-17", "13-21", "", "9-21", ""}},
    {"MORRISON, FIONA", "DUTY DOCTOR", {"", "13-21", "13-21", "9-17", "9-21", "", "9-21"}},
};

// Reads "8-16 18-22" into pairs of hours; anything else is a fault of the table.
std::vector<std::pair<int, int>> HourRanges(const char* text) {
    std::vector<std::pair<int, int>> ranges;
    const std::string hours = text;
    std::size_t at = 0;
    while (at < hours.size()) {
        std::size_t used = 0;
        const int from = std::stoi(hours.substr(at), &used);
        at += used + 1;  // past the dash
        const int until = std::stoi(hours.substr(at), &used);
        at += used;
        if (at < hours.size()) ++at;  // past the blank
        if (from < FirstHour || until > LastHour + 1 || from >= until) Fail(std::string("bad hours ") + text, EINVAL);
        ranges.emplace_back(from, until);
    }
    return ranges;
}

void WriteAvailability() {
    DatabaseLayout layout;
    layout.parameterFileName = "AVAIL.VRT";
    layout.pageFileName = "AVAIL.@#@";
    layout.rowTitles = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
    layout.rowCount = static_cast<int>(layout.rowTitles.size());
    layout.rowTitleWidth = RowTitleWidth(layout.rowTitles);
    for (int hour = FirstHour; hour <= LastHour; ++hour) layout.columnTitles.push_back(std::to_string(hour));
    layout.columnCount = static_cast<int>(layout.columnTitles.size());
    layout.columnWidth = 4;  // (80 - 12) / 4 = 17 columns on a screen: the whole day at once

    std::vector<PageRecord> pages;
    for (const Availability& person : Staff) {
        PageRecord page = BlankPage(layout, person.name, person.department);
        for (int day = 1; day <= 7; ++day) {
            for (auto [from, until] : HourRanges(person.days[day - 1])) {
                for (int hour = from; hour < until; ++hour) Mark(page, day, hour - FirstHour + 1);
            }
        }
        pages.push_back(page);
    }
    WriteDatabase(layout, pages);
}

// ---- SKILLS: the machine shop's qualifications ----------------------------

// The grid rows of SKILLS, numbered as they stand.
enum Task {
    Operate = 1,
    DailyChecks,
    Cleaning,
    Lubrication,
    SetUp,
    Changeover,
    ToolChange,
    ProgramEditing,
    FirstOffInspection,
    InProcessGauging,
    SignOffQuality,
    FaultFinding,
    MechanicalRepair,
    ElectricalRepair,
    Lockout,
    EmergencyStopTest,
    TrainOthers,
};

// The machines: columns 1-12 lathes, 13-24 milling machines, 25-32
// grinders, 33-40 presses. Only the lathes and the mills run programs.
struct Area {
    int first;
    int last;
};
constexpr Area Lathes{1, 12};
constexpr Area Mills{13, 24};
constexpr Area Grinders{25, 32};
constexpr Area Presses{33, 40};
constexpr Area AllMachines{1, 40};
bool RunsPrograms(int column) { return column <= Mills.last; }

enum class Role { Operator, Setter, Leader, Fitter, Electrician, Inspector, Trainee };

struct Worker {
    const char* name;
    const char* department;
    Role role;
    Area area;
    int coverage;  // the percentage of the area's machines the worker knows
};

constexpr Worker Workers[] = {
    {"ASHWORTH, GRAHAM", "TURNING", Role::Leader, Lathes, 95},
    {"BAPTISTE, RENEE", "TURNING", Role::Setter, Lathes, 80},
    {"CALLOWAY, DENNIS", "TURNING", Role::Setter, Lathes, 70},
    {"DUNMORE, KEITH", "TURNING", Role::Operator, Lathes, 60},
    {"ESPINOSA, MARTA", "TURNING", Role::Operator, Lathes, 50},
    {"FLETCHER, OWEN", "TURNING", Role::Trainee, Lathes, 25},
    {"GRUBER, HANNELORE", "MILLING", Role::Leader, Mills, 90},
    {"HARGREAVES, NEIL", "MILLING", Role::Setter, Mills, 75},
    {"IVANOVA, SVETLANA", "MILLING", Role::Setter, Mills, 65},
    {"JOHANSSON, ERIK", "MILLING", Role::Operator, Mills, 55},
    {"KAPOOR, RAVI", "MILLING", Role::Operator, Mills, 60},
    {"LAMBERT, SOPHIE", "MILLING", Role::Trainee, Mills, 20},
    {"MCALLISTER, ROSS", "GRINDING", Role::Leader, Grinders, 100},
    {"NAKAMURA, KENJI", "GRINDING", Role::Setter, Grinders, 85},
    {"OKONKWO, CHIDI", "GRINDING", Role::Operator, Grinders, 70},
    {"PELLETIER, ANNE", "GRINDING", Role::Operator, Grinders, 55},
    {"QUINLAN, BRIDGET", "PRESS SHOP", Role::Leader, Presses, 100},
    {"RADFORD, COLIN", "PRESS SHOP", Role::Setter, Presses, 80},
    {"SANTORO, VINCENZO", "PRESS SHOP", Role::Operator, Presses, 75},
    {"THORNTON, GAIL", "PRESS SHOP", Role::Operator, Presses, 60},
    {"UNDERWOOD, BARRY", "PRESS SHOP", Role::Trainee, Presses, 30},
    {"VASQUEZ, ELENA", "MAINTENANCE - MECHANICAL", Role::Fitter, AllMachines, 85},
    {"WHITAKER, STUART", "MAINTENANCE - MECHANICAL", Role::Fitter, AllMachines, 70},
    {"XIAO, WEI", "MAINTENANCE - ELECTRICAL", Role::Electrician, AllMachines, 90},
    {"YARDLEY, PATRICK", "MAINTENANCE - ELECTRICAL", Role::Electrician, AllMachines, 65},
    {"ZIELINSKI, MAREK", "QUALITY ASSURANCE", Role::Inspector, AllMachines, 80},
    {"ABERCROMBIE, JOAN", "QUALITY ASSURANCE", Role::Inspector, AllMachines, 60},
    {"BELLAMY, TREVOR", "TOOL ROOM", Role::Setter, Area{13, 32}, 50},
    {"CARMICHAEL, LYNN", "TOOL ROOM", Role::Setter, Lathes, 45},
    {"DOHERTY, SEAN", "NIGHT SHIFT - ALL AREAS", Role::Operator, AllMachines, 40},
};

// The tasks of a role, each with the chance in percent that a worker of it
// is signed off for that task on a machine the worker knows.
struct TaskChance {
    Task task;
    int percent;
};

std::vector<TaskChance> TasksOf(Role role) {
    const std::vector<TaskChance> operating = {{Operate, 100},    {DailyChecks, 95},      {Cleaning, 95},
                                               {Lubrication, 60}, {InProcessGauging, 85}, {Lockout, 90},
                                               {EmergencyStopTest, 70}};
    std::vector<TaskChance> setting = operating;
    setting.insert(setting.end(), {{SetUp, 95}, {Changeover, 90}, {ToolChange, 90}, {ProgramEditing, 70},
                                   {FirstOffInspection, 80}});
    switch (role) {
    case Role::Trainee:
        return {{Operate, 90}, {DailyChecks, 60}, {Cleaning, 100}, {InProcessGauging, 40}, {Lockout, 50}};
    case Role::Operator:
        return operating;
    case Role::Setter:
        return setting;
    case Role::Leader:
        setting.insert(setting.end(), {{SignOffQuality, 90}, {TrainOthers, 85}});
        return setting;
    case Role::Fitter:
        return {{DailyChecks, 60}, {Lubrication, 100}, {FaultFinding, 90}, {MechanicalRepair, 95},
                {Lockout, 100},    {EmergencyStopTest, 80}};
    case Role::Electrician:
        return {{FaultFinding, 95}, {ElectricalRepair, 95}, {Lockout, 100}, {EmergencyStopTest, 100},
                {ProgramEditing, 40}};
    case Role::Inspector:
        return {{FirstOffInspection, 95}, {InProcessGauging, 100}, {SignOffQuality, 90}, {TrainOthers, 30}};
    }
    return {};
}

void WriteSkills() {
    DatabaseLayout layout;
    layout.parameterFileName = "SKILLS.VRT";
    layout.pageFileName = "SKILLS.@#@";
    layout.rowTitles = {"OPERATE",          "DAILY CHECKS",      "CLEANING",           "LUBRICATION",
                        "SET UP",           "CHANGEOVER",        "TOOL CHANGE",        "PROGRAM EDITING",
                        "FIRST-OFF INSPECT.", "IN-PROCESS GAUGING", "SIGN OFF QUALITY",   "FAULT FINDING",
                        "MECHANICAL REPAIR", "ELECTRICAL REPAIR", "LOCKOUT/TAGOUT",     "E-STOP TEST",
                        "TRAIN OTHERS"};
    layout.rowCount = static_cast<int>(layout.rowTitles.size());
    layout.rowTitleWidth = RowTitleWidth(layout.rowTitles);
    const struct {
        const char* prefix;
        Area area;
    } machineTypes[] = {{"L", Lathes}, {"M", Mills}, {"G", Grinders}, {"P", Presses}};
    for (const auto& type : machineTypes) {
        for (int number = 1; number <= type.area.last - type.area.first + 1; ++number) {
            layout.columnTitles.push_back(type.prefix + std::string(number < 10 ? "0" : "") + std::to_string(number));
        }
    }
    layout.columnCount = static_cast<int>(layout.columnTitles.size());
    layout.columnWidth = 4;  // (80 - 21) / 4 = 14 machines on a screen, so three column screens

    // A fixed seed: std::mt19937's sequence is the same everywhere, and only
    // its raw numbers are used, never a distribution (whose results differ
    // between standard libraries).
    std::mt19937 random(1987);
    auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
    std::vector<PageRecord> pages;
    for (const Worker& worker : Workers) {
        PageRecord page = BlankPage(layout, worker.name, worker.department);
        const std::vector<TaskChance> tasks = TasksOf(worker.role);
        for (int column = worker.area.first; column <= worker.area.last; ++column) {
            if (!chance(worker.coverage)) continue;
            for (const TaskChance& task : tasks) {
                if (task.task == ProgramEditing && !RunsPrograms(column)) continue;
                if (chance(task.percent)) Mark(page, task.task, column);
            }
        }
        pages.push_back(page);
    }
    WriteDatabase(layout, pages);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: vrt-make-examples DIRECTORY\n", stderr);
        return 2;
    }
    if (mkdir(argv[1], 0777) != 0 && errno != EEXIST) Fail(std::string("cannot make ") + argv[1], errno);
    // The storage code works in the current directory, as the program does.
    if (chdir(argv[1]) != 0) Fail(std::string("cannot enter ") + argv[1], errno);
    WriteAvailability();
    WriteSkills();
    Check(vrt::PointerFileName, vrt::CreatePointerFileIfMissing());
    Check(vrt::PointerFileName, vrt::WritePointerFile("AVAIL.VRT"));
    return 0;
}
