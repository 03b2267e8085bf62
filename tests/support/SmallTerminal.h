#pragma once
// A small terminal for tests: it takes the bytes a terminal would get and
// keeps the screen they leave, as far as the sequences of xterm, tmux,
// screen and the Linux console go (cursor moves, tabs every 8 columns, the
// colours of SGR, erase in line and characters, UTF-8 glyphs with the
// wrap pending after the last column as those terminals have it, the wrap
// turned off and on, insert mode). Anything else it does not know is
// recorded, so that a test sees it.

#include <algorithm>
#include <string>
#include <vector>

namespace vrt {

struct SmallTerminalCell {
    std::string glyph = " ";
    int foreground = -1;  // -1: the terminal's own colour
    int background = -1;
    bool operator==(const SmallTerminalCell&) const = default;
};

struct SmallTerminal {
    int rows = 25;
    int columns = 80;
    std::vector<SmallTerminalCell> cells = std::vector<SmallTerminalCell>(static_cast<std::size_t>(rows * columns));
    int row = 0;
    int column = 0;
    bool wrapPending = false;  // a glyph was written in the last column
    bool wraps = true;         // writing in the last column leaves a wrap pending
    bool inserting = false;    // a glyph pushes the rest of its row on
    int foreground = -1;
    int background = -1;
    std::vector<std::string> unknown;  // sequences it does not take

    SmallTerminalCell& At(int atRow, int atColumn) {
        return cells[static_cast<std::size_t>(atRow * columns + atColumn)];
    }
};

namespace small_terminal {

inline void MoveTo(SmallTerminal& t, int row, int column) {
    t.row = std::clamp(row, 0, t.rows - 1);
    t.column = std::clamp(column, 0, t.columns - 1);
    t.wrapPending = false;
}

inline void LineFeed(SmallTerminal& t) {
    if (t.row + 1 < t.rows) {
        ++t.row;
        return;
    }
    t.cells.erase(t.cells.begin(), t.cells.begin() + t.columns);
    t.cells.resize(t.cells.size() + static_cast<std::size_t>(t.columns), SmallTerminalCell{" ", -1, t.background});
}

// Up a row; on the first the screen moves down instead.
inline void ReverseIndex(SmallTerminal& t) {
    t.wrapPending = false;
    if (t.row > 0) {
        --t.row;
        return;
    }
    t.cells.insert(t.cells.begin(), static_cast<std::size_t>(t.columns), SmallTerminalCell{" ", -1, t.background});
    t.cells.resize(static_cast<std::size_t>(t.rows * t.columns));
}

inline void Put(SmallTerminal& t, const std::string& glyph) {
    if (t.wrapPending) {
        t.column = 0;
        t.wrapPending = false;
        LineFeed(t);
    }
    if (t.inserting) {
        const auto rowStart = t.cells.begin() + t.row * t.columns;
        std::rotate(rowStart + t.column, rowStart + t.columns - 1, rowStart + t.columns);
    }
    t.At(t.row, t.column) = {glyph, t.foreground, t.background};
    if (t.column + 1 < t.columns) {
        ++t.column;
    } else {
        t.wrapPending = t.wraps;
    }
}

inline void Erase(SmallTerminal& t, int from, int to) {
    for (int column = from; column < std::min(to, t.columns); ++column) t.At(t.row, column) = {" ", -1, t.background};
}

// SGR parameters, as far as colours go.
inline void Rendition(SmallTerminal& t, const std::vector<int>& parameters, const std::string& sequence) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const int p = parameters[i];
        if (p == 0) {
            t.foreground = t.background = -1;
        } else if (p == 39) {
            t.foreground = -1;
        } else if (p == 49) {
            t.background = -1;
        } else if (p >= 30 && p <= 37) {
            t.foreground = p - 30;
        } else if (p >= 40 && p <= 47) {
            t.background = p - 40;
        } else if (p >= 90 && p <= 97) {
            t.foreground = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            t.background = p - 100 + 8;
        } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
            (p == 38 ? t.foreground : t.background) = parameters[i + 2];
            i += 2;
        } else {
            t.unknown.push_back(sequence);
        }
    }
}

