// Key storms through the whole program: the main menu, setup, the editor,
// the viewer, the information window and the exit, started again each time
// the storm leaves it. Where a screen is cannot be told from the keys alone,
// so the checks here hold on every screen, and for the menu and the viewer
// wherever the screen shows them.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "Shapes.h"
#include "Storm.h"
#include "app/Program.h"
#include "console/Keys.h"
#include "info/InformationText.h"
#include "storage/FileNames.h"
#include "storage/ParameterFile.h"
#include "viewer/TextExport.h"

namespace vrt::storm {
namespace {

// The label columns of the menu's choices 2 and 3, and where the database's
// name follows them, in light green.
constexpr int EditChoiceRow = 14;
constexpr int ViewChoiceRow = 16;
constexpr int ChoiceLabelColumn = 24;
constexpr const char* EditLabel = "  EDIT DATABASE ";
constexpr const char* ViewLabel = "  VIEW DATABASE ";
constexpr int NameColumn = ChoiceLabelColumn + 16;

struct Start {
    const char* name;
    // The pointer file's line, or none for a first start without it.
    std::optional<std::string> pointer;
};

std::string TextAt(const Screen& screen, int row, int column, int length) {
    return ScreenRowText(screen, row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length));
}

bool ShowsMenu(const Screen& screen) {
    return TextAt(screen, EditChoiceRow, ChoiceLabelColumn, 16) == EditLabel &&
           TextAt(screen, ViewChoiceRow, ChoiceLabelColumn, 16) == ViewLabel;
}

bool ShowsInformation(const Screen& screen) {
    for (std::size_t i = 0; i < InformationHint.size(); ++i) {
        const unsigned char hint = static_cast<unsigned char>(InformationHint[i]);
        if (CellAt(screen, 13, 10 + static_cast<int>(i)).code != hint) return false;
    }
    return true;
}

bool ShowsViewer(const Screen& screen) { return TextAt(screen, 22, 1, 11) == " Press [F5]"; }
bool ShowsEditor(const Screen& screen) {
    return ScreenRowText(screen, 23).find("[Esc] to Exit Editor") != std::string::npos;
}
bool ShowsSetupMenu(const Screen& screen) { return TextAt(screen, 3, 21, 22) == "SETUP/CHOOSE DATABASES"; }
// The editor's or the viewer's find that found nothing says so on row 25.
bool ShowsNotFound(const Screen& screen) {
    const std::string row = ScreenRowText(screen, ScreenRows);
    return CellAt(screen, ScreenRows, 1).attribute == 0x0C &&
           (row.rfind("No name or department holds \"", 0) == 0 || row.rfind("There is no page ", 0) == 0);
}

// The notes on row 25, in light cyan: the editor's of a page deleted, an
// undo or a redo; the viewer's of an export.
bool ShowsNote(const Screen& screen) {
    static const char* const beginnings[] = {"Page ",           "Undone: ",      "Redone: ",     "Nothing to undo",
                                             "Nothing to redo", "Cannot undo: ", "Cannot redo: ", "VRT.TXT: "};
    const std::string row = ScreenRowText(screen, ScreenRows);
    if (CellAt(screen, ScreenRows, 1).attribute != 0x0B) return false;
    for (const char* beginning : beginnings) {
        if (row.rfind(beginning, 0) == 0) return true;
    }
    return false;
}

std::string PointerLine() {
    const std::optional<std::string> name = FindFileIgnoringCase(PointerFileName);
    if (!name) return "";
    const std::string bytes = FileBytes(*name);
    std::string line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::map<std::string, FileStamp> Stamps() {
    std::map<std::string, FileStamp> stamps;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        stamps[name] = StampOf(name);
    }
    return stamps;
}

struct Tally {
    long long typed = 0;
    long long read = 0;
    long long starts = 0;
    long long menus = 0;
    long long setups = 0;
    long long editors = 0;
    long long viewers = 0;
    long long created = 0;
};

class ProgramStorm {
public:
    ProgramStorm(const Start& start, std::uint32_t seed, Tally& tally)
        : start_(start), run_(start.name, seed), tally_(tally) {
        run_.afterKey = [this](const std::string&) { Check(); };
    }

