// Draws one full 80 x 25 screen with curses and waits for a key: what any
// full-screen program costs at start-up, to compare vrt against. Given
// "repaint", it draws the whole screen anew on each key until q, with other
// letters in every cell (from a small generator, so that curses finds no rows
// or characters it could scroll or shift into place): what any full-screen
// program costs to answer a key.
#include <curses.h>

#include <clocale>
#include <cstring>

namespace {

void Paint(int shift) {
    unsigned state = 2463534242u + static_cast<unsigned>(shift);
    for (int row = 0; row < 25; ++row) {
        attrset(COLOR_PAIR((row + shift) % 2 ? 1 : 0));
        for (int column = 0; column < 80; ++column) {
            state = state * 1103515245u + 12345u;
            const char letter = shift == 0 ? 'A' + (row + column) % 26 : 'A' + (state >> 16) % 26;
            mvaddch(row, column, letter);
        }
    }
    mvaddstr(14, 44, "> Press a number");
    refresh();
}

}  // namespace

int main(int argc, char** argv) {
    const bool repaint = argc > 1 && std::strcmp(argv[1], "repaint") == 0;
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_MAGENTA);
    Paint(0);
    for (int shift = 1; getch() != 'q' && repaint; ++shift) Paint(shift);
    endwin();
    return 0;
}
