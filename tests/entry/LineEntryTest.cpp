#include "entry/LineEntry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/ScriptedPlatform.h"

namespace vrt {
namespace {

// One console on a scripted keyboard; fresh for every case of a table.
struct EntryRun {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};

    // Keys typed one after another, then Enter.
    void TypeLine(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) Type(script, key);
        Type(script, KeyEnter);
    }
    void TypeLine(const std::string& text) {
        TypeText(script, text);
        Type(script, KeyEnter);
    }
    void At(int row, int column) { MoveCursor(console.screen, row, column); }
    // The row's text without the blanks at its end.
    std::string Row(int row) const {
        std::string text = ScreenRowText(console.screen, row);
        return text.erase(text.find_last_not_of(' ') + 1);
    }
};

// ---- prompted entry: one field ----

TEST(LineEntry, PromptedEntryTakesOneField) {
    const struct {
        std::string typed;
        std::string field;
    } cases[] = {
        {"abc", "abc"},
        {"  abc  ", "abc"},
        {"a b", "a b"},
        {"", ""},
        {"    ", ""},
        {"\"a,b\"", "a,b"},
        {"  \"  a b  \"  ", "  a b  "},
        {"\"\"", ""},
        {"a\"b", "a\"b"},  // a quote inside an unquoted field is kept
        {"\"open, to the end", "open, to the end"},
        {"\"ab\"cd", "ab"},  // text after the closing quote is dropped
    };
    for (const auto& c : cases) {
        EntryRun run;
        run.TypeLine(c.typed);
        run.At(3, 1);
        EXPECT_EQ(PromptedEntry(run.console, "Name", false), c.field) << "typed [" << c.typed << "]";
        EXPECT_EQ(ScreenRowText(run.console.screen, 3).substr(0, 6 + c.typed.size()), "Name? " + c.typed)
            << "typed [" << c.typed << "] is echoed as typed";
        EXPECT_EQ(run.script.buzzes, 0);
    }
}

TEST(LineEntry, CommaOutsideQuotesIsRefusedAndThePromptComesAgain) {
    for (const std::string refused : {"a,b", " a , b ", ",", "\"a\",b"}) {
        EntryRun run;
        run.TypeLine(refused);
        run.TypeLine("\"a,b\"");
        run.At(5, 1);
        EXPECT_EQ(PromptedEntry(run.console, "Name", false), "a,b") << "first typed [" << refused << "]";
        EXPECT_EQ(ScreenRowText(run.console.screen, 5).substr(0, 6 + refused.size()), "Name? " + refused);
        EXPECT_EQ(run.Row(6), "Redo from start");
        EXPECT_EQ(run.Row(7), "Name? \"a,b\"");
        EXPECT_EQ(run.console.screen.cursorRow, 8);
        EXPECT_EQ(run.console.screen.cursorColumn, 1);
    }
}

TEST(LineEntry, RedoFromStartAtTheBottomScrollsLikeAnyLine) {
    EntryRun run;
    run.At(24, 1);
    run.TypeLine("a,b");
    run.TypeLine("c");
    EXPECT_EQ(PromptedEntry(run.console, "Name", true), "c");
    EXPECT_EQ(run.Row(22), "Name? a,b");
    EXPECT_EQ(run.Row(23), "Redo from start");
    EXPECT_EQ(run.Row(24), "Name? c");
    EXPECT_EQ(run.Row(25), "");
}

TEST(LineEntry, PromptFollowsTheLineFittingRule) {
    EntryRun run;
    run.At(2, 70);
    run.TypeLine("x");
    EXPECT_EQ(PromptedEntry(run.console, "A long question", true), "x");
    EXPECT_EQ(run.Row(2), "");
    EXPECT_EQ(run.Row(3), "A long question? x");
}

// ---- where the cursor ends ----

TEST(LineEntry, StayOnLineDecidesWhereTheCursorEnds) {
    const struct {
        bool prompted;
        bool stayOnLine;
        int row;
        int column;
    } cases[] = {
        {true, true, 5, 6},  // "N? ab" ends in column 5
        {true, false, 6, 1},
        {false, true, 5, 3},
        {false, false, 6, 1},
    };
    for (const auto& c : cases) {
        EntryRun run;
        run.TypeLine("ab");
        run.At(5, 1);
        const std::string typed =
            c.prompted ? PromptedEntry(run.console, "N", c.stayOnLine) : PlainLineEntry(run.console, c.stayOnLine);
        EXPECT_EQ(typed, "ab");
        EXPECT_EQ(run.console.screen.cursorRow, c.row) << "prompted " << c.prompted << " stayOnLine " << c.stayOnLine;
        EXPECT_EQ(run.console.screen.cursorColumn, c.column)
            << "prompted " << c.prompted << " stayOnLine " << c.stayOnLine;
    }
}