    void Run(int keyCount) {
        // Each start draws keys of its own from the same seed.
        std::uint32_t salt = 0;
        for (const char* c = start_.name; *c != '\0'; ++c) salt = salt * 31 + static_cast<unsigned char>(*c);
        std::seed_seq seeds{run_.seed, salt};
        std::mt19937 random(seeds);
        WriteDatabases(random);
        KeyMix mix = CommonKeys();
        for (const char* choice : {"1", "2", "3"}) mix.push_back({4, KeyKind::Fixed, choice});
        mix.push_back({0.4, KeyKind::Fixed, "4"});
        // The editor and the viewer keep every key but Esc: leave them sooner.
        mix.push_back({4, KeyKind::Fixed, KeyEsc});
        // Undo and redo from the journal, also of changes made before a restart.
        mix.push_back({1.5, KeyKind::Fixed, KeyCtrlZ});
        mix.push_back({0.7, KeyKind::Fixed, KeyCtrlY});
        // Blocks, the copy and the mouse, wherever the storm is.
        mix.push_back({1, KeyKind::Fixed, KeyShiftRight});
        mix.push_back({1, KeyKind::Fixed, KeyShiftDown});
        mix.push_back({0.7, KeyKind::Fixed, KeyF4});
        mix.push_back({2, KeyKind::Mouse, ""});
        for (const char* phrase :
             {"T.VRT\r",   "B.VRT\r",   "BAD.VRT\r", "NEW.VRT\r",  "new.vrt\r", "MISSING.VRT\r", "TOOLONGNAME.VRT\r",
              "A.B.VRT\r", ".VRT\r",    "y\r",       "Y\r",        "n\r",       "1\r",           "2\r",
              "3\r",       "17\r",      "40\r",      "100\r",      "0\r",       "-1\r",          "18\r",
              "1e3\r",     "\"a,b\"\r", "a,b\r",     "Row title\r"}) {
            mix.push_back({0.6, KeyKind::Phrase, phrase});
        }
        // From the menu: overwrite a database that has pages.
        mix.push_back({1.5, KeyKind::Phrase, "12T.VRT\ry\r"});
        mix.push_back({1, KeyKind::Phrase, "12B.VRT\rY\r"});
        TypeStorm(run_.script, random, mix, keyCount);
        tally_.typed += static_cast<long long>(run_.script.keys.size());
        try {
            while (!run_.script.keys.empty()) {
                ++tally_.starts;
                stamps_ = Stamps();
                RunProgram(run_.console);
                run_.Settle();
                CheckExitScreen();
            }
        } catch (const ScriptEnded&) {
        } catch (const StormStopped&) {
        }
        tally_.read += run_.keysTaken;
    }

private:
    const Start& start_;
    StormRun run_;
    Tally& tally_;
    std::map<std::string, std::string> written_;  // the parameter files as the storm wrote them
    std::map<std::string, FileStamp> stamps_;
    bool viewerBefore_ = false;

    void WriteDatabases(std::mt19937& random) {
        const std::vector<Shape> shapes = StormShapes();
        auto write = [&](const char* parameterName, const char* pageName, const Shape& shape) {
            DatabaseLayout layout = shape.layout;
            layout.parameterFileName = parameterName;
            layout.pageFileName = pageName;
            written_[parameterName] = EncodeParameterFile(layout);
            WriteFile(parameterName, written_[parameterName]);
            WriteFile(pageName, RandomPages(random, shape));
        };
        if (!start_.pointer) return;
        WriteFile(PointerFileName, *start_.pointer + "\r\n");
        write("T.VRT", "T.@#@", shapes[1]);
        write("B.VRT", "B.@#@", shapes[2]);
        written_["BAD.VRT"] = "BAD.@#@\r\n 18 \r\n 4 \r\n 1 \r\n 2 \r\n";
        WriteFile("BAD.VRT", written_["BAD.VRT"]);
    }

