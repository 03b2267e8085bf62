/*
 * Types random but repeatable keys into a script, checks the program's screen against expected
 * pictures and reports a mismatch with what is needed to replay it. TypeStorm draws keys and gaps
 * from one generator, so adding, dropping or reordering a draw changes the rest of the storm for a
 * given seed. StormRun hangs on the script's polls: a key taken in one poll is checked before the
 * next, when the program has dealt with it. Fail ends a run by throwing, so code after a failed
 * check does not run.
 */
#include "Storm.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/Keys.h"

namespace vrt::storm {

namespace {

constexpr std::size_t RecentKeysKept = 16;

// Text that does not start with a number makes stoul throw, which ends the test instead of running
// it with a wrong seed.
std::uint32_t ParseSeed(const std::string& text) { return static_cast<std::uint32_t>(std::stoul(text)); }

double Uniform(std::mt19937& random, double low, double high) {
    // The standard leaves the distributions' algorithm to the library, so a seed promises the same
    // storm only with the same standard library. The same holds for UniformInt, whose two ends are
    // both included.
    return std::uniform_real_distribution<double>(low, high)(random);
}

int UniformInt(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Gaps between keys: a burst types several keys within a couple of
// milliseconds; otherwise a key follows the one before after a fraction of
// a second, now and then after a pause.
struct Pacing {
    int burstLeft = 0;
    double NextGap(std::mt19937& random) {
        if (burstLeft > 0) {
            --burstLeft;
            return Uniform(random, 0, 2);
        }
        const double roll = Uniform(random, 0, 1);
        // Outside a burst, 12 in 100 keys start one, with 1 to 7 keys to follow at 0 to 2 ms; 68
        // follow after 15 to 250 ms, 16 after up to 1200 ms and 4 after a pause of 1500 ms or
        // more.
        if (roll < 0.12) {
            burstLeft = UniformInt(random, 1, 7);
            return Uniform(random, 15, 250);
        }
        if (roll < 0.80) return Uniform(random, 15, 250);
        if (roll < 0.96) return Uniform(random, 250, 1200);
        return Uniform(random, 1500, 3000);
    }
};

const KeyChoice& Choose(std::mt19937& random, const KeyMix& mix) {
    double total = 0;
    for (const KeyChoice& choice : mix) total += choice.weight;
    double roll = Uniform(random, 0, total);
    for (const KeyChoice& choice : mix) {
        // Walks the weights until the roll falls inside one. With weights 8, 8 and 9, a roll of 17
        // drops to 9, then to 1, and takes the third.
        if (roll < choice.weight) return choice;
        roll -= choice.weight;
    }
    // Rounding in the subtractions can carry the roll past the last weight, so the last choice
    // catches it. The mix must not be empty, and the reference returned points into it.
    return mix.back();
}

}  // namespace

std::vector<std::uint32_t> StormSeeds(const std::vector<std::uint32_t>& defaults) {
    const char* given = std::getenv("VRT_STORM_SEED");
    if (given == nullptr || *given == '\0') return defaults;
    const std::string text = given;
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return {ParseSeed(text)};
    std::vector<std::uint32_t> seeds;
    // "5-8" gives the seeds 5, 6, 7 and 8, both ends included; a range written backwards gives
    // none.
    for (std::uint32_t seed = ParseSeed(text.substr(0, dash)); seed <= ParseSeed(text.substr(dash + 1)); ++seed) {
        seeds.push_back(seed);
    }
    return seeds;
}

int StormKeyCount(int count) {
    const char* given = std::getenv("VRT_STORM_KEYS");
    // atoi makes 0 of text that is no number, and TypeStorm then types nothing.
    return given != nullptr && *given != '\0' ? std::atoi(given) : count;
}

// The bare keys leave the find's question to whatever the storm types next; the phrases carry a
// find through. "person 2" can meet the "PERSON 2" of RandomField, and the phrase with just Enter
// asks for the last find again.
void AddFindKeys(KeyMix& mix, const std::string& pageNumber) {
    mix.push_back({1, KeyKind::Fixed, KeyF3});
    mix.push_back({0.5, KeyKind::Fixed, KeyCtrlF});
    mix.push_back({1, KeyKind::Phrase, KeyF3 + "person 2\r"});
    mix.push_back({1, KeyKind::Phrase, KeyCtrlF + pageNumber + "\r"});
    mix.push_back({0.5, KeyKind::Phrase, KeyF3 + "\r"});
    mix.push_back({0.5, KeyKind::Phrase, KeyF3 + "depart" + KeyEsc});
    mix.push_back({0.5, KeyKind::Phrase, KeyCtrlF + "Nobody\r"});
}

// The weights are relative and need no fixed sum. Held keys weigh little because one choice of
// them types 5 to 40 keys.
KeyMix CommonKeys() {
    return {
        {8, KeyKind::Fixed, KeyUp},
        {8, KeyKind::Fixed, KeyDown},
        {9, KeyKind::Fixed, KeyLeft},
        {10, KeyKind::Fixed, KeyRight},
        {4, KeyKind::Fixed, KeyPageUp},
        {5, KeyKind::Fixed, KeyPageDown},
        {3, KeyKind::Fixed, KeyInsert},
        {3, KeyKind::Fixed, KeyDelete},
        {3, KeyKind::Fixed, KeyTab},
        {11, KeyKind::Fixed, KeyEnter},
        {1, KeyKind::Fixed, KeyEsc},
        {2, KeyKind::Fixed, KeyBackspace},
        {1, KeyKind::Fixed, KeyF1},
        {1, KeyKind::Fixed, KeyF5},
        {0.7, KeyKind::Fixed, "h"},
        {0.3, KeyKind::Fixed, "H"},
        {3, KeyKind::Fixed, "y"},
        {1, KeyKind::Fixed, "Y"},
        {2, KeyKind::Fixed, "n"},
        {0.5, KeyKind::Fixed, "0"},
        {0.5, KeyKind::Fixed, "5"},
        {0.5, KeyKind::Fixed, "9"},
        {1, KeyKind::Fixed, "a"},
        {1, KeyKind::Fixed, "Q"},
        {1, KeyKind::Fixed, "z"},
        {2, KeyKind::Fixed, ","},
        {2, KeyKind::Fixed, " "},
        {1, KeyKind::Fixed, "\""},
        {3, KeyKind::RandomByte, ""},
        {1, KeyKind::UnknownExtended, ""},
        {1, KeyKind::Phrase, "SMITH, JOHN"},
        {0.5, KeyKind::Held, KeyRight},
        {0.3, KeyKind::Held, KeyLeft},
        {0.3, KeyKind::Held, KeyDown},
        {0.2, KeyKind::Held, KeyPageDown},
        {0.2, KeyKind::Held, "x"},
    };
}

void TypeStorm(Script& script, std::mt19937& random, const KeyMix& mix, int count) {
    Pacing pacing;
    // Counts keys, not choices, so the cases advance typed themselves. A phrase or held key is
    // finished once begun, so the storm may run past count.
    for (int typed = 0; typed < count;) {
        const KeyChoice& choice = Choose(random, mix);
        const double gap = pacing.NextGap(random);
        switch (choice.kind) {
        case KeyKind::Fixed: Type(script, choice.text, gap); break;
        case KeyKind::RandomByte:
            // Starts from 1 because a zero byte opens a two-byte extended key.
            Type(script, std::string(1, static_cast<char>(UniformInt(random, 1, 255))), gap);
            break;
        case KeyKind::UnknownExtended: {
            // Code letters of keys the program does not read: Home, End, F7, Alt+X.
            static const char codes[] = {'G', 'O', 'A', '-'};
            Type(script, std::string{'\0', codes[UniformInt(random, 0, 3)]}, gap);
            break;
        }
        case KeyKind::Mouse: {
            // Presses most, on cells of the grid more often than elsewhere.
            static const MouseAction actions[] = {MouseAction::Press,   MouseAction::Press,     MouseAction::Press,
                                                  MouseAction::Release, MouseAction::WheelUp, MouseAction::WheelDown};
            // Two presses in three keep to rows 1 to 18, which is where a grid of 17 rows and its
            // column titles lie.
            const bool onGrid = UniformInt(random, 0, 2) > 0;
            // Braces evaluate from left to right, so action, row and column are drawn in a fixed
            // order.
            const MouseEvent event{actions[UniformInt(random, 0, 5)], UniformInt(random, 1, onGrid ? 18 : ScreenRows),
                                   UniformInt(random, 1, ScreenColumns)};
            Type(script, MouseKey(event), gap);
            break;
        }
        case KeyKind::Phrase: {
            // Typed by hand, or pasted: all of it at once.
            const bool pasted = UniformInt(random, 0, 1) == 0;
            // The gap is spent before the phrase, as its keys have gaps of their own: up to 1 ms
            // when pasted, 40 to 160 ms by hand.
            Pause(script, gap);
            for (std::size_t at = 0; at < choice.text.size(); ++typed) {
                // An extended key is a zero byte and a code, which have to be typed together as
                // one key.
                const std::size_t length = choice.text[at] == '\0' ? 2 : 1;
                Type(script, choice.text.substr(at, length), pasted ? Uniform(random, 0, 1) : Uniform(random, 40, 160));
                at += length;
            }
            continue;
        }
        case KeyKind::Held: {
            const int repeats = UniformInt(random, 5, 40);
            Type(script, choice.text, gap);
            // The first key came after the ordinary gap; the rest follow at the even pace of a
            // keyboard's repeat.
            for (int i = 1; i < repeats; ++i) Type(script, choice.text, Uniform(random, 30, 35));
            typed += repeats;
            continue;
        }
        }
        ++typed;
    }
}

// Takes bytes from 32 to 255 except 127; the cast keeps those above 127 from counting as negative.
// Extended and control keys change nothing, nor does a character when the line is full.
void TypeIntoLine(std::string& line, const std::string& key, std::size_t longest) {
    if (key == KeyBackspace) {
        if (!line.empty()) line.pop_back();
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && key[0] != 127) {
        if (line.size() < longest) line += key;
    }
}

std::string Unshifted(const std::string& key) {
    if (key == KeyShiftUp) return KeyUp;
    if (key == KeyShiftDown) return KeyDown;
    if (key == KeyShiftLeft) return KeyLeft;
    if (key == KeyShiftRight) return KeyRight;
    return key;
}

std::string KeyName(const std::string& key) {
    static const std::pair<std::string, const char*> names[] = {
        {KeyUp, "Up"},         {KeyDown, "Down"},  {KeyLeft, "Left"},  {KeyRight, "Right"},    {KeyPageUp, "PgUp"},
        {KeyPageDown, "PgDn"}, {KeyInsert, "Ins"}, {KeyDelete, "Del"}, {KeyF1, "F1"},          {KeyF5, "F5"},
        {KeyF2, "F2"},         {KeyF3, "F3"},      {KeyCtrlF, "Ctrl+F"},  {KeyCtrlZ, "Ctrl+Z"},   {KeyCtrlY, "Ctrl+Y"},
        {KeyEnter, "Enter"},   {KeyEsc, "Esc"},    {KeyTab, "Tab"},    {KeyBackspace, "Bksp"},
        {KeyF4, "F4"},         {KeyF6, "F6"},      {KeyShiftUp, "Shift+Up"},  {KeyShiftDown, "Shift+Down"},
        {KeyShiftLeft, "Shift+Left"}, {KeyShiftRight, "Shift+Right"},
    };
    // The fixed names come first, since keys such as Enter and Tab would otherwise end up as bare
    // byte numbers below.
    for (const auto& [value, name] : names) {
        if (key == value) return name;
    }
    char text[40];
    if (MouseEvent mouse; ReadMouseKey(key, mouse)) {
        static const std::pair<MouseAction, const char*> actions[] = {{MouseAction::Press, "press"},
                                                                      {MouseAction::Release, "release"},
                                                                      {MouseAction::WheelUp, "wheel up"},
                                                                      {MouseAction::WheelDown, "wheel down"}};
        const char* action = "mouse";
        for (const auto& [value, name] : actions) {
            if (mouse.action == value) action = name;
        }
        std::snprintf(text, sizeof text, "%s(%d,%d)", action, mouse.row, mouse.column);
        return text;
    }
    if (IsExtendedKey(key)) {
        std::snprintf(text, sizeof text, "ext(%d)", static_cast<unsigned char>(key[1]));
    } else if (key.size() == 1 && key[0] > 32 && key[0] < 127) {
        std::snprintf(text, sizeof text, "'%c'", key[0]);
    } else if (key == " ") {
        std::snprintf(text, sizeof text, "blank");
    } else {
        // Reached by control bytes and by bytes from 127 up; an empty key gives byte(-1).
        std::snprintf(text, sizeof text, "byte(%d)", key.empty() ? -1 : static_cast<unsigned char>(key[0]));
    }
    return text;
}

std::string Printable(const std::string& text) {
    std::string shown;
    for (char c : text) {
        // The backslash is escaped as well, so a backslash in the result can be read as the start
        // of an escape: byte 2 becomes \x02 and a backslash \x5C.
        if (c >= 32 && c < 127 && c != '\\') {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        }
    }
    return shown;
}

bool LooksAlike(const Cell& shown, const Cell& wanted) {
    if (shown.code != wanted.code) return false;
    // A blank shows no ink, so just the background bits count: blanks in 0x07 and 0x0E look alike,
    // in 0x0F and 0x1F they do not. Code 0 is not taken for a blank.
    if (shown.code == ' ') return (shown.attribute & 0x70) == (wanted.attribute & 0x70);
    return shown.attribute == wanted.attribute;
}

void Picture::Put(int row, int column, const std::string& text, std::uint8_t attribute) {
    for (char c : text) {
        // Text running past the right edge is cut, not carried into the next row.
        if (column > ScreenColumns) return;
        At(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
    }
}

void Picture::Copy(const Screen& screen, int firstRow, int lastRow) {
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) At(row, column) = CellAt(screen, row, column);
    }
}

void Picture::Clear(int row, int firstColumn, int lastColumn) {
    // A cell reset here is one that Compare no longer looks at.
    for (int column = firstColumn; column <= lastColumn; ++column) At(row, column).reset();
}

std::string Compare(const Screen& screen, const Picture& picture) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const std::optional<Cell>& wanted = picture.At(row, column);
            const Cell& shown = CellAt(screen, row, column);
            if (!wanted || LooksAlike(shown, *wanted)) continue;
            char text[160];
            std::snprintf(text, sizeof text,
                          "row %d column %d shows code %d in colour 0x%02X where code %d in 0x%02X belongs", row,
                          column, shown.code, shown.attribute, wanted->code, wanted->attribute);
            return text;
        }
    }
    return "";
}

