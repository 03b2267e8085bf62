#pragma once
#include <string>

#include "console/Platform.h"
#include "storage/DatabaseLayout.h"
#include "storage/PageFile.h"
#include "storage/PageRecord.h"

namespace vrt {

// The program state, owned by the main loop for the whole run.
struct ProgramState {
    float loopsPerMs = 0;
    int haveDatabase = 0;
    DatabaseLayout layout;
    PageFile pageFile;
    PageRecord page;
    std::string layoutProblem;  // why the parameter file was refused, if it was
    int menuChoice = 0;
};

// Start-up, the main loop and the exit, until the user chooses to leave.
void RunProgram(Console& console);

// The pieces of the run, for tests.
void StartUp(Console& console, ProgramState& state);
void LoadLayout(Console& console, ProgramState& state);
void ShowNoDataScreen(Console& console, const ProgramState& state);
void ExitSequence(Console& console);

}  // namespace vrt
