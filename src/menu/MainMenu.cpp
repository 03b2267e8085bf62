#include "menu/MainMenu.h"

#include <cstdint>
#include <string_view>

#include "common/Numbers.h"
#include "console/Clock.h"
#include "console/Failure.h"
#include "console/Keyboard.h"
#include "console/Keys.h"
#include "info/InformationWindow.h"
#include "menu/MenuDecoration.h"

namespace vrt {

namespace {

constexpr const char* Title = "VRT.EXE: ORN 2-DIMENSIONAL DATABASES";
constexpr const char* Notice = "Marks on a grid, per page";  // 25 characters, centred under the title
constexpr const char* Prompt = "> Press a number";

constexpr int TitleRow = 9;
constexpr int NoticeRow = 10;
constexpr int PromptRow = MenuBoxTop + 8;
constexpr int PromptColumn = MenuBoxLeft + 27;
constexpr int NumberColumn = MenuBoxLeft + 3;
constexpr int LabelColumn = MenuBoxLeft + 6;

constexpr int ChoiceRow(int choice) { return MenuBoxTop + 3 + 2 * choice; }

constexpr std::string_view SetupLabel = "  SETUP/CHOOSE DATABASE";
constexpr std::string_view EditLabel = "  EDIT DATABASE ";
constexpr std::string_view ViewLabel = "  VIEW DATABASE ";
constexpr std::string_view ExitLabel = "  EXIT PROGRAM";
constexpr std::string_view InformationGap = "        ";
constexpr std::string_view InformationLabel = "[F1] Information";
// The columns left for the file name before the box's right edge.
constexpr std::size_t NameColumns = MenuBoxRight - LabelColumn - 16;

// The file name as it fits in the box: a longer one, as a folder may hold,
// is cut and ends in "...", rather than running over the box and the rows
// below it.
std::string ShownFileName(const std::string& name) {
    if (name.size() <= NameColumns) return name;
    return name.substr(0, NameColumns - 3) + "...";
}

// The prompt sweep recolours row 15 from just after this column to the last.
constexpr int SweepStartColumn = 42;
constexpr int SweepLastColumn = 60;
constexpr int FirstSweepColour = 13;
constexpr int SecondSweepColour = 15;

struct PromptSweep {
    int colour = FirstSweepColour;
    int column = SweepStartColumn;
};

void DrawMenu(Screen& screen, const std::string& parameterFileName) {
    SetColour(screen, 15);
    MoveCursor(screen, TitleRow, MenuBoxLeft + 4);
    WriteLine(screen, Title);
    MoveCursor(screen, NoticeRow, MenuBoxLeft + 9);
    WriteLine(screen, Notice);
    SetColour(screen, 15, 0);
    MoveCursor(screen, PromptRow, PromptColumn);
    WriteLine(screen, Prompt);
    SetColour(screen, 15, 5);
    for (int choice = 1; choice <= 4; ++choice) {
        MoveCursor(screen, ChoiceRow(choice), NumberColumn);
        WriteLine(screen, FormatNumber(choice));
    }
    SetColour(screen, 15, 0);
    MoveCursor(screen, ChoiceRow(1), LabelColumn);
    WriteLine(screen, SetupLabel);
    MoveCursor(screen, ChoiceRow(2), LabelColumn);
    WriteText(screen, EditLabel);
    SetColour(screen, 10);
    WriteText(screen, ShownFileName(parameterFileName));
    SetColour(screen, 15);
    MoveCursor(screen, ChoiceRow(3), LabelColumn);
    WriteText(screen, ViewLabel);
    SetColour(screen, 10);
    WriteText(screen, ShownFileName(parameterFileName));
    SetColour(screen, 15);
    MoveCursor(screen, ChoiceRow(4), LabelColumn);
    WriteText(screen, ExitLabel);
    WriteText(screen, InformationGap);
    WriteText(screen, InformationLabel);
}

// What a click on the screen chooses: a choice from its number to the end of
// its label, or the information window by its label; 0 for nothing.
constexpr int InformationChoice = 5;

int ChoiceClicked(const MouseEvent& click, const std::string& parameterFileName) {
    const auto labelEnd = [](std::size_t length) { return LabelColumn + static_cast<int>(length) - 1; };
    const int informationColumn = LabelColumn + static_cast<int>(ExitLabel.size() + InformationGap.size());
    const struct {
        int choice;
        int row;
        int firstColumn;
        int lastColumn;
    } areas[] = {
        {1, ChoiceRow(1), NumberColumn, labelEnd(SetupLabel.size())},
        {2, ChoiceRow(2), NumberColumn, labelEnd(EditLabel.size() + ShownFileName(parameterFileName).size())},
        {3, ChoiceRow(3), NumberColumn, labelEnd(ViewLabel.size() + ShownFileName(parameterFileName).size())},
        {4, ChoiceRow(4), NumberColumn, labelEnd(ExitLabel.size())},
        {InformationChoice, ChoiceRow(4), informationColumn,
         informationColumn + static_cast<int>(InformationLabel.size()) - 1},
    };
    for (const auto& area : areas) {
        if (click.row == area.row && click.column >= area.firstColumn && click.column <= area.lastColumn) {
            return area.choice;
        }
    }
    return 0;
}

// Every display starts a different random sequence: the seed is the negated
// time of day in milliseconds, taken as a 32-bit pattern.
void ReseedFromTimeOfDay(Console& console) {
    const double negated = -static_cast<double>(TimeOfDay(console)) * 1000;
    console.platform.reseed(static_cast<std::uint32_t>(static_cast<std::int32_t>(negated)));
}

// Recolours the prompt row one cell per clock tick; keys typed meanwhile are
// lost. Each sweep paints in the other colour from the one before.
void RunPromptSweep(Console& console, PromptSweep& sweep) {
    Screen& screen = console.screen;
    for (;;) {
        WaitForNextTick(console);
        ++sweep.column;
        DiscardTypedAhead(console);
        if (sweep.column > SweepLastColumn) {
            sweep.column = SweepStartColumn;
            sweep.colour = sweep.colour == FirstSweepColour ? SecondSweepColour : FirstSweepColour;
            return;
        }
        const int code = ReadScreenChar(screen, PromptRow, sweep.column);
        SetColour(screen, sweep.colour, 0);
        MoveCursor(screen, PromptRow, sweep.column);
        WriteLine(screen, std::string(1, static_cast<char>(code)));
    }
}

}  // namespace

int MainMenu(Console& console, const std::string& parameterFileName, int) {
    // No colours are set first: the menu keeps the previous screen's background.
    ClearScreen(console.screen);
    ReseedFromTimeOfDay(console);
    DrawMenu(console.screen, parameterFileName);
    ShowPendingNote(console);
    PromptSweep sweep;
    MenuDecoration decoration;
    for (;;) {
        DecorateDueCells(console, decoration);
        // PollKey refuses a paste here, with one tone.
        const std::string key = PollKey(console);
        if (key.empty()) continue;
        if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') return key[0] - '0';
        if (key == KeyEnter) return 3;
        // Only a press chooses; releases, the wheel and clicks beside the
        // choices do nothing.
        if (MouseEvent mouse; ReadMouseKey(key, mouse)) {
            const int clicked = mouse.action == MouseAction::Press ? ChoiceClicked(mouse, parameterFileName) : 0;
            if (clicked == 0) continue;
            if (clicked != InformationChoice) return clicked;
            ShowInformationWindow(console);
        } else if (key == KeyF1 || key == "h" || key == "H") {
            ShowInformationWindow(console);
        }
        RunPromptSweep(console, sweep);
    }
}

}  // namespace vrt