// The modes set and reset (SM, RM; DECSET, DECRST with `private`).
inline void Mode(SmallTerminal& t, bool set, bool isPrivate, const std::vector<int>& parameters,
                 const std::string& sequence) {
    if (parameters.size() == 1 && isPrivate && parameters[0] == 7) {
        t.wraps = set;
        if (!set) t.wrapPending = false;
    } else if (parameters.size() == 1 && !isPrivate && parameters[0] == 4) {
        t.inserting = set;
    } else {
        t.unknown.push_back(sequence);
    }
}

inline void Control(SmallTerminal& t, char final, const std::vector<int>& parameters, const std::string& sequence,
                    bool isPrivate) {
    const int first = parameters.empty() ? 0 : parameters[0];
    const int count = std::max(first, 1);
    if (final == 'h' || final == 'l') {
        Mode(t, final == 'h', isPrivate, parameters, sequence);
        return;
    }
    if (isPrivate) {
        t.unknown.push_back(sequence);
        return;
    }
    switch (final) {
    case 'H': MoveTo(t, count - 1, (parameters.size() > 1 ? std::max(parameters[1], 1) : 1) - 1); break;
    case 'G': MoveTo(t, t.row, count - 1); break;
    case 'd': MoveTo(t, count - 1, t.column); break;
    case 'A': MoveTo(t, t.row - count, t.column); break;
    case 'B': MoveTo(t, t.row + count, t.column); break;
    case 'C': MoveTo(t, t.row, t.column + count); break;
    case 'D': MoveTo(t, t.row, t.column - count); break;
    case 'K':
        if (first == 0) {
            Erase(t, t.column, t.columns);
        } else {
            t.unknown.push_back(sequence);
        }
        break;
    case 'X': Erase(t, t.column, t.column + count); break;
    case 'm': Rendition(t, parameters.empty() ? std::vector<int>{0} : parameters, sequence); break;
    default: t.unknown.push_back(sequence);
    }
}

}  // namespace small_terminal

// Takes bytes as the terminal gets them.
inline void Feed(SmallTerminal& t, const std::string& bytes) {
    using namespace small_terminal;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b) {
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                std::size_t end = i + 2;
                const bool isPrivate = end < bytes.size() && bytes[end] == '?';
                if (isPrivate) ++end;
                std::vector<int> parameters;
                int value = 0;
                bool any = false;
                while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
                    if (bytes[end] == ';') {
                        parameters.push_back(value);
                        value = 0;
                        any = false;
                    } else {
                        value = value * 10 + (bytes[end] - '0');
                        any = true;
                    }
                    ++end;
                }
                if (any || !parameters.empty()) parameters.push_back(value);
                if (end >= bytes.size()) {
                    t.unknown.push_back(bytes.substr(i));
                    return;
                }
                Control(t, bytes[end], parameters, bytes.substr(i, end + 1 - i), isPrivate);
                i = end + 1;
            } else if (i + 1 < bytes.size() && bytes[i + 1] == 'M') {
                ReverseIndex(t);
                i += 2;
            } else if (i + 2 < bytes.size() && bytes[i + 1] == '(' && bytes[i + 2] == 'B') {
                i += 3;  // the ASCII character set
            } else {
                t.unknown.push_back(bytes.substr(i, 2));
                i += 2;
            }
        } else if (c == '\b') {
            MoveTo(t, t.row, t.column - 1);
            ++i;
        } else if (c == '\r') {
            MoveTo(t, t.row, 0);
            ++i;
        } else if (c == '\n') {
            t.wrapPending = false;
            LineFeed(t);
            ++i;
        } else if (c == '\t') {
            MoveTo(t, t.row, std::min((t.column / 8 + 1) * 8, t.columns - 1));
            ++i;
        } else if (c == 0x0f) {
            ++i;  // shift in: the same character set
        } else if (c < 0x20 || c == 0x7f) {
            t.unknown.push_back(std::string(1, static_cast<char>(c)));
            ++i;
        } else {
            const std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            Put(t, bytes.substr(i, length));
            i += length;
        }
    }
}

}  // namespace vrt
