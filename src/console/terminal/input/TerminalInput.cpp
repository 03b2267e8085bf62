#define NCURSES_WIDECHAR 1

#include "console/terminal/input/TerminalInput.h"

#include <termios.h>
#include <unistd.h>

#include <ncursesw/curses.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "console/Keys.h"
#include "console/terminal/TerminalClock.h"
#include "console/terminal/TerminalSession.h"
#include "console/terminal/input/TerminalKeys.h"

namespace vrt {

namespace {

constexpr double EscapeDelayMs = 25.0;
// A paste may pause this long between two reads, as over a slow link, before
// it is taken to have ended without its end bracket.
constexpr double PasteGapMs = 1000.0;
// One read takes at most this many bytes: the keys waiting stay few, and
// what is not read yet waits in the terminal, not lost.
constexpr std::size_t ReadBytes = 256;

struct InputState {
    std::string bytes;             // read, not yet decoded: the start of a key cut off
    double lastReadMs = 0;         // when bytes last grew
    std::deque<std::string> keys;  // decoded, not yet taken
    KeyDecoder decoder;            // the terminal's own sequences, a paste under way
};

InputState input;

struct EntryKey {
    const char* capability;
    const std::string& key;
};
const EntryKey EntryKeys[] = {
    {"kcuu1", KeyUp},    {"kcud1", KeyDown},    {"kcub1", KeyLeft},   {"kcuf1", KeyRight}, {"kpp", KeyPageUp},
    {"knp", KeyPageDown}, {"kich1", KeyInsert}, {"kdch1", KeyDelete}, {"khome", KeyHome},  {"kend", KeyEnd},
    {"kent", KeyEnter},  {"kf1", KeyF1},        {"kf2", KeyF2},       {"kf3", KeyF3},      {"kf4", KeyF4},
    {"kf5", KeyF5},      {"kf6", KeyF6},        {"kf7", KeyF7},       {"kf8", KeyF8},      {"kf9", KeyF9},
    {"kf10", KeyF10},    {"kf11", KeyF11},      {"kf12", KeyF12},     {"kLFT", KeyShiftLeft},
    {"kRIT", KeyShiftRight}, {"kri", KeyShiftUp},   {"kind", KeyShiftDown}, {"kUP", KeyShiftUp},
    {"kDN", KeyShiftDown},
};

void Decode(bool whole) {
    DecodedInput decoded = DecodeInput(input.decoder, input.bytes, whole);
    for (std::string& key : decoded.keys) input.keys.push_back(std::move(key));
    input.bytes.erase(0, decoded.used);
}

}  // namespace

void StartInput() {
    input = InputState{};
    // Only sequences: a key string of a single byte is a character.
    for (const EntryKey& entry : EntryKeys) {
        const char* value = tigetstr(entry.capability);
        if (value == nullptr || value == reinterpret_cast<const char*>(-1)) continue;
        if (value[0] == '\x1b' && value[1] != '\0') input.decoder.terminalKeys.push_back({value, entry.key});
    }
}

void ReadInput() {
    char buffer[ReadBytes];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        NoteTerminalGone();
        return;
    }
    if (n < 0) return;
    input.bytes.append(buffer, static_cast<std::size_t>(n));
    input.lastReadMs = NowMs();
    Decode(false);
}

double CutOffWaitMs() {
    if (input.decoder.paste.open) return std::max(0.0, input.lastReadMs + PasteGapMs - NowMs());
    if (input.bytes.empty()) return -1;
    return std::max(0.0, input.lastReadMs + EscapeDelayMs - NowMs());
}

void EndCutOffWhenDue() {
    const bool waiting = input.decoder.paste.open || !input.bytes.empty();
    const double delayMs = input.decoder.paste.open ? PasteGapMs : EscapeDelayMs;
    if (waiting && NowMs() - input.lastReadMs >= delayMs) Decode(true);
}

bool KeysWaiting() { return !input.keys.empty(); }

std::string TakeKey() {
    if (input.keys.empty()) return std::string();
    std::string key = std::move(input.keys.front());
    input.keys.pop_front();
    return key;
}

void DropKeys() {
    input.keys.clear();
    input.bytes.clear();
    // The rest of a paste under way is still its text, never keys.
    if (input.decoder.paste.open) {
        input.decoder.paste.bytes.clear();
        input.decoder.paste.dropped = true;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace vrt
