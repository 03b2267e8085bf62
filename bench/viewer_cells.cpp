// vrt as it runs in a terminal, plus a count of what each key changed on the
// screen model: the yardstick for the bytes the terminal receives.
//
// usage: viewer_cells REPORT_FILE
// At the end REPORT_FILE holds one line per key read, "CELLS BYTES": the
// cells that differ between the model when this key was read and when the
// key before it was, and the bytes of their glyphs in UTF-8. So line n is
// what key n - 1 did to the screen.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Program.h"
#include "console/Cp437.h"
#include "console/terminal/TerminalPlatform.h"

namespace {

int Utf8Length(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

struct Change {
    int cells = 0;
    int bytes = 0;
};

Change Difference(const vrt::Screen& before, const vrt::Screen& after) {
    Change change;
    for (std::size_t i = 0; i < after.cells.size(); ++i) {
        if (after.cells[i] == before.cells[i]) continue;
        ++change.cells;
        change.bytes += Utf8Length(vrt::Cp437ToUnicode(after.cells[i].code));
    }
    return change;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: viewer_cells REPORT_FILE\n", stderr);
        return 2;
    }
    vrt::Platform platform = vrt::StartTerminal();
    vrt::Console console{vrt::Screen{}, platform};
    vrt::Screen atLastKey;
    std::vector<Change> changes;
    const auto count = [&](std::string key) {
        if (!key.empty()) {
            changes.push_back(Difference(atLastKey, console.screen));
            atLastKey = console.screen;
        }
        return key;
    };
    platform.pollKey = [count, poll = platform.pollKey] { return count(poll()); };
    platform.waitKey = [count, wait = platform.waitKey] { return count(wait()); };
    vrt::RunProgram(console);
    vrt::StopTerminal();
    std::FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr) return 1;
    for (const Change& change : changes) std::fprintf(report, "%d %d\n", change.cells, change.bytes);
    return std::fclose(report) == 0 ? 0 : 1;
}
