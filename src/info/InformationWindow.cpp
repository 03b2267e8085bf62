#include "info/InformationWindow.h"

#include <string>

#include "console/Keyboard.h"
#include "console/Keys.h"
#include "info/InformationText.h"
#include "info/WindowFrame.h"

namespace vrt {

namespace {

static_assert(InformationLineWidth == WindowWidth);
constexpr int LastTopLine = InformationLineCount - WindowTextRows + 1;

// Ten lines from topLine on; keys typed while they are written are dropped,
// so a held key moves the text one step per redraw.
void ShowLines(Console& console, int topLine) {
    for (int n = 0; n < WindowTextRows; ++n) {
        WriteWindowLine(console.screen, n, InformationText[topLine + n - 1]);
        DiscardTypedAhead(console);
    }
}

}  // namespace

void ShowInformationWindow(Console& console) {
    Screen& screen = console.screen;
    SavedWindowCells saved;
    OpenWindowFrame(screen, saved, InformationHint);

    int topLine = 1;
    for (;;) {
        ShowLines(console, topLine);
        const std::string key = WaitForKey(console);
        if (key == KeyF1 || key == KeyEnter) {
            DiscardTypedAhead(console);
            break;
        }
        if (key == KeyDown) topLine += 1;
        if (key == KeyUp) topLine -= 1;
        if (key == KeyPageUp) topLine -= WindowTextRows;
        if (key == KeyPageDown) topLine += WindowTextRows;
        if (topLine < 1) topLine = 1;
        if (topLine > LastTopLine) topLine = LastTopLine;
    }
    CloseWindowFrame(screen, saved);
}

}  // namespace vrt