TEST(LineEntry, LineBreakAfterEntryOnTheLastScrollingRowScrolls) {
    EntryRun run;
    run.At(24, 1);
    run.TypeLine("ab");
    EXPECT_EQ(PlainLineEntry(run.console, false), "ab");
    EXPECT_EQ(run.Row(23), "ab");
    EXPECT_EQ(run.Row(24), "");
    EXPECT_EQ(run.console.screen.cursorRow, 24);
    EXPECT_EQ(run.console.screen.cursorColumn, 1);
}

// ---- plain line entry ----

TEST(LineEntry, PlainLineEntryKeepsEverythingTyped) {
    for (const std::string typed : {" a, \"b\" ", "", "  ", "\"x,y\""}) {
        EntryRun run;
        run.TypeLine(typed);
        EXPECT_EQ(PlainLineEntry(run.console, true), typed);
        EXPECT_EQ(ScreenRowText(run.console.screen, 1).substr(0, typed.size()), typed);
    }
}

TEST(LineEntry, EchoIsInTheCurrentColours) {
    EntryRun run;
    SetColour(run.console.screen, 14, 1);
    run.At(4, 10);
    run.TypeLine({"a", "b", KeyBackspace});
    EXPECT_EQ(PlainLineEntry(run.console, true), "a");
    EXPECT_EQ(ReadScreenColour(run.console.screen, 4, 10), 0x1E);
    EXPECT_EQ(ReadScreenChar(run.console.screen, 4, 11), ' ');
    EXPECT_EQ(ReadScreenColour(run.console.screen, 4, 11), 0x1E) << "the erased cell is blank in the current colours";
}

// ---- editing keys ----

TEST(LineEntry, BackspaceTakesBackTheLastCharacter) {
    EntryRun run;
    run.TypeLine({"a", "b", "c", KeyBackspace, "d"});
    EXPECT_EQ(PlainLineEntry(run.console, true), "abd");
    EXPECT_EQ(run.Row(1), "abd");
    EXPECT_EQ(run.console.screen.cursorColumn, 4);
}

TEST(LineEntry, BackspaceNeverErasesMoreThanWasTyped) {
    EntryRun run;
    run.At(2, 1);
    run.TypeLine({KeyBackspace, "x", KeyBackspace, KeyBackspace, KeyBackspace, "y"});
    EXPECT_EQ(PromptedEntry(run.console, "Q", true), "y");
    EXPECT_EQ(run.Row(2), "Q? y") << "the prompt stays";
}

// Typing two characters past the end of a row, taking three back and typing
// one more: the characters stand wherever wrapping and scrolling put them,
// and Backspace follows them there.
TEST(LineEntry, BackspaceFollowsTheLineAcrossWrappedAndScrolledRows) {
    const struct {
        const char* name;
        int row;
        int column;       // where typing starts; "ab" or "abc" then fill the row
        std::string typed;
        int lineRow;      // the row that holds the line once typing is done
        int wrapRow;      // the row that held "de" for a while
    } cases[] = {
        {"wrap", 3, 78, "abc", 3, 4},
        {"scroll on row 24", 24, 79, "ab", 23, 24},
        {"row 25 stays while rows 1 to 24 scroll", 25, 79, "ab", 25, 24},
    };
    for (const auto& c : cases) {
        EntryRun run;
        run.At(c.row, c.column);
        run.TypeLine(c.typed + "de");
        run.script.keys.pop_back();  // Enter comes after the corrections
        for (int i = 0; i < 3; ++i) Type(run.script, KeyBackspace);
        run.TypeLine("Z");
        const std::string kept = c.typed.substr(0, c.typed.size() - 1);
        EXPECT_EQ(PlainLineEntry(run.console, true), kept + "Z") << c.name;
        EXPECT_EQ(ScreenRowText(run.console.screen, c.lineRow).substr(c.column - 1), kept + "Z") << c.name;
        EXPECT_EQ(run.Row(c.wrapRow), "") << c.name;
        EXPECT_EQ(run.console.screen.cursorColumn, 81) << c.name << ": waiting after column 80";
    }
}

TEST(LineEntry, OtherKeysAreIgnored) {
    EntryRun run;
    run.TypeLine({"a", KeyLeft, KeyF1, KeyDelete, KeyEsc, KeyTab, "\x01", "\x7f", "b"});
    EXPECT_EQ(PlainLineEntry(run.console, true), "ab");
    EXPECT_EQ(run.Row(1), "ab");
    EXPECT_EQ(run.script.buzzes, 0);
}

