#include "console/terminal/input/TerminalKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/Keys.h"

namespace vrt {
namespace {

using Keys = std::vector<std::string>;

std::string Character(std::uint32_t value) { return DecodeCharacter(value); }

// The keys of bytes that arrive in one read, with nothing more to come.
Keys Decode(const std::string& bytes, const std::vector<KeySequence>& terminalKeys = {}) {
    KeyDecoder decoder{terminalKeys, {}};
    const DecodedInput decoded = DecodeInput(decoder, bytes, true);
    EXPECT_EQ(decoded.used, bytes.size()) << "all of it is decoded once nothing more comes";
    EXPECT_FALSE(decoder.paste.open) << "a paste ends once nothing more comes";
    return decoded.keys;
}

// The keys of bytes that arrive in reads of these pieces, the last with
// nothing more to come, what each read leaves undecoded going before the
// next, as the driver keeps it.
Keys DecodeInPieces(const std::vector<std::string>& pieces) {
    KeyDecoder decoder;
    Keys keys;
    std::string held;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        held += pieces[i];
        const DecodedInput decoded = DecodeInput(decoder, held, i + 1 == pieces.size());
        keys.insert(keys.end(), decoded.keys.begin(), decoded.keys.end());
        held.erase(0, decoded.used);
    }
    EXPECT_TRUE(held.empty());
    return keys;
}

// Key values shown in failures: printable bytes as they are, others in hex.
std::string Shown(const Keys& keys) {
    std::string text;
    for (const std::string& key : keys) {
        text += '[';
        for (const unsigned char c : key) {
            if (c >= 32 && c < 127) {
                text += static_cast<char>(c);
            } else {
                static const char digits[] = "0123456789abcdef";
                text += std::string("\\x") + digits[c >> 4] + digits[c & 15];
            }
        }
        text += ']';
    }
    return text;
}

struct SequenceCase {
    std::string bytes;
    Keys keys;
};

void ExpectKeys(const std::vector<SequenceCase>& cases) {
    for (const SequenceCase& c : cases) {
        EXPECT_EQ(Shown(Decode(c.bytes)), Shown(c.keys)) << Shown({c.bytes});
    }
}

TEST(TerminalKeys, TheKeysOfTheScreensInTheFormsOfEveryCommonTerminal) {
    ExpectKeys({
        {"\x1b[A", {KeyUp}},        {"\x1bOA", {KeyUp}},          {"\x1b[B", {KeyDown}},     {"\x1bOB", {KeyDown}},
        {"\x1b[C", {KeyRight}},     {"\x1bOC", {KeyRight}},       {"\x1b[D", {KeyLeft}},     {"\x1bOD", {KeyLeft}},
        {"\x1b[5~", {KeyPageUp}},   {"\x1b[6~", {KeyPageDown}},   {"\x1b[2~", {KeyInsert}},  {"\x1b[3~", {KeyDelete}},
        {"\x1bOP", {KeyF1}},        {"\x1b[11~", {KeyF1}},        {"\x1b[[A", {KeyF1}},      {"\x1b[15~", {KeyF5}},
        {"\x1b[[E", {KeyF5}},       {"\x1bOM", {KeyEnter}},
    });
}

TEST(TerminalKeys, HomeEndAndTheFunctionKeysAreKeysOfTheirOwn) {
    ExpectKeys({
        {"\x1b[H", {KeyHome}},   {"\x1b[1~", {KeyHome}},  {"\x1b[7~", {KeyHome}},   {"\x1bOH", {KeyHome}},
        {"\x1b[F", {KeyEnd}},    {"\x1b[4~", {KeyEnd}},   {"\x1b[8~", {KeyEnd}},    {"\x1bOF", {KeyEnd}},
        {"\x1bOQ", {KeyF2}},     {"\x1b[12~", {KeyF2}},   {"\x1b[[B", {KeyF2}},     {"\x1bOR", {KeyF3}},
        {"\x1b[[C", {KeyF3}},    {"\x1bOS", {KeyF4}},     {"\x1b[14~", {KeyF4}},    {"\x1b[[D", {KeyF4}},
        {"\x1b[17~", {KeyF6}},   {"\x1b[18~", {KeyF7}},   {"\x1b[19~", {KeyF8}},    {"\x1b[20~", {KeyF9}},
        {"\x1b[21~", {KeyF10}},  {"\x1b[23~", {KeyF11}},  {"\x1b[24~", {KeyF12}},
    });
}

// Shift with an arrow and Ctrl with an arrow are keys of their own, in the
// forms of xterm and its followers (ESC [ 1 ; 2 A), of older xterms (the
// modifier alone, after ESC [ or ESC O) and of rxvt (a small letter: after
// ESC [ with Shift, after ESC O with Ctrl).
TEST(TerminalKeys, ShiftAndCtrlWithAnArrowAreKeysOfTheirOwn) {
    ExpectKeys({
        {"\x1b[1;2A", {KeyShiftUp}},    {"\x1b[1;2B", {KeyShiftDown}},  {"\x1b[1;2C", {KeyShiftRight}},
        {"\x1b[1;2D", {KeyShiftLeft}},  {"\x1b[2A", {KeyShiftUp}},      {"\x1bO2B", {KeyShiftDown}},
        {"\x1b[;2C", {KeyShiftRight}},  {"\x1b[a", {KeyShiftUp}},       {"\x1b[b", {KeyShiftDown}},
        {"\x1b[c", {KeyShiftRight}},    {"\x1b[d", {KeyShiftLeft}},
        {"\x1b[1;5A", {KeyCtrlUp}},     {"\x1b[1;5B", {KeyCtrlDown}},   {"\x1b[1;5C", {KeyCtrlRight}},
        {"\x1b[1;5D", {KeyCtrlLeft}},   {"\x1bO5C", {KeyCtrlRight}},    {"\x1b[5D", {KeyCtrlLeft}},
        {"\x1bOa", {KeyCtrlUp}},        {"\x1bOd", {KeyCtrlLeft}},      {"\x1b[1;1C", {KeyRight}},
        {"\x1b[1;2A\x1b[A\x1b[1;2A", {KeyShiftUp, KeyUp, KeyShiftUp}},
    });
}

// Screens without a block take Shift with an arrow as the arrow.
TEST(TerminalKeys, PlainArrowTakesShiftOffAnArrowAndLeavesOtherKeys) {
    const struct {
        std::string key;
        std::string plain;
    } cases[] = {
        {KeyShiftUp, KeyUp},     {KeyShiftDown, KeyDown}, {KeyShiftLeft, KeyLeft}, {KeyShiftRight, KeyRight},
        {KeyUp, KeyUp},          {KeyCtrlLeft, KeyCtrlLeft}, {"a", "a"},           {PasteKey("x"), PasteKey("x")},
    };
    for (const auto& c : cases) EXPECT_EQ(Shown({PlainArrow(c.key)}), Shown({c.plain})) << Shown({c.key});
}

// None of these may read as Esc and letters: each goes as one, unseen.
TEST(TerminalKeys, SequencesThatStandForNoKeyAreDroppedWhole) {
    ExpectKeys({
        {"\x1b[1;3C", {}},    // Alt+Right
        {"\x1b[1;6C", {}},    // Ctrl+Shift+Right
        {"\x1b[1;5H", {}},    // Ctrl+Home
        {"\x1b[5;5~", {}},    // Ctrl+Page Up
        {"\x1b[6;2~", {}},    // Shift+Page Down
        {"\x1b[1;2P", {}},    // Shift+F1
        {"\x1b[15;2~", {}},   // Shift+F5
        {"\x1b[5^", {}},      // rxvt's Ctrl+Page Up
        {"\x1b[2$", {}},      // rxvt's Shift+Insert
        {"\x1b[Z", {}},       // Shift+Tab
        {"\x1b[25~", {}},     // F13
        {"\x1b[99~", {}},
        {"\x1b[201~", {}},    // the end of a paste, with no start
        {"\x1b[I", {}},       // focus
        {"\x1b[?1;2c", {}},   // an answer of the terminal
        {"\x1b[1:5C", {}},    // a sub-parameter
        {"\x1b[ q", {}},      // an intermediate byte
        {"\x1b[[F", {}},
        {"\x1bOx", {}},
        {"\x1bO2P", {}},
    });
}

TEST(TerminalKeys, EscAndACharacterIsAltAndDropped) {
    ExpectKeys({
        {"\x1b" "a", {}},  {"\x1bH", {}},    {"\x1b" "1", {}},     {"\x1b\r", {}},  {"\x1b\x7f", {}},
        {"\x1b\t", {}},    {"\x1b ", {}},    {"\x1b\xc3\xa9", {}},  // Alt+e acute
        {"\x1b\x1b[A", {}},  // Alt+Up as some terminals send it
        {"\x1b\x1bOP", {}},
    });
}

TEST(TerminalKeys, KeysThatArriveTogetherComeOneByOneInOrder) {
    ExpectKeys({
        {"\x1b[C\x1b[C\x1b[B", {KeyRight, KeyRight, KeyDown}},
        {"\x1bOA\x1b[5~x\x1b[1~\r", {KeyUp, KeyPageUp, "x", KeyHome, KeyEnter}},
        {"ab\x1b" "cd", {"a", "b", "d"}},              // Alt+c among letters
        {"\x1b[1;3D\x1b[D", {KeyLeft}},                 // Alt+Left, Left
        {"\x1b[12\x01", {"\x01"}},                      // broken off by Ctrl+A, which stays
        {"\x1b[\x1b[A", {KeyUp}},                       // Alt+[ before Up
        {"\x1bO\x1b[B", {KeyDown}},
        {"\x1b\x1bx", {KeyEsc}},                        // Esc, then Alt+x
        {"\x1b\x1b\x1b[A", {KeyEsc}},                   // Esc, then Alt+Up
        {"\xc3\xa9\x1b[3~", {std::string(1, static_cast<char>(130)), KeyDelete}},
    });
}

TEST(TerminalKeys, EscAloneIsEscOnceNothingMoreComes) {
    EXPECT_EQ(Decode("\x1b"), (Keys{KeyEsc}));
    EXPECT_EQ(Decode("\x1b\x1b"), (Keys{KeyEsc, KeyEsc}));
    EXPECT_EQ(Decode("x\x1b"), (Keys{"x", KeyEsc}));
}

// The end of a read that cuts a key off keeps its start back for the rest;
// once nothing more comes, Esc alone is Esc and any other start is dropped.
TEST(TerminalKeys, AKeyCutOffWaitsForItsRest) {
    const struct {
        std::string bytes;
        std::size_t used;
        Keys keys;       // decoded before the rest may come
        Keys keysWhole;  // once nothing more comes
    } cases[] = {
        {"\x1b", 0, {}, {KeyEsc}},
        {"a\x1b", 1, {"a"}, {"a", KeyEsc}},
        {"\x1b\x1b", 0, {}, {KeyEsc, KeyEsc}},
        {"\x1b[", 0, {}, {}},
        {"\x1b[1;5", 0, {}, {}},
        {"\x1b[[", 0, {}, {}},
        {"\x1bO", 0, {}, {}},
        {"\x1b\x1b[", 0, {}, {}},
        {"\x1b[C\x1b[", 3, {KeyRight}, {KeyRight}},
        {"\xc3", 0, {}, {}},
        {"\xe2\x82", 0, {}, {}},
        {"\x1b\xc3", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown({c.bytes}));
        KeyDecoder decoder;
        const DecodedInput cut = DecodeInput(decoder, c.bytes, false);
        EXPECT_EQ(cut.used, c.used);
        EXPECT_EQ(Shown(cut.keys), Shown(c.keys));
        EXPECT_EQ(Shown(Decode(c.bytes)), Shown(c.keysWhole));
    }
}

// Wherever a read ends, the keys are the same as from one read of it all:
// in a paste too, whose start, text and end bracket a read may cut anywhere.
TEST(TerminalKeys, KeysSplitOverTwoReadsAreTheSameKeys) {
    const std::string typed = "a\x1b[1;5C\x1bOP\xc3\xa9\x1b" "b\x1b[[A\x1b[24~\x1b\x1b[A\xe2\x82\xac\x1b[15;2~\r"
                              "\x1b[1;2D\x1b[200~p\xc3\xa9\x1b[2q\r\n\x1b[201~\x1b[<0;7;3M\x1b[<0;7;3m\x1b[M !#z";
    const Keys whole = Decode(typed);
    const MouseEvent press{MouseAction::Press, 3, 7};
    const MouseEvent release{MouseAction::Release, 3, 7};
    const MouseEvent olderPress{MouseAction::Press, 3, 1};
    ASSERT_EQ(Shown(whole), Shown({"a", KeyCtrlRight, KeyF1, std::string(1, static_cast<char>(130)), KeyF1, KeyF12,
                                   KeyNotInCodePage, KeyEnter, KeyShiftLeft, PasteKey("p\x82\x1b[2q\r\n"),
                                   MouseKey(press), MouseKey(release), MouseKey(olderPress), "z"}));
    for (std::size_t split = 1; split < typed.size(); ++split) {
        SCOPED_TRACE(split);
        EXPECT_EQ(Shown(DecodeInPieces({typed.substr(0, split), typed.substr(split)})), Shown(whole));
    }
    std::vector<std::string> bytes;
    for (const char c : typed) bytes.emplace_back(1, c);
    EXPECT_EQ(Shown(DecodeInPieces(bytes)), Shown(whole)) << "a byte a read";
}

// A sequence that never ends is not held back without end.
TEST(TerminalKeys, AnEndlessSequenceIsBrokenOff) {
    const std::string flood = "\x1b[" + std::string(100, '1');
    KeyDecoder decoder;
    EXPECT_GT(DecodeInput(decoder, flood, false).used, 0u);
}

// ---- pastes ----

TEST(TerminalKeys, APasteIsOneKeyOfItsTextInCodePage437) {
    const std::string start(PasteStart);
    const std::string end(PasteEnd);
    const std::string notInCodePage(1, PastedNotInCodePage);
    ExpectKeys({
        {start + "abc" + end, {PasteKey("abc")}},
        {"x" + start + "12" + end + "y", {"x", PasteKey("12"), "y"}},
        // The keys it holds are its text: Enter, Esc, a sequence, digits.
        {start + "4\r" + end, {PasteKey("4\r")}},
        {start + "a\r\nb\nc" + end, {PasteKey("a\r\nb\nc")}},
        {start + "\t\x1b[A\x1b" + end, {PasteKey("\t\x1b[A\x1b")}},
        {start + start + "a" + end, {PasteKey("\x1b[200~a")}},
        // Characters as their code page 437 bytes; those it lacks, and those
        // whose glyph stands at a control code's place, as the mark.
        {start + "\xc3\xa9\xc3\x9f\xc2\xa3" + end, {PasteKey("\x82\xe1\x9c")}},
        {start + "a\xe2\x82\xac\xe2\x98\xba\xe2\x8c\x82" "b" + end,
         {PasteKey("a" + notInCodePage + notInCodePage + notInCodePage + "b")}},
        // NUL, Delete, C1 controls and broken UTF-8 are left out.
        {start + std::string("a\0\x7f\xc2\x85\xff\xc3(", 8) + end, {PasteKey("a(")}},
        // A paste of nothing is no key.
        {start + end, {}},
        {start + "\x7f" + end + "z", {"z"}},
        // Esc just before a paste is Esc.
        {"\x1b" + start + "a" + end, {KeyEsc, PasteKey("a")}},
        // A paste whose end never comes ends with the bytes.
        {start + "ab", {PasteKey("ab")}},
        {start + "ab\x1b[20", {PasteKey("ab\x1b[20")}},
    });
}

// The end of a read may cut a paste anywhere: what came of it waits in the
// decoder, all but the start of an end bracket, which waits for its rest.
TEST(TerminalKeys, APasteCutOffByTheEndOfAReadWaitsForItsRest) {
    const struct {
        std::string bytes;
        std::size_t used;
        Keys keys;
        bool open;
    } cases[] = {
        {"\x1b[200", 0, {}, false},
        {"a\x1b[200~", 7, {"a"}, true},
        {"\x1b[200~abc", 9, {}, true},
        {"\x1b[200~abc\x1b", 9, {}, true},
        {"\x1b[200~abc\x1b[201", 9, {}, true},
        {"\x1b[200~abc\x1b[202", 14, {}, true},
        {"\x1b[200~abc\x1b[201~\x1b[", 15, {PasteKey("abc")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown({c.bytes}));
        KeyDecoder decoder;
        const DecodedInput cut = DecodeInput(decoder, c.bytes, false);
        EXPECT_EQ(cut.used, c.used);
        EXPECT_EQ(Shown(cut.keys), Shown(c.keys));
        EXPECT_EQ(decoder.paste.open, c.open);
    }
}

// A paste longer than any screen takes keeps its first LongestPaste bytes;
// the rest is read and dropped, and what follows its end is keys again.
TEST(TerminalKeys, AVeryLongPasteKeepsItsStartAndDropsTheRest) {
    const std::string text(LongestPaste + 1000, 'p');
    std::vector<std::string> reads{std::string(PasteStart)};
    for (std::size_t at = 0; at < text.size(); at += 256) reads.push_back(text.substr(at, 256));
    reads.push_back(std::string(PasteEnd) + "k");
    const Keys keys = DecodeInPieces(reads);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(PastedText(keys[0]), std::string(LongestPaste, 'p'));
    EXPECT_EQ(keys[1], "k");
}

// Keys dropped while a paste comes drop the paste too: its rest is read as
// its text, never as keys.
TEST(TerminalKeys, APasteDroppedOnTheWayEndsAsNoKey) {
    KeyDecoder decoder;
    EXPECT_TRUE(DecodeInput(decoder, "\x1b[200~12", false).keys.empty());
    decoder.paste.dropped = true;
    decoder.paste.bytes.clear();
    EXPECT_EQ(Shown(DecodeInput(decoder, "34\r\x1b[201~4", true).keys), Shown({"4"}));
}

// ---- the mouse ----

// The SGR form: ESC [ < button ; column ; row, M pressed, m released.
TEST(TerminalKeys, MouseReportsInTheSgrFormAreKeys) {
    const auto key = [](MouseAction action, int row, int column) { return MouseKey({action, row, column}); };
    ExpectKeys({
        {"\x1b[<0;12;5M", {key(MouseAction::Press, 5, 12)}},
        {"\x1b[<0;12;5m", {key(MouseAction::Release, 5, 12)}},
        {"\x1b[<64;1;1M", {key(MouseAction::WheelUp, 1, 1)}},
        {"\x1b[<65;80;25M", {key(MouseAction::WheelDown, 25, 80)}},
        // Shift, Alt and Ctrl with the button do not matter.
        {"\x1b[<4;3;2M", {key(MouseAction::Press, 2, 3)}},
        {"\x1b[<28;3;2m", {key(MouseAction::Release, 2, 3)}},
        {"\x1b[<80;3;2M", {key(MouseAction::WheelUp, 2, 3)}},
        // Far off the screen: as far as a key holds.
        {"\x1b[<0;300;999M", {key(MouseAction::Press, 255, 255)}},
        // The other buttons, motions, sideways wheels and cells before 1 are no key.
        {"\x1b[<1;3;2M", {}},
        {"\x1b[<2;3;2M", {}},
        {"\x1b[<2;3;2m", {}},
        {"\x1b[<32;3;2M", {}},
        {"\x1b[<35;3;2M", {}},
        {"\x1b[<66;3;2M", {}},
        {"\x1b[<128;3;2M", {}},
        {"\x1b[<0;0;2M", {}},
        {"\x1b[<0;3;0M", {}},
        // Not a report: numbers missing or too many, another final byte.
        {"\x1b[<0;3M", {}},
        {"\x1b[<0;3;2;1M", {}},
        {"\x1b[<;3;2M", {}},
        {"\x1b[<0;3;2~", {}},
        {"\x1b[<0;3:1;2M", {}},
        // Among keys, and after an Esc.
        {"a\x1b[<0;4;4M\x1b[A", {"a", key(MouseAction::Press, 4, 4), KeyUp}},
        {"\x1b\x1b[<0;4;4M", {KeyEsc, key(MouseAction::Press, 4, 4)}},
    });
}

// The older form, ESC [ M and three bytes of 32 more than the button, column
// and row, as the Linux console sends it: a report, never letters.
TEST(TerminalKeys, MouseReportsInTheOlderFormAreKeysOrDroppedWhole) {
    const auto key = [](MouseAction action, int row, int column) { return MouseKey({action, row, column}); };
    ExpectKeys({
        {"\x1b[M ,%", {key(MouseAction::Press, 5, 12)}},
        {"\x1b[M#,%", {key(MouseAction::Release, 5, 12)}},
        {"\x1b[M`!!", {key(MouseAction::WheelUp, 1, 1)}},
        {"\x1b[Ma!!", {key(MouseAction::WheelDown, 1, 1)}},
        {"\x1b[M!,%x", {"x"}},        // the middle button
        {"\x1b[M \x1b\x1b", {}},     // bytes that start keys elsewhere
        {"\x1b[M#\xff\xff", {key(MouseAction::Release, 223, 223)}},
        {"\x1b[M\xe0!!", {}},         // a button past the wheel's
    });
    KeyDecoder decoder;
    EXPECT_EQ(DecodeInput(decoder, "\x1b[M ,", false).used, 0u) << "cut off, it waits for its last byte";
}

// The sequences of the terminal's own entry (here one that sends F1 as
// ESC [ M, Page Down as ESC [ G, Home as ESC [ H) come first.
TEST(TerminalKeys, TheTerminalsOwnSequencesComeFirst) {
    const std::vector<KeySequence> cons25{{"\x1b[M", KeyF1}, {"\x1b[G", KeyPageDown}, {"\x1b[L", KeyInsert}};
    EXPECT_EQ(Decode("\x1b[M\x1b[G\x1b[L", cons25), (Keys{KeyF1, KeyPageDown, KeyInsert}));
    EXPECT_EQ(Decode("\x1b[G\x1b[L"), Keys{}) << "unknown without the entry";
    const std::vector<KeySequence> shifted{{"\x1b[1;2A", KeyShiftUp}, {"\x1b[b", KeyShiftDown}};
    EXPECT_EQ(Decode("\x1b[1;2A\x1b[b", shifted), (Keys{KeyShiftUp, KeyShiftDown}));
    const std::vector<KeySequence> ownUp{{"\x1b[A", KeyDown}, {"\x1b" "1", KeyF1}};
    EXPECT_EQ(Decode("\x1b[A\x1b" "1\x1b[B", ownUp), (Keys{KeyDown, KeyF1, KeyDown}));
}

TEST(TerminalKeys, EnterIsThirteenWhetherCrOrLf) {
    EXPECT_EQ(Decode("\r\n"), (Keys{KeyEnter, KeyEnter}));
}

TEST(TerminalKeys, BackspaceIsEightWhether127Or8) {
    EXPECT_EQ(Decode("\x7f\b"), (Keys{KeyBackspace, KeyBackspace}));
}

TEST(TerminalKeys, ControlCharactersAreTheirBytes) {
    EXPECT_EQ(Character(9), KeyTab);
    EXPECT_EQ(Character(1), "\x01");
    EXPECT_EQ(Character(7), "\x07");
    EXPECT_EQ(Decode(std::string(1, '\0')), Keys{}) << "a NUL would start an extended key";
}

// Every control byte but NUL reaches the program: none is taken for a
// terminal's own use. Line feed is Enter, as carriage return is.
TEST(TerminalKeys, EveryControlByteIsAKey) {
    for (char control = 1; control < 32; ++control) {
        EXPECT_EQ(Shown(Decode(std::string(1, control))), Shown({control == '\n' ? KeyEnter : std::string(1, control)}))
            << "byte " << int(control);
    }
}

// The editor's undo and redo keys, wherever they are typed: among other keys,
// and where they break off a sequence or a character.
TEST(TerminalKeys, CtrlZAndCtrlYAreTheirBytes) {
    ExpectKeys({
        {"\x1a", {KeyCtrlZ}},
        {"\x19", {KeyCtrlY}},
        {"a\x1a\x19\x1a" "b", {"a", KeyCtrlZ, KeyCtrlY, KeyCtrlZ, "b"}},
        {"\x1b[A\x1a\x1b[B\x19", {KeyUp, KeyCtrlZ, KeyDown, KeyCtrlY}},
        {"\x1b[1;5\x1a", {KeyCtrlZ}},
        {"\x1bO\x19", {KeyCtrlY}},
        {"\xc3\x1a", {KeyCtrlZ}},
    });
}

TEST(TerminalKeys, PrintableCharactersAreTheirBytes) {
    EXPECT_EQ(Decode("a1 ~"), (Keys{"a", "1", " ", "~"}));
}

TEST(TerminalKeys, TypedCharactersOfTheCodePageBecomeTheirByte) {
    EXPECT_EQ(Character(U'\u00E9'), std::string(1, static_cast<char>(130)));  // é
    EXPECT_EQ(Character(U'\u00DC'), std::string(1, static_cast<char>(154)));  // Ü
    EXPECT_EQ(Character(U'\u00DF'), std::string(1, static_cast<char>(225)));  // ß
    EXPECT_EQ(Character(U'\u00A3'), std::string(1, static_cast<char>(156)));  // £
    const Keys umlautAndSharpS{std::string(1, static_cast<char>(154)), std::string(1, static_cast<char>(225))};
    EXPECT_EQ(Decode("\xc3\x9c\xc3\x9f"), umlautAndSharpS);
}

TEST(TerminalKeys, CharactersTheCodePageLacksAreOneKeyOfTheirOwn) {
    for (const char32_t character : {U'\u20AC', U'\u00C0', U'\u0141', U'\u017B', U'\u4E2D', U'\U0001F600'}) {
        EXPECT_EQ(Character(character), KeyNotInCodePage) << "U+" << std::hex << static_cast<std::uint32_t>(character);
    }
    EXPECT_EQ(Decode("\xf0\x9f\x98\x80"), Keys{KeyNotInCodePage});
}

TEST(TerminalKeys, ControlCodesWithoutAByteAreIgnored) {
    for (const std::uint32_t control : {0x80u, 0x85u, 0x9Bu, 0x9Fu}) {
        EXPECT_EQ(Character(control), NoKey) << "C1 control " << control;
    }
    EXPECT_EQ(Character(0), NoKey);  // never a bare 0
    EXPECT_EQ(Character(0xA0), std::string(1, static_cast<char>(255))) << "no-break space, just past the C1 controls";
}

// Bytes that are no UTF-8 are dropped, and what follows them still counts.
TEST(TerminalKeys, BrokenUtf8IsDropped) {
    ExpectKeys({
        {"\xff" "a", {"a"}},
        {"\x80" "a", {"a"}},
        {"\xc3(", {"("}},
        {"\xc0\x80", {}},              // an overlong NUL
        {"\xe0\x80\x80", {}},          // overlong
        {"\xed\xa0\x80", {}},          // a surrogate
        {"\xf4\x90\x80\x80", {}},      // beyond U+10FFFF
        {"\xe2\x82" "a", {"a"}},
    });
}

}  // namespace
}  // namespace vrt