    void Check() {
        const Screen& screen = run_.console.screen;
        run_.Require(FindZeroCell(screen));
        if (screen.cursorRow < 1 || screen.cursorRow > ScreenRows || screen.cursorColumn < 1 ||
            screen.cursorColumn > ScreenColumns + 1) {
            run_.Fail("the cursor is off the screen");
        }
        if (screen.foreground < 0 || screen.foreground > 31 || screen.background < 0 || screen.background > 15) {
            run_.Fail("the colours are out of range");
        }
        const std::vector<std::string> left = TemporaryFilesLeft();
        if (!left.empty()) run_.Fail("a temporary file is left: " + left.front());
        CheckParameterFiles();
        if (ShowsMenu(screen)) {
            ++tally_.menus;
            // The information window's shadow lies over the first of them.
            if (!ShowsInformation(screen)) CheckMenuName(screen, EditChoiceRow);
            CheckMenuName(screen, ViewChoiceRow);
        } else if (!ShowsNotFound(screen) && !ShowsNote(screen)) {
            // Only the menu's sparkle, a failed write, a find that found
            // nothing and the editor's notes reach row 25, and no write fails
            // here.
            Picture bottom;
            PutUntouched(bottom, ScreenRows, ScreenRows);
            if (const std::string what = Compare(screen, bottom); !what.empty()) {
                run_.Fail("row 25 is written outside the menu: " + what);
            }
        }
        if (ShowsSetupMenu(screen)) ++tally_.setups;
        if (ShowsEditor(screen)) ++tally_.editors;
        // A key the viewer read and stayed on writes no file but VRT.TXT.
        const bool viewer = ShowsViewer(screen);
        std::map<std::string, FileStamp> stamps = Stamps();
        if (viewer) {
            ++tally_.viewers;
            std::map<std::string, FileStamp> now = stamps;
            now.erase(ExportFileName);
            stamps_.erase(ExportFileName);
            if (viewerBefore_ && now != stamps_) run_.Fail("a file other than VRT.TXT changed while the viewer ran");
        }
        viewerBefore_ = viewer;
        stamps_ = std::move(stamps);
    }

    // Every parameter file the program wrote must be one it can use.
    void CheckParameterFiles() {
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            const std::string name = entry.path().filename().string();
            const bool parameterFile = name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == ".VRT";
            if (!parameterFile || !entry.is_regular_file()) continue;
            const std::string bytes = FileBytes(name);
            if (auto known = written_.find(name); known != written_.end() && known->second == bytes) continue;
            DatabaseLayout layout;
            layout.parameterFileName = name;
            const std::string problem = LoadParameterFile(layout);
            if (!problem.empty()) run_.Fail("setup wrote " + name + ", which the program refuses: " + problem);
            if (layout.pageFileName != name.substr(0, name.size() - 4) + ".@#@") {
                run_.Fail("setup wrote " + name + " naming the page file " + layout.pageFileName);
            }
            // A database created anew starts without pages.
            if (const std::optional<std::string> pages = FindFileIgnoringCase(layout.pageFileName);
                pages && !FileBytes(*pages).empty()) {
                run_.Fail("setup wrote " + name + ", but its old pages are still in " + *pages);
            }
            written_[name] = bytes;
            ++tally_.created;
        }
    }

    void CheckMenuName(const Screen& screen, int row) {
        const std::string name = PointerLine();
        Picture picture;
        picture.Put(row, NameColumn, name, 0x0A);
        if (const std::string what = Compare(screen, picture); !what.empty()) {
            run_.Fail("the menu does not name the database of the pointer file, " + name + ": " + what);
        }
        if (CellAt(screen, row, NameColumn + static_cast<int>(name.size())).code != ' ') {
            run_.Fail("the menu's database name runs on past " + name);
        }
    }

    // The exit scrolls every row away and leaves the screen blank.
    void CheckExitScreen() {
        Picture picture;
        for (int row = 1; row <= ScreenRows; ++row) picture.Put(row, 1, std::string(ScreenColumns, ' '), 0x07);
        if (const std::string what = Compare(run_.console.screen, picture); !what.empty()) {
            run_.Fail("the program ended without a blank screen: " + what);
        }
    }
};

class ProgramStorms : public testing::TestWithParam<Start> {};

TEST_P(ProgramStorms, KeepEveryScreenWhole) {
    Tally tally;
    for (std::uint32_t seed : StormSeeds({1, 2, 3})) {
        ProgramStorm storm(GetParam(), seed, tally);
        storm.Run(StormKeyCount(1500));
    }
    std::cout << "[ storm    ] program " << GetParam().name << ": " << tally.typed << " keys typed, " << tally.read
              << " read; " << tally.starts << " starts; keys read at the menu " << tally.menus << ", the setup menu "
              << tally.setups << ", the editor " << tally.editors << ", the viewer " << tally.viewers << "; "
              << tally.created << " parameter files written\n";
}

void PrintTo(const Start& start, std::ostream* out) { *out << start.name; }

INSTANTIATE_TEST_SUITE_P(Starts, ProgramStorms,
                         testing::Values(Start{"Examples", "T.VRT"}, Start{"FirstStart", std::nullopt},
                                         Start{"Refused", "BAD.VRT"}, Start{"Missing", "MISSING.VRT"}),
                         [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrt::storm
