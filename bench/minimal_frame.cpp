// Draws one full 80 x 25 screen with curses and waits for a key: what any
// full-screen program costs at start-up, to compare vrt against.
#include <curses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_MAGENTA);
    for (int row = 0; row < 25; ++row) {
        attrset(COLOR_PAIR(row % 2 ? 1 : 0));
        for (int column = 0; column < 80; ++column) mvaddch(row, column, 'A' + (row + column) % 26);
    }
    mvaddstr(14, 44, "> Press a number");
    refresh();
    getch();
    endwin();
    return 0;
}
