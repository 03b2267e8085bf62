#define NCURSES_WIDECHAR 1
#include "console/TerminalKeys.h"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>

#include <set>
#include <string>

#include "console/Keys.h"

namespace vrt {
namespace {

std::string Character(std::uint32_t value) { return DecodeKey(OK, value); }
std::string Code(int code) { return DecodeKey(KEY_CODE_YES, static_cast<std::uint32_t>(code)); }

TEST(TerminalKeys, EnterIsThirteenWhetherCrOrLf) {
    EXPECT_EQ(Character('\r'), KeyEnter);
    EXPECT_EQ(Character('\n'), KeyEnter);
    EXPECT_EQ(Code(KEY_ENTER), KeyEnter);
}

TEST(TerminalKeys, BackspaceIsEightWhether127Or8) {
    EXPECT_EQ(Character(127), KeyBackspace);
    EXPECT_EQ(Character(8), KeyBackspace);
    EXPECT_EQ(Code(KEY_BACKSPACE), KeyBackspace);
}

TEST(TerminalKeys, TabAndEscAreTheirBytes) {
    EXPECT_EQ(Character(9), KeyTab);
    EXPECT_EQ(Character(27), KeyEsc);
}

TEST(TerminalKeys, ExtendedKeysAreZeroAndTheirLetter) {
    EXPECT_EQ(Code(KEY_UP), std::string({'\0', 'H'}));
    EXPECT_EQ(Code(KEY_DOWN), KeyDown);
    EXPECT_EQ(Code(KEY_LEFT), KeyLeft);
    EXPECT_EQ(Code(KEY_RIGHT), KeyRight);
    EXPECT_EQ(Code(KEY_PPAGE), KeyPageUp);
    EXPECT_EQ(Code(KEY_NPAGE), KeyPageDown);
    EXPECT_EQ(Code(KEY_IC), KeyInsert);
    EXPECT_EQ(Code(KEY_DC), KeyDelete);
    EXPECT_EQ(Code(KEY_F(1)), std::string({'\0', ';'}));
    EXPECT_EQ(Code(KEY_F(5)), std::string({'\0', '?'}));
}

TEST(TerminalKeys, OtherExtendedKeysAreIgnored) {
    EXPECT_EQ(Code(KEY_F(2)), NoKey);
    EXPECT_EQ(Code(KEY_HOME), NoKey);
    EXPECT_EQ(Code(KEY_MOUSE), NoKey);
    EXPECT_EQ(Code(KEY_BTAB), NoKey);
}

TEST(TerminalKeys, PrintableCharactersAreTheirBytes) {
    EXPECT_EQ(Character('a'), "a");
    EXPECT_EQ(Character('1'), "1");
    EXPECT_EQ(Character(' '), " ");
    EXPECT_EQ(Character('~'), "~");
}

TEST(TerminalKeys, TypedCharactersOfTheCodePageBecomeTheirByte) {
    EXPECT_EQ(Character(U'\u00E9'), std::string(1, static_cast<char>(130)));  // é
    EXPECT_EQ(Character(U'\u00DC'), std::string(1, static_cast<char>(154)));  // Ü
    EXPECT_EQ(Character(U'\u00DF'), std::string(1, static_cast<char>(225)));  // ß
    EXPECT_EQ(Character(U'\u00A3'), std::string(1, static_cast<char>(156)));  // £
}

TEST(TerminalKeys, CharactersTheCodePageLacksAreIgnored) {
    EXPECT_EQ(Character(U'\u20AC'), NoKey);  // euro sign
    EXPECT_EQ(Character(U'\u00C0'), NoKey);  // A grave
    EXPECT_EQ(Character(U'\u4E2D'), NoKey);
    EXPECT_EQ(Character(0x85), NoKey);  // a C1 control
    EXPECT_EQ(Character(0), NoKey);     // never a bare 0
}

TEST(TerminalKeys, NothingReadIsNoKey) { EXPECT_EQ(DecodeKey(ERR, 0), NoKey); }

TEST(TerminalKeys, ExtraSequencesCoverTheVariantsOfOtherTerminals) {
    std::set<std::string> sequences;
    for (const KeySequence& extra : ExtraKeySequences()) {
        sequences.insert(extra.sequence);
        EXPECT_NE(Code(extra.keyCode), NoKey) << extra.sequence + 1;
    }
    for (const char* expected : {"\033OP", "\033[[A", "\033[11~", "\033[15~", "\033[[E", "\033[A", "\033[B", "\033[C",
                                 "\033[D", "\033OA", "\033OB", "\033OC", "\033OD"}) {
        EXPECT_EQ(sequences.count(expected), 1u) << expected + 1;
    }
}

}  // namespace
}  // namespace vrt
