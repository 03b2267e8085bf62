#include "console/terminal/input/TerminalKeys.h"

#include <algorithm>
#include <array>

#include "console/Cp437.h"
#include "console/Keys.h"
#include "console/terminal/input/TerminalMouse.h"
#include "console/terminal/input/TerminalUtf8.h"

namespace vrt {

namespace {

constexpr char Esc = '\x1b';
constexpr int NoModifier = 1;  // xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4
constexpr int Shift = 2;
constexpr int Ctrl = 5;
constexpr int CtrlShift = 6;
constexpr std::size_t MaxSequenceLength = 32;
// A mouse report in the older form: this and three bytes.
constexpr std::string_view X10MouseStart = "\x1b[M";
constexpr std::size_t X10ReportLength = 6;

// What was found at the start of the bytes: its length (0 when the bytes end
// before it does) and its key ("" for one that is dropped).
struct Scanned {
    std::size_t length = 0;
    std::string key;
};

bool IsParameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

struct ArrowKey {
    const std::string& plain;
    const std::string& shift;
    const std::string& ctrl;
};
const std::array<ArrowKey, 4> Arrows{{{KeyUp, KeyShiftUp, KeyCtrlUp},
                                      {KeyDown, KeyShiftDown, KeyCtrlDown},
                                      {KeyRight, KeyShiftRight, KeyCtrlRight},
                                      {KeyLeft, KeyShiftLeft, KeyCtrlLeft}}};

// Shift with an arrow and Ctrl with an arrow are keys of their own; other
// modifiers, and modifiers with other keys, drop it.
std::string ModifiedKey(const std::string& key, int modifier) {
    if (key.empty() || modifier == NoModifier) return key;
    for (const ArrowKey& arrow : Arrows) {
        if (key != arrow.plain) continue;
        if (modifier == Shift) return arrow.shift;
        if (modifier == Ctrl) return arrow.ctrl;
    }
    return NoKey;
}

// The key of a final letter without a number: ESC [ A, ESC O P.
std::string LetterKey(char final) {
    switch (final) {
    case 'A': return KeyUp;
    case 'B': return KeyDown;
    case 'C': return KeyRight;
    case 'D': return KeyLeft;
    case 'H': return KeyHome;
    case 'F': return KeyEnd;
    case 'P': return KeyF1;
    case 'Q': return KeyF2;
    case 'R': return KeyF3;
    case 'S': return KeyF4;
    default: return NoKey;
    }
}

// rxvt's arrows with a lowercase letter: Shift after ESC [, Ctrl after ESC O.
std::string LowercaseArrow(char final, int modifier) {
    if (final < 'a' || final > 'd') return NoKey;
    return ModifiedKey(LetterKey(static_cast<char>(final - 'a' + 'A')), modifier);
}

// The key of ESC [ n ~.
std::string NumberKey(int number) {
    switch (number) {
    case 1:
    case 7: return KeyHome;
    case 2: return KeyInsert;
    case 3: return KeyDelete;
    case 4:
    case 8: return KeyEnd;
    case 5: return KeyPageUp;
    case 6: return KeyPageDown;
    case 11: return KeyF1;
    case 12: return KeyF2;
    case 13: return KeyF3;
    case 14: return KeyF4;
    case 15: return KeyF5;
    case 17: return KeyF6;
    case 18: return KeyF7;
    case 19: return KeyF8;
    case 20: return KeyF9;
    case 21: return KeyF10;
    case 23: return KeyF11;
    case 24: return KeyF12;
    default: return NoKey;
    }
}

// The numbers of a sequence's parameters, split at ';', an empty one as -1;
// false when they hold anything else (a private marker, a sub-parameter).
bool ParseNumbers(std::string_view parameters, std::vector<int>& numbers) {
    numbers.clear();
    if (parameters.empty()) return true;
    int number = -1;
    for (const char c : parameters) {
        if (c == ';') {
            numbers.push_back(number);
            number = -1;
        } else if (c >= '0' && c <= '9') {
            number = number < 0 ? c - '0' : std::min(number * 10 + (c - '0'), 10000);
        } else {
            return false;
        }
    }
    numbers.push_back(number);
    return true;
}

int ModifierOf(int number) { return number < 0 ? NoModifier : number; }

// A final letter with its numbers: none, the modifier alone (ESC O 5 C), or
// 1 and the modifier (ESC [ 1 ; 5 C).
std::string LetterWithNumbers(char final, const std::vector<int>& numbers) {
    if (numbers.empty()) return LetterKey(final);
    if (numbers.size() == 1) return ModifiedKey(LetterKey(final), ModifierOf(numbers[0]));
    if (numbers.size() == 2 && (numbers[0] == 1 || numbers[0] < 0)) {
        return ModifiedKey(LetterKey(final), ModifierOf(numbers[1]));
    }
    return NoKey;
}

// ESC [ < button ; column ; row and M or m, the whole sequence given.
std::string SgrMouseKey(std::string_view sequence) {
    const char final = sequence.back();
    std::vector<int> numbers;
    if ((final != 'M' && final != 'm') || !ParseNumbers(sequence.substr(3, sequence.size() - 4), numbers) ||
        numbers.size() != 3) {
        return NoKey;
    }
    return MouseReportKey(numbers[0], numbers[1], numbers[2], final == 'm');
}

// ESC [ M and three bytes, each 32 more than the button, column and row.
std::string X10MouseKey(std::string_view report) {
    const auto value = [&report](std::size_t at) { return static_cast<unsigned char>(report[at]) - 32; };
    return MouseReportKey(value(3), value(4), value(5), false);
}

// ESC [ parameters final, the whole sequence given.
std::string ControlSequenceKey(std::string_view sequence) {
    if (sequence[2] == '[') {
        // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
        const char letter = sequence[3];
        return letter >= 'A' && letter <= 'E' ? NumberKey(11 + (letter - 'A')) : NoKey;
    }
    if (sequence[2] == '<') return SgrMouseKey(sequence);
    const char final = sequence.back();
    std::vector<int> numbers;
    if (!ParseNumbers(sequence.substr(2, sequence.size() - 3), numbers)) return NoKey;
    switch (final) {
    case '~':
    case '^':  // rxvt's Ctrl, Shift, and Ctrl and Shift
    case '$':
    case '@': {
        if (numbers.empty() || numbers.size() > 2 || numbers[0] < 0) return NoKey;
        if (final != '~' && numbers.size() != 1) return NoKey;
        int modifier = numbers.size() == 2 ? ModifierOf(numbers[1]) : NoModifier;
        if (final == '^') modifier = Ctrl;
        if (final == '$') modifier = Shift;
        if (final == '@') modifier = CtrlShift;
        return ModifiedKey(NumberKey(numbers[0]), modifier);
    }
    default:
        if (numbers.empty() && final >= 'a' && final <= 'd') return LowercaseArrow(final, Shift);
        return LetterWithNumbers(final, numbers);
    }
}

// ESC O parameters letter, the whole sequence given.
std::string SingleShiftKey(std::string_view sequence) {
    const char final = sequence.back();
    std::vector<int> numbers;
    if (!ParseNumbers(sequence.substr(2, sequence.size() - 3), numbers)) return NoKey;
    if (numbers.empty() && final == 'M') return KeyEnter;  // on the keypad
    if (numbers.empty() && final >= 'a' && final <= 'd') return LowercaseArrow(final, Ctrl);
    return LetterWithNumbers(final, numbers);
}

// One character, in UTF-8, at the start of the bytes; bytes that make none
// are dropped, a sequence broken off up to the byte that broke it.
Scanned ScanCharacter(std::string_view bytes) {
    const Utf8Character character = ScanUtf8(bytes);
    if (character.length == 0) return {};
    return {character.length, character.valid ? DecodeCharacter(character.value) : NoKey};
}

// How far a sequence after ESC [ or ESC O goes: parameters, for CSI
// intermediates, and a final byte (rxvt ends some with '$', which is taken
// as a final byte too). A byte that cannot stand in a sequence breaks it off
// before that byte. A length of 0: the bytes end first.
struct Extent {
    std::size_t length = 0;
    bool complete = false;  // ends in its final byte
};

Extent SequenceExtent(std::string_view bytes, bool controlSequence) {
    // Longer than any key's: broken off, so that a flood of digits is not kept.
    bytes = bytes.substr(0, MaxSequenceLength);
    std::size_t at = 2;
    if (controlSequence && at < bytes.size() && bytes[at] == '[') {
        if (at + 1 == bytes.size()) return {};
        return IsFinal(bytes[at + 1]) ? Extent{at + 2, true} : Extent{at + 1, false};
    }
    while (at < bytes.size() && IsParameter(bytes[at])) ++at;
    while (controlSequence && at < bytes.size() && IsIntermediate(bytes[at]) && bytes[at] != '$') ++at;
    if (at == MaxSequenceLength) return {at, false};
    if (at == bytes.size()) return {};
    if (IsFinal(bytes[at]) || (controlSequence && bytes[at] == '$')) return {at + 1, true};
    return {at, false};
}

std::string KnownKey(std::string_view sequence, const std::vector<KeySequence>& terminalKeys) {
    for (const KeySequence& known : terminalKeys) {
        if (known.bytes == sequence) return known.key;
    }
    return {};
}

// What starts with ESC: a CSI or SS3 sequence, ESC and a character (Alt and
// the character, also Alt with a sequence as ESC ESC [ A), or Esc alone
// before another ESC, or before a paste or a mouse report.
Scanned ScanEscape(std::string_view bytes, const std::vector<KeySequence>& terminalKeys) {
    if (bytes.size() < 2) return {};
    const char second = bytes[1];
    std::size_t length = 0;
    if (second == '[' || second == 'O') {
        const Extent extent = SequenceExtent(bytes, second == '[');
        if (extent.length == 0) return {};
        if (!extent.complete) return {extent.length, NoKey};
        length = extent.length;
    } else if (second == Esc) {
        if (bytes.size() < 3) return {};
        if (bytes[2] != '[' && bytes[2] != 'O') return {1, KeyEsc};
        const Scanned alted = ScanEscape(bytes.substr(1), {});
        if (alted.length == 0) return {};
        // No one types Alt with a paste or a click: this is Esc just before one.
        if (bytes.substr(1, PasteStart.size()) == PasteStart || alted.key.starts_with(MousePrefix)) return {1, KeyEsc};
        return {1 + alted.length, NoKey};
    } else {
        const Scanned character = ScanCharacter(bytes.substr(1));
        if (character.length == 0) return {};
        length = 1 + character.length;
    }
    const std::string_view sequence = bytes.substr(0, length);
    std::string key = KnownKey(sequence, terminalKeys);
    if (!key.empty()) return {length, std::move(key)};
    if (sequence == X10MouseStart) {
        if (bytes.size() < X10ReportLength) return {};
        return {X10ReportLength, X10MouseKey(bytes.substr(0, X10ReportLength))};
    }
    if (second == '[') return {length, ControlSequenceKey(sequence)};
    if (second == 'O') return {length, SingleShiftKey(sequence)};
    return {length, NoKey};  // Alt and a character
}

}  // namespace

std::string DecodeCharacter(std::uint32_t character) {
    switch (character) {
    case '\r':
    case '\n': return KeyEnter;
    case 127:
    case '\b': return KeyBackspace;
    default: break;
    }
    // Control characters come as the PC gave them (Tab 9, Esc 27, Ctrl+A 1);
    // a NUL would start an extended key, so it is dropped.
    if (character == 0) return NoKey;
    if (character < 32) return std::string(1, static_cast<char>(character));
    // C1 controls are control codes too: ignored, like the ones that have no byte.
    if (character >= 0x80 && character < 0xA0) return NoKey;
    const int code = UnicodeToCp437(static_cast<char32_t>(character));
    if (code < 0) return KeyNotInCodePage;
    return std::string(1, static_cast<char>(code));
}

DecodedInput DecodeInput(KeyDecoder& decoder, std::string_view bytes, bool whole) {
    DecodedInput decoded;
    std::size_t at = 0;
    for (;;) {
        if (decoder.paste.open) {
            const PasteRead read = ContinuePaste(decoder.paste, bytes.substr(at), whole);
            at += read.used;
            if (!read.ended) break;
            const std::string text = decoder.paste.dropped ? std::string() : PasteText(decoder.paste.bytes);
            // A paste of nothing is no key.
            if (!text.empty()) decoded.keys.push_back(PasteKey(text));
            decoder.paste = PasteUnderway{};
        }
        if (at == bytes.size()) break;
        const std::string_view rest = bytes.substr(at);
        if (rest.substr(0, PasteStart.size()) == PasteStart) {
            decoder.paste.open = true;
            at += PasteStart.size();
            continue;
        }
        Scanned scanned = rest[0] == Esc ? ScanEscape(rest, decoder.terminalKeys) : ScanCharacter(rest);
        if (scanned.length == 0) {
            if (!whole) break;
            // Nothing more is coming: an Esc on its own is the key, and the
            // rest of a sequence or character cut off is dropped.
            scanned = rest.size() <= 2 && rest.find_first_not_of(Esc) == std::string_view::npos
                          ? Scanned{1, KeyEsc}
                          : Scanned{rest.size(), NoKey};
        }
        if (!scanned.key.empty()) decoded.keys.push_back(std::move(scanned.key));
        at += scanned.length;
    }
    decoded.used = at;
    return decoded;
}

}  // namespace vrt
