/*
 * Runs a modal list on the console screen: the cells beneath are saved, a frame is opened, and a
 * loop draws, waits for one key and applies it until a page or 0 is returned. Two indexes into
 * pages carry the state, top for the first line drawn and chosen for the marked one, and each pass
 * brings both into range before drawing. Pages must be in ascending order of number and not empty,
 * since the search, the column width and the ranges rest on that. Each way out of the loop closes
 * the frame first, which puts the saved cells back.
 */
#include "viewer/WhoWindow.h"

#include <algorithm>

#include "console/Keyboard.h"
#include "console/Keys.h"
#include "info/WindowFrame.h"
#include "storage/PageRecord.h"
#include "viewer/ViewerKeys.h"

namespace vrt {

// A const at namespace scope is internal to its source by default; the extern declaration in the
// included header is what lets others link to this one.
const std::string_view WhoHint = " [\x18] [\x19] [Page Up] [Page Dn] [Enter] Show; [Esc] Back  ";

namespace {

constexpr int WhoListRows = 9;  // the text rows under the heading
constexpr int ChosenForeground = 15;
constexpr int ChosenBackground = 1;

std::string Fitted(const std::string& text) { return ZerosAsBlanks(FitField(text, WindowWidth)); }

// One page's line: the number right-aligned in numberWidth, the name and as
// much of the department as fits the window's width.
std::string WhoLine(const MarkingPage& page, int numberWidth) {
    // Page 42 in five columns gets three blanks in front. The size test is needed because the
    // subtraction is unsigned and would wrap for a longer number.
    std::string number = std::to_string(page.number);
    const auto width = static_cast<std::size_t>(numberWidth);
    if (number.size() < width) number.insert(0, width - number.size(), ' ');
    return Fitted(" " + number + "  " + FitField(page.name, NameWidth) + "  " + page.department);
}

// The lines of the list from top on, the chosen one in white on blue, blank
// lines below the last page.
void ShowList(Screen& screen, const std::vector<MarkingPage>& pages, int numberWidth, long long top, long long chosen) {
    // All nine rows are written on each call, so lines of a longer list drawn before do not stay
    // behind. Row 0 is the heading, hence n + 1.
    for (int n = 0; n < WhoListRows; ++n) {
        const long long index = top + n;
        const bool listed = index < static_cast<long long>(pages.size());
        const std::string line = listed ? WhoLine(pages[static_cast<std::size_t>(index)], numberWidth) : Fitted("");
        if (index == chosen) {
            WriteWindowLine(screen, n + 1, line, ChosenForeground, ChosenBackground);
        } else {
            WriteWindowLine(screen, n + 1, line);
        }
    }
}

// Where page stands in the list, or the first page after it.
long long IndexOf(const std::vector<MarkingPage>& pages, long long page) {
    // For pages 3, 8 and 12, looking for 8 gives 1, 9 gives 2 and 20 gives 3, one past the end;
    // the caller's clamp turns that into the last line.
    const auto at = std::lower_bound(pages.begin(), pages.end(), page,
                                     [](const MarkingPage& listed, long long n) { return listed.number < n; });
    return at - pages.begin();
}

}  // namespace

// Heading and pages are taken by value because follow overwrites them here while the window is
// open.
long long ShowWhoWindow(Console& console, std::string heading, std::vector<MarkingPage> pages,
                        const WhoFollow& follow, long long shownPage) {
    Screen& screen = console.screen;
    SavedWindowCells saved;
    OpenWindowFrame(screen, saved, WhoHint);
    long long top = 0;
    long long chosen = IndexOf(pages, shownPage);
    for (;;) {
        WriteWindowLine(screen, 0, Fitted(heading));
        // The last page has the highest number, so its digits set the width for the whole list; it
        // is worked out anew because follow may have changed the list.
        const int numberWidth = std::max(5, static_cast<int>(std::to_string(pages.back().number).size()));
        const long long last = static_cast<long long>(pages.size()) - 1;
        const long long lastTop = std::max(0LL, last + 1 - WhoListRows);
        chosen = std::clamp(chosen, 0LL, last);
        // The inner clamp keeps chosen among the nine lines, the outer one leaves no needless
        // blank lines at the end. With 20 pages, top 0 and chosen 12, top becomes 4; it can reach
        // 11 at most.
        top = std::clamp(std::clamp(top, chosen - WhoListRows + 1, chosen), 0LL, lastTop);
        ShowList(screen, pages, numberWidth, top, chosen);
        const std::string key = WheelAsPageKey(follow ? WaitForKeyOrChange(console) : WaitForKey(console));
        if (key == KeyFilesChanged) {
            // The number is noted before follow replaces the list, as an index would then mean
            // another page.
            const long long page = pages[static_cast<std::size_t>(chosen)].number;
            if (!follow(heading, pages) || pages.empty()) {
                CloseWindowFrame(screen, saved);
                return 0;
            }
            const long long found = IndexOf(pages, page);
            // Moving top by as much as the choice moved keeps the chosen line on the same row of
            // the window, as far as the clamps above allow.
            top += found - chosen;
            chosen = found;
            continue;
        }
        MouseEvent mouse;
        if (ReadMouseKey(key, mouse) && mouse.action == MouseAction::Press) {
            // The first page line is one row below WindowTopRow, so with top 4 a press on
            // WindowTopRow + 3 is index 6.
            const long long clicked = top + mouse.row - WindowTopRow - 1;
            const bool onLine = mouse.row > WindowTopRow && mouse.row <= WindowTopRow + WhoListRows &&
                                mouse.column >= WindowLeftColumn && mouse.column < WindowLeftColumn + WindowWidth &&
                                clicked <= last;
            if (onLine && clicked == chosen) {
                CloseWindowFrame(screen, saved);
                return pages[static_cast<std::size_t>(chosen)].number;
            }
            if (onLine) chosen = clicked;
            continue;
        }
        if (key == KeyEnter || key == KeyEsc) {
            CloseWindowFrame(screen, saved);
            return key == KeyEnter ? pages[static_cast<std::size_t>(chosen)].number : 0;
        }
        if (key == KeyUp) chosen -= 1;
        if (key == KeyDown) chosen += 1;
        if (key == KeyPageUp || key == KeyPageDown) {
            const int step = key == KeyPageUp ? -WhoListRows : WhoListRows;
            // From top 0 and chosen 3 of 20 pages, Page Down gives 9 and 12; a second one gives
            // top 11 and chosen 21, which is then cut to 19.
            top = std::clamp(top + step, 0LL, lastTop);
            chosen += step;
        }
        chosen = std::clamp(chosen, 0LL, last);
        top = std::clamp(top, chosen - WhoListRows + 1, chosen);
    }
}

}  // namespace vrt