TEST(LineEntry, CodePageCharactersAreTyped) {
    EntryRun run;
    run.TypeLine(std::vector<std::string>{"\x81", "\xE1"});
    EXPECT_EQ(PlainLineEntry(run.console, true), "\x81\xE1");
    EXPECT_EQ(ReadScreenChar(run.console.screen, 1, 1), 0x81);
}

TEST(LineEntry, CharactersBeyondTheLongestLineBuzzAndAreDropped) {
    EntryRun run;
    TypeText(run.script, std::string(LongestLine, 'x') + "yz", 5);
    Type(run.script, KeyBackspace, 5);
    run.TypeLine("w");
    EXPECT_EQ(PlainLineEntry(run.console, true), std::string(LongestLine - 1, 'x') + "w");
    EXPECT_EQ(run.script.buzzes, 2);
    // 255 characters from row 1 fill three rows and 15 cells of a fourth.
    EXPECT_EQ(run.Row(4), std::string(14, 'x') + "w");
    EXPECT_EQ(run.Row(5), "");
}

// A character code page 437 lacks is not echoed and not kept, only the tone
// sounds as it is typed, in either entry; Backspace then takes the character
// typed before it.
TEST(LineEntry, CharactersTheCodePageLacksBuzzAndAreDropped) {
    const struct {
        bool prompted;
        std::vector<std::string> keys;
        std::string entry;
        std::string shown;       // row 1 afterwards
        std::vector<int> tones;  // keys read at each tone
    } cases[] = {
        {false, {"a", KeyNotInCodePage, "b"}, "ab", "ab", {2}},
        {false, {"a", KeyNotInCodePage, KeyBackspace, "b"}, "b", "b", {2}},
        {true, {KeyNotInCodePage, KeyNotInCodePage, "y"}, "y", "Q? y", {1, 2}},
        {true, {"1", KeyNotInCodePage, "2"}, "12", "Q? 12", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EntryRun run;
        std::vector<int> tones;
        run.platform.buzz = [&tones, &run, counted = run.platform.buzz] {
            tones.push_back(run.script.keysRead);
            counted();
        };
        run.TypeLine(c.keys);
        EXPECT_EQ(c.prompted ? PromptedEntry(run.console, "Q", true) : PlainLineEntry(run.console, true), c.entry);
        EXPECT_EQ(run.Row(1), c.shown);
        EXPECT_EQ(run.script.buzzes, static_cast<int>(c.tones.size()));
        EXPECT_EQ(tones, c.tones);
    }
}

// While a line is typed the terminal shows its cursor where the next
// character goes, also on the prompt again after "Redo from start"; once the
// entry returns it is hidden.
TEST(LineEntry, TheCursorIsShownWhereTheNextCharacterGoesWhileTheLineIsTyped) {
    const struct {
        bool prompted;
        std::vector<std::string> keys;    // Enter follows
        std::vector<std::string> places;  // of the cursor as each key is read
    } cases[] = {
        {true, {"a", "b", KeyBackspace}, {"shown 1,4", "shown 1,5", "shown 1,6", "shown 1,5"}},
        {false, {"x", KeyHome, KeyEsc}, {"shown 1,1", "shown 1,2", "shown 1,2", "shown 1,2"}},
        {true, {",", KeyEnter, "c"}, {"shown 1,4", "shown 1,5", "shown 3,4", "shown 3,5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.places.back());
        EntryRun run;
        std::vector<std::string> places;
        run.script.beforePoll = [&run, &places] {
            if (!run.script.keys.empty() && run.script.keys.front().atMs <= run.script.nowMs) {
                const Screen& screen = run.console.screen;
                const std::string place = std::to_string(screen.cursorRow) + "," + std::to_string(screen.cursorColumn);
                places.push_back((screen.cursorVisible ? "shown " : "hidden ") + place);
            }
        };
        run.TypeLine(c.keys);
        if (c.prompted) {
            PromptedEntry(run.console, "Q", true);
        } else {
            PlainLineEntry(run.console, true);
        }
        EXPECT_EQ(places, c.places);
        EXPECT_FALSE(run.console.screen.cursorVisible) << "hidden once the entry returns";
    }
}

// The find's entry: the plain entry's rules within its own longest line, and
// Esc, which the other entries ignore, ends it with nothing, wherever the
// line stands; the keys after Esc are left for the screen.
TEST(LineEntry, ACancellableEntryEndsOnEscWithNothing) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        std::optional<std::string> entry;
        std::string shown;  // row 1 afterwards
        int buzzes;
    } cases[] = {
        {"Enter", {"a", " ", "b", KeyEnter}, "a b", "a b", 0},
        {"Esc", {"a", "b", KeyEsc}, std::nullopt, "ab", 0},
        {"Esc on an empty line", {KeyEsc}, std::nullopt, "", 0},
        {"Esc after Backspace", {"a", KeyBackspace, KeyEsc}, std::nullopt, "", 0},
        {"beyond the longest line", {"a", "b", "c", "d", "e", KeyEnter}, "abc", "abc", 2},
        {"Backspace makes room", {"a", "b", "c", KeyBackspace, "d", KeyEnter}, "abd", "abd", 0},
        {"other keys ignored", {"a", KeyF1, KeyTab, KeyLeft, "\x06", "b", KeyEnter}, "ab", "ab", 0},
        {"a character the code page lacks", {KeyNotInCodePage, "a", KeyEnter}, "a", "a", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRun run;
        for (const std::string& key : c.keys) Type(run.script, key);
        Type(run.script, "z");  // the screen's next key
        EXPECT_EQ(CancellableLineEntry(run.console, 3), c.entry);
        EXPECT_EQ(run.Row(1), c.shown);
        EXPECT_EQ(run.script.buzzes, c.buzzes);
        EXPECT_FALSE(run.console.screen.cursorVisible);
        ASSERT_EQ(run.script.keys.size(), 1u);
        EXPECT_EQ(run.script.keys.front().key, "z");
    }
}

// A paste is typed as its text, as if each of its characters were typed,
// but its line ends and other control codes (Esc among them) are left out,
// so that it never ends the entry; whatever of it is refused sounds one tone.
TEST(LineEntry, APasteIsTypedAsItsTextAndNeverEndsTheEntry) {
    const std::string notInCodePage(1, PastedNotInCodePage);
    const struct {
        const char* name;
        std::vector<std::string> keys;  // Enter follows
        std::size_t longest;
        std::string entry;
        int buzzes;
    } cases[] = {
        {"among typed keys", {"a", PasteKey("bc"), "d"}, 10, "abcd", 0},
        {"line ends left out", {PasteKey("x\r\ny\nz\r")}, 10, "xyz", 0},
        {"Esc, Tab and Backspace left out", {PasteKey("a\x1b\tb\b\x7f")}, 10, "ab", 0},
        {"Backspace after it takes its last", {PasteKey("abc"), KeyBackspace}, 10, "ab", 0},
        {"code page 437 letters", {PasteKey("\x81\xe1")}, 10, "\x81\xe1", 0},
        {"longer than the line", {"a", PasteKey("bcdef")}, 3, "abc", 1},
        {"into a full line", {"a", "b", "c", PasteKey("d")}, 3, "abc", 1},
        {"characters the code page lacks", {PasteKey("a" + notInCodePage + "b" + notInCodePage)}, 10, "ab", 1},
        {"both, one tone", {PasteKey(notInCodePage + "abcdef")}, 3, "abc", 1},
        {"a tone a paste", {PasteKey("abcd"), PasteKey("e"), "f"}, 3, "abc", 3},
        {"nothing to type", {PasteKey("\r\n")}, 10, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRun run;
        run.TypeLine(c.keys);
        Type(run.script, "z");  // the screen's next key
        EXPECT_EQ(CancellableLineEntry(run.console, c.longest), c.entry);
        for (std::size_t i = 0; i < c.entry.size(); ++i) {
            EXPECT_EQ(ReadScreenChar(run.console.screen, 1, static_cast<int>(i) + 1),
                      static_cast<unsigned char>(c.entry[i]));
        }
        EXPECT_EQ(ReadScreenChar(run.console.screen, 1, static_cast<int>(c.entry.size()) + 1), ' ');
        EXPECT_EQ(run.script.buzzes, c.buzzes);
        ASSERT_EQ(run.script.keys.size(), 1u) << "the entry ended at the Enter typed after the paste";
    }
}

// A long paste into a prompted entry fills the line and wraps as typing
// does; the field is then taken from it as from a typed line.
TEST(LineEntry, APasteIntoAPromptedEntryIsTakenAsTyped) {
    EntryRun run;
    run.TypeLine(std::vector<std::string>{PasteKey(" \"a,b\" \r\n")});
    EXPECT_EQ(PromptedEntry(run.console, "Q", false), "a,b");
    EXPECT_EQ(run.script.buzzes, 0);
    EntryRun longRun;
    longRun.TypeLine(std::vector<std::string>{PasteKey(std::string(300, 'x'))});
    EXPECT_EQ(PromptedEntry(longRun.console, "Q", false), std::string(LongestLine, 'x'));
    EXPECT_EQ(longRun.script.buzzes, 1);
    EXPECT_EQ(longRun.Row(4), std::string(18, 'x')) << "Q? and 255 characters: three rows of 80 and 18";
}

}  // namespace
}  // namespace vrt