std::string Dump(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= ScreenRows; ++row) {
        char number[8];
        std::snprintf(number, sizeof number, "%2d |", row);
        text += number;
        for (int column = 1; column <= ScreenColumns; ++column) {
            const int code = CellAt(screen, row, column).code;
            // Marks and zero bytes get signs of their own before the test for unprintable codes,
            // which would turn both into "?".
            text += code == 2 ? '@' : code == 0 ? '#' : (code < 32 || code > 126) ? '?' : static_cast<char>(code);
        }
        text += "|\n";
    }
    return text;
}

std::string FindZeroCell(const Screen& screen) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            if (CellAt(screen, row, column).code == 0) {
                return "row " + std::to_string(row) + " column " + std::to_string(column) + " holds code 0";
            }
        }
    }
    return "";
}

StormRun::StormRun(std::string shapeName, std::uint32_t stormSeed) : shape(std::move(shapeName)), seed(stormSeed) {
    // Both hooks capture this, so the run must stay at its address for as long as the script can
    // call them.
    script.beforePoll = [this] {
        if (atNextPoll) {
            // Taken out and cleared before it runs, so that the action can set atNextPoll again
            // for a later poll.
            const std::function<void()> once = std::move(atNextPoll);
            atNextPoll = nullptr;
            idleCheckDue = true;
            once();
        }
        if (unchecked) {
            // A key still unchecked here has been handled, as the program is back asking for the
            // next.
            Settle();
        } else if (lastPollEmpty && idleCheckDue && afterIdlePoll) {
            // Due again after a key or an atNextPoll action, so a long wait with empty polls gets
            // one idle check and not one at each poll.
            idleCheckDue = false;
            afterIdlePoll();
        }
    };
    script.afterPoll = [this](const std::string& key) {
        // Noted for empty polls as well: the next beforePoll needs it to tell a waiting program
        // from one between two keys.
        lastPollEmpty = key.empty();
        if (!key.empty()) {
            ++keysTaken;
            unchecked = key;
            recentKeys.push_back(KeyName(key));
            if (recentKeys.size() > RecentKeysKept) recentKeys.pop_front();
        }
    };
}

