#pragma once
// Key storms: seeded random key sequences typed at a screen through the
// scripted platform, with the screen and the files checked after every key.
// A broken invariant ends the storm at once and names the shape, the seed and
// the keys, so that the run can be replayed with VRT_STORM_SEED.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/ScriptedPlatform.h"
#include "support/TempDirectory.h"

namespace vrt::storm {

// ---- seeds and sizes ------------------------------------------------------

// The seeds a storm runs: the defaults, or VRT_STORM_SEED ("7" or "1-50").
std::vector<std::uint32_t> StormSeeds(const std::vector<std::uint32_t>& defaults);
// How many keys a storm types: count, or VRT_STORM_KEYS.
int StormKeyCount(int count);

// ---- keys ---------------------------------------------------------------

enum class KeyKind {
    Fixed,            // text is one key value
    RandomByte,       // any byte 1-255 as a one-byte key
    UnknownExtended,  // 0 and a code letter that no screen knows
    Phrase,           // text is typed a key at a time, at typing speed or pasted; a
                      // zero byte and the letter after it are one extended key
    Held,             // text is held down: it repeats at the keyboard's rate
    Mouse,            // a press, a release or a turn of the wheel on any cell of the screen
};

struct KeyChoice {
    double weight;
    KeyKind kind;
    std::string text;
};
using KeyMix = std::vector<KeyChoice>;

// The keys every screen uses, each with a weight; the storms add their own.
KeyMix CommonKeys();
// Find's keys (F3, Ctrl+F) and lines typed at its prompt: a page number,
// names and departments, nothing (the last search again), Esc.
void AddFindKeys(KeyMix& mix, const std::string& pageNumber);

// Queues count keys drawn from mix: mostly a fraction of a second apart,
// some typed ahead in bursts a millisecond or two apart, some after pauses
// long enough for the screens' own timers (blinks, sweeps) to run.
void TypeStorm(Script& script, std::mt19937& random, const KeyMix& mix, int count);

// Shift with an arrow as the arrow, as every screen but the editor's grid
// takes it; any other key as it is.
std::string Unshifted(const std::string& key);

// A key as a person would name it, for messages.
std::string KeyName(const std::string& key);

// A key at a line being typed of at most `longest` characters, as the
// screens' questions take it: Backspace takes the last character off, a
// printable byte goes on while there is room, any other key does nothing.
void TypeIntoLine(std::string& line, const std::string& key, std::size_t longest);
// Text for a message: bytes outside printable ASCII as \xNN.
std::string Printable(const std::string& text);

// ---- the screen ---------------------------------------------------------

// Whether two cells look the same: the same glyph in the same colours, or
// for a blank only the same background, since a blank shows no foreground.
bool LooksAlike(const Cell& shown, const Cell& wanted);

// A picture of some rows: each cell as it should look, or none where any
// content will do.
struct Picture {
    std::array<std::optional<Cell>, ScreenRows * ScreenColumns> cells{};
    std::optional<Cell>& At(int row, int column) { return cells[(row - 1) * ScreenColumns + (column - 1)]; }
    const std::optional<Cell>& At(int row, int column) const { return cells[(row - 1) * ScreenColumns + (column - 1)]; }
    void Put(int row, int column, const std::string& text, std::uint8_t attribute);
    // The rows as they are on screen.
    void Copy(const Screen& screen, int firstRow, int lastRow);
    void Clear(int row, int firstColumn, int lastColumn);
};

// "" when the screen looks as the picture wants, else where it does not.
std::string Compare(const Screen& screen, const Picture& picture);
// The screen as text, one framed row a line: the mark character as '@',
// code 0 as '#', any other code outside printable ASCII as '?'.
std::string Dump(const Screen& screen);
// Where the screen holds a cell of code 0, or "" when none does.
std::string FindZeroCell(const Screen& screen);

// ---- the run ------------------------------------------------------------

// Thrown to end a storm at its first broken invariant.
struct StormStopped {};

// One storm: a fresh working directory, the scripted platform and a console,
// with the key polls hooked so that afterKey runs once a key has been handled (at
// the poll that follows it), and afterIdlePoll once after that, at the first
// poll that follows an empty one.
struct StormRun {
    std::string shape;
    std::uint32_t seed;
    TempDirectory directory;
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    std::function<void(const std::string& key)> afterKey;
    std::function<void()> afterIdlePoll;
    // Runs once, at the next poll, before anything else there.
    std::function<void()> atNextPoll;
    long long keysTaken = 0;

    StormRun(std::string shapeName, std::uint32_t stormSeed);
    StormRun(const StormRun&) = delete;
    StormRun& operator=(const StormRun&) = delete;

    // Runs afterKey for a key that was read but not yet checked, as when a
    // screen returns on it.
    void Settle();
    // Records the failure with what is needed to replay it, then stops.
    [[noreturn]] void Fail(const std::string& what);
    // Fails with what unless it is "".
    void Require(const std::string& what) {
        if (!what.empty()) Fail(what);
    }

private:
    std::deque<std::string> recentKeys;
    std::optional<std::string> unchecked;
    bool lastPollEmpty = false;
    bool idleCheckDue = false;
};

// The bytes of a file, or "" when it cannot be read.
std::string FileBytes(const std::string& name);
// A file's length and modification time, to tell whether it was written.
struct FileStamp {
    long long size = -1;
    long long modifiedNs = -1;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& name);
// Temporary files of the atomic replacements, which none may outlive.
std::vector<std::string> TemporaryFilesLeft();

}  // namespace vrt::storm