void StormRun::Settle() {
    if (!unchecked) return;
    // The key is copied and cleared before afterKey runs, so a check that throws through Fail does
    // not leave it to be checked a second time.
    const std::string key = *unchecked;
    unchecked.reset();
    idleCheckDue = true;
    if (afterKey) afterKey(key);
}

void StormRun::Fail(const std::string& what) {
    std::ostringstream message;
    message << "storm " << shape << ", seed " << seed << ", after key " << keysTaken << ": " << what << "\nlast keys:";
    for (const std::string& key : recentKeys) message << ' ' << key;
    message << "\n" << Dump(console.screen);
    // Outside a running test there is no test to name, and the replay line is left out.
    if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info()) {
        message << "replay: VRT_STORM_SEED=" << seed << " storms_tests --gtest_filter='" << test->test_suite_name()
                << '.' << test->name() << "'";
    }
    ADD_FAILURE() << message.str();
    // ADD_FAILURE records the message but lets the code go on, so the throw is what stops the
    // storm.
    throw StormStopped{};
}

std::string FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives "", the same as an empty one.
    bytes << in.rdbuf();
    return bytes.str();
}

FileStamp StampOf(const std::string& name) {
    struct stat status {};
    // A file that cannot be looked up gives a default stamp instead of an error.
    if (stat(name.c_str(), &status) != 0) return {};
    return {static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::vector<std::string> TemporaryFilesLeft() {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 can match at the very start alone, so this tests for the prefix.
        // Subdirectories are not searched.
        if (name.rfind(".vrt-", 0) == 0) left.push_back(name);
    }
    return left;
}

}  // namespace vrt::storm
