// Key storms through the page editor. The storm keeps its own account of
// where the editor is (the grid, the name line, the delete question, the
// find's question, the information window), which page and cell the cursor
// is on, what the page file must hold, what row 25 says, and which of its
// changes undo takes back and redo makes again; after every key the screen
// and the file are held against that account.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include "Shapes.h"
#include "Storm.h"
#include "support/FaultInjection.h"
#include "console/Keys.h"
#include "grid/Notice.h"
#include "editor/PageEditor.h"
#include "info/InformationText.h"
#include "storage/PageFile.h"
#include "storage/journal/Journal.h"

namespace vrt::storm {
namespace {

enum class Mode { Grid, NameLine, Question, Find, Information, Left };

constexpr int LongestAnswer = 255;
constexpr Cell ErasedStar{' ', 0x07};
constexpr int LastTopLine = InformationLineCount - 9;

// The answer to "Delete y/n" as the line entry takes it: blanks around it
// dropped, a quoted answer without its quotes, none when a comma stands
// outside quotes (the question is then asked again).
std::optional<std::string> AnswerOf(const std::string& typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    if (typed[first] == '"') {
        const std::size_t closing = typed.find('"', first + 1);
        if (closing == std::string::npos) return typed.substr(first + 1);
        if (typed.find(',', closing + 1) != std::string::npos) return std::nullopt;
        return typed.substr(first + 1, closing - first - 1);
    }
    if (typed.find(',') != std::string::npos) return std::nullopt;
    return typed.substr(first, typed.find_last_not_of(' ') - first + 1);
}

std::string WithoutLeadingBlanks(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// What row 25 shows: what the caller left there, or the last message put
// over it. Each message takes the place of the one before, and taking one
// away shows what was there before any.
enum class Bottom { Untouched, Failure, NotFound, Note };

enum class ChangeKind { Mark, Fields, Record, Insert, Delete };

// A change of the page file as the journal keeps it: undo takes it back,
// redo makes it again.
struct Undoable {
    ChangeKind kind = ChangeKind::Record;
    long long page = 1;
    std::string before;    // the record before; Delete: the record taken out
    std::string after;     // the record after; Insert: the record put in
    std::size_t cell = 0;  // Mark: the byte of the cell that changed
    bool atEnd = false;    // Insert: put in after the last page
};

// A record written over before, as the journal takes it: the byte of one
// cell, the name and the department, or else the whole record; nothing when
// no byte differs.
std::optional<Undoable> RecordChange(const DatabaseLayout& layout, long long page, const std::string& before,
                                     const std::string& after) {
    std::size_t first = 0;
    while (first < after.size() && before[first] == after[first]) ++first;
    if (first == after.size()) return std::nullopt;
    std::size_t last = after.size() - 1;
    while (before[last] == after[last]) --last;
    ChangeKind kind = ChangeKind::Record;
    if (first >= NameOffset(layout)) {
        kind = ChangeKind::Fields;
    } else if (first == last) {
        kind = ChangeKind::Mark;
    }
    return Undoable{kind, page, before, after, first, false};
}

// A title or a field as the notes name it: zero bytes as blanks, without the
// blanks after it.
std::string AsNamed(std::string text) {
    std::replace(text.begin(), text.end(), '\0', ' ');
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Joined(const std::string& first, const std::string& second) {
    if (first.empty()) return second;
    return second.empty() ? first : first + ", " + second;
}

std::string CellWords(const DatabaseLayout& layout, std::size_t cell, char after) {
    const auto columns = static_cast<std::size_t>(layout.columnCount);
    return AsNamed(layout.rowTitles[cell / columns]) + " " + AsNamed(layout.columnTitles[cell % columns]) +
           (after == '\x02' ? " set" : " cleared");
}

std::string FieldWords(const DatabaseLayout& layout, const std::string& before, const std::string& after) {
    auto field = [&](const std::string& label, std::size_t offset, int width) -> std::string {
        const std::string old = AsNamed(before.substr(offset, static_cast<std::size_t>(width)));
        const std::string now = AsNamed(after.substr(offset, static_cast<std::size_t>(width)));
        if (old == now) return "";
        return label + " " + (old.empty() ? "(blank)" : old) + " -> " + (now.empty() ? "(blank)" : now);
    };
    return Joined(field("name", NameOffset(layout), NameWidth),
                  field("department", DepartmentOffset(layout), DepartmentWidth));
}

// "Page 3 (ALVAREZ, ANA)": the page and the name its record holds, if any.
std::string PageAndName(const DatabaseLayout& layout, const std::string& word, long long page,
                        const std::string& record) {
    const std::string name = AsNamed(RecordView{layout, record}.Name());
    return word + std::to_string(page) + (name.empty() ? "" : " (" + name + ")");
}

// The change as the notes of undo and redo tell it.
std::string ChangeWords(const DatabaseLayout& layout, const Undoable& change) {
    const std::string onPage = " on page " + std::to_string(change.page);
    std::string words;
    switch (change.kind) {
    case ChangeKind::Mark: return CellWords(layout, change.cell, change.after[change.cell]) + onPage;
    case ChangeKind::Fields:
        words = FieldWords(layout, change.before, change.after);
        return (words.empty() ? "name line written" : words) + onPage;
    case ChangeKind::Record:
        // A cell counts where it became or stopped being a mark.
        for (std::size_t cell = 0; cell < NameOffset(layout); ++cell) {
            if ((change.before[cell] == '\x02') != (change.after[cell] == '\x02')) {
                words = Joined(words, CellWords(layout, cell, change.after[cell]));
            }
        }
        words = Joined(words, FieldWords(layout, change.before, change.after));
        return (words.empty() ? "page written" : words) + onPage;
    case ChangeKind::Insert: return "page " + std::to_string(change.page) + (change.atEnd ? " added" : " inserted");
    case ChangeKind::Delete: return PageAndName(layout, "page ", change.page, change.before) + " deleted";
    }
    return "";
}

// A field of the name line as it stands on screen while it is edited; the
// cursor symbol hides one character, which may be any.
struct EditedField {
    std::string text;
    int hidden = -1;

    // Whether the field shows wanted, but for the character hidden.
    bool Shows(const std::string& wanted) const {
        if (wanted.size() != text.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (static_cast<int>(i) != hidden && text[i] != wanted[i]) return false;
        }
        return true;
    }

    // Whether stored is what the editor keeps of the field: the text without
    // its leading blanks, filled with blanks to its width.
    bool Matches(const std::string& stored) const {
        std::string candidates = " " + stored;
        if (hidden < 0) candidates = " ";
        for (char c : candidates) {
            std::string shown = text;
            if (hidden >= 0) shown[static_cast<std::size_t>(hidden)] = c;
            std::string kept = WithoutLeadingBlanks(shown);
            kept.resize(shown.size(), ' ');
            if (kept == stored) return true;
        }
        return false;
    }
};

struct Tally {
    long long typed = 0;
    long long read = 0;
    long long marks = 0;
    long long names = 0;
    long long inserts = 0;
    long long appends = 0;
    long long deletes = 0;
    long long finds = 0;
    long long windows = 0;
    long long entries = 0;
    long long undos = 0;  // with a change to take back
    long long redos = 0;
    long long givenBack = 0;  // name lines given back as Tab opened them
    long long blocks = 0;     // Enter on a block
    long long clicks = 0;     // clicks on a cell
    long long copies = 0;
};

class EditorStorm {
public:
    EditorStorm(const Shape& shape, std::uint32_t seed, Tally& tally)
        : shape_(shape), layout_(shape.layout), run_(shape.name, seed), tally_(tally) {
        expected_.recordLength = RecordBytes(layout_);
        Script script;
        Platform platform = ScriptedPlatform(script);
        Console scratch{Screen{}, platform};
        DrawEditorHelp(scratch.screen);
        editorHelp_.Copy(scratch.screen, 21, 23);
        notice_ = ShowNotice(scratch);
        run_.afterKey = [this](const std::string& key) { Check(key); };
        run_.afterIdlePoll = [this] { CheckIndicator(); };
    }

    void Run(int keyCount) {
        std::mt19937 random(run_.seed);
        std::remove(JournalFileName(layout_.parameterFileName).c_str());
        std::optional<InjectedFault> fullDisk;
        if (shape_.fullDevice) {
            // Its last page was deleted before the disk filled up, so that
            // there is a change to take back, whose undo can only fail.
            const std::string blank(static_cast<std::size_t>(expected_.recordLength), ' ');
            WriteFile(StormPageFile, blank);
            OpenPageFile(pageFile_, StormPageFile, layout_.rowCount, layout_.columnCount);
            const bool journaled = static_cast<bool>(OpenJournal(pageFile_.journal, layout_.parameterFileName, true));
            const bool deleted = static_cast<bool>(DeleteRecord(pageFile_, 1));
            ClosePageFile(pageFile_);
            if (!journaled || !deleted || !FileBytes(StormPageFile).empty()) {
                ADD_FAILURE() << "the storm could not delete its page with the journal open";
                return;
            }
            undoable_.push_back({ChangeKind::Delete, 1, blank, "", 0, false});
            fullDisk.emplace(FileCall::Count, 0, ENOSPC, true);
        } else {
            expected_.bytes = RandomPages(random, shape_);
            WriteFile(StormPageFile, expected_.bytes);
        }
        KeyMix mix = CommonKeys();
        mix.push_back({2, KeyKind::Phrase, "y\r"});
        mix.push_back({1, KeyKind::Phrase, std::string("\0Sy\r", 4)});
        mix.push_back({1, KeyKind::Phrase, std::string("\0S yes\r", 7)});
        mix.push_back({1, KeyKind::Phrase, "\"y,n\"\r"});
        mix.push_back({1, KeyKind::Phrase, "no, yes\r"});
        mix.push_back({1.5, KeyKind::Fixed, KeyF2});
        mix.push_back({3, KeyKind::Fixed, KeyCtrlZ});
        mix.push_back({2, KeyKind::Fixed, KeyCtrlY});
        mix.push_back({0.3, KeyKind::Held, KeyCtrlZ});
        mix.push_back({0.2, KeyKind::Held, KeyCtrlY});
        mix.push_back({1, KeyKind::Phrase, KeyCtrlZ + KeyCtrlZ + KeyCtrlY});
        mix.push_back({0.5, KeyKind::Phrase, KeyCtrlZ + KeyCtrlY + KeyCtrlY});
        // The name line typed over, then given back as Tab opened it.
        mix.push_back({1, KeyKind::Phrase, KeyTab + "NEW NAME" + KeyCtrlZ + KeyEnter});
        mix.push_back({0.5, KeyKind::Phrase, KeyTab + KeyTab + KeyBackspace + "x" + KeyCtrlZ + "y" + KeyEsc});
        // Blocks stretched by Shift with the arrows, across column screens too.
        mix.push_back({3, KeyKind::Fixed, KeyShiftRight});
        mix.push_back({2, KeyKind::Fixed, KeyShiftLeft});
        mix.push_back({3, KeyKind::Fixed, KeyShiftDown});
        mix.push_back({2, KeyKind::Fixed, KeyShiftUp});
        mix.push_back({0.4, KeyKind::Held, KeyShiftRight});
        mix.push_back({0.2, KeyKind::Held, KeyShiftDown});
        mix.push_back({1.5, KeyKind::Phrase, KeyShiftDown + KeyShiftRight + KeyShiftRight + KeyEnter});
        mix.push_back({4, KeyKind::Mouse, ""});
        mix.push_back({1, KeyKind::Fixed, KeyF4});
        mix.push_back({1, KeyKind::Phrase, KeyF4 + "COPY" + KeyEnter});
        AddFindKeys(mix, "2");
        TypeStorm(run_.script, random, mix, keyCount);
        tally_.typed += static_cast<long long>(run_.script.keys.size());
        try {
            while (!run_.script.keys.empty()) {
                // As the main loop does before each screen.
                SetColour(run_.console.screen, 0, 0);
                ClearScreen(run_.console.screen);
                OpenPageFile(pageFile_, StormPageFile, layout_.rowCount, layout_.columnCount);
                // As the program opens it: every change is journaled first.
                if (const FileResult journaled = OpenJournal(pageFile_.journal, layout_.parameterFileName, true);
                    !journaled) {
                    run_.Fail(std::string("the journal did not open: ") + std::strerror(journaled.error));
                }
                page_ = ZeroPage(layout_.rowCount, layout_.columnCount);
                Enter();
                EditDatabase(run_.console, layout_, pageFile_, page_, 1000.0f);
                run_.Settle();
                if (mode_ != Mode::Left) run_.Fail("the editor returned, but not on Esc in the grid");
            }
        } catch (const ScriptEnded&) {
        } catch (const StormStopped&) {
        }
        ClosePageFile(pageFile_);
        tally_.read += run_.keysTaken;
    }

private:
    const Shape& shape_;
    const DatabaseLayout& layout_;
    StormRun run_;
    Tally& tally_;
    PageFile pageFile_;
    PageRecord page_;
    Picture editorHelp_;
    std::string notice_;

    ExpectedFile expected_;
    Mode mode_ = Mode::Grid;
    long long current_ = 1;
    long long pages_ = 1;
    GridCursor cursor_;
    std::string answer_;
    std::string findTyped_;
    std::string lastFind_;  // the console keeps it from one entry to the next
    Bottom bottom_ = Bottom::Untouched;
    std::string bottomText_;  // the message of a find that found nothing, or the note
    // The changes undo takes back, the last one last, and those it took back
    // that redo makes again; the journal keeps them from one entry to the next.
    std::vector<Undoable> undoable_;
    std::vector<Undoable> redoable_;
    int topLine_ = 1;
    bool backFromInformation_ = false;
    Screen lastGrid_;
    // The name line: its help rows and row 24 as they were when it began,
    // and the fields as last seen.
    std::optional<Picture> nameHelp_;
    bool nameLineBegins_ = false;
    Picture rowWhileNaming_;
    EditedField name_;
    EditedField department_;
    // The fields as Tab opened them, which Ctrl+Z gives back.
    std::string openedName_;
    std::string openedDepartment_;
    bool givenBack_ = false;
    std::optional<std::string> nameStore_;  // the record a name store should write, but for its texts
    bool stored_ = false;                   // the key wrote the page shown
    // The block Shift with an arrow stretches, from anchor_ to the cursor.
    bool blockOn_ = false;
    GridCursor anchor_;
    GridBlock block_;
    bool nameLineOnCopy_ = false;

    ShownColumns Shown() const { return ColumnScreenOf(layout_, cursor_.column); }

    // The grid as the editor shows the current page, with its block if one is shown.
    void PutPage(Picture& picture, const GridCursor* cursor) {
        block_ = BlockOfCorners(anchor_, cursor_);
        PutGrid(picture, layout_, Shown(), expected_.Record(current_), cursor, blockOn_ ? &block_ : nullptr);
    }

    // The cell whose block of columnWidth screen columns a click lands in,
    // on the grid rows under the titles; none elsewhere.
    std::optional<GridCursor> CellUnder(const MouseEvent& mouse) const {
        const ShownColumns shown = Shown();
        if (mouse.row < 2 || mouse.row > layout_.rowCount + 1) return std::nullopt;
        if (mouse.column < layout_.rowTitleWidth || mouse.column >= GridEndOf(layout_, shown)) return std::nullopt;
        return GridCursor{mouse.row - 1, shown.first + (mouse.column - layout_.rowTitleWidth) / layout_.columnWidth};
    }
    int NameRow() const { return layout_.rowCount + 2; }

    void Enter() {
        mode_ = Mode::Grid;
        current_ = 1;
        pages_ = expected_.PageCount();
        cursor_ = GridCursor{};
        blockOn_ = false;
        bottom_ = Bottom::Untouched;  // the screen was cleared
        ++tally_.entries;
        run_.atNextPoll = [this] {
            CheckCommon();
            CheckGrid();
        };
    }

    // ---- what each key does ------------------------------------------------

    // Every shown cell becomes a mark or a blank as the screen shows it; the
    // other column screens keep the file's bytes.
    std::string StoredFromScreen(bool toggleCursorCell) const {
        std::string record = expected_.Record(current_);
        const ShownColumns shown = Shown();
        for (int row = 1; row <= layout_.rowCount; ++row) {
            for (int column = shown.first; column <= shown.last; ++column) {
                char& cell = record[CellOffset(layout_, row, column)];
                bool marked = cell == '\x02';
                if (toggleCursorCell && row == cursor_.row && column == cursor_.column) marked = !marked;
                cell = marked ? '\x02' : ' ';
            }
        }
        return record;
    }

    // Enter on the block: every cell of it set when the cursor's cell shows
    // no mark, else cleared; the other cells as StoredFromScreen keeps them.
    std::string StoredWithBlock() const {
        std::string record = StoredFromScreen(false);
        const bool clear = record[CellOffset(layout_, cursor_.row, cursor_.column)] == '\x02';
        const GridBlock block = BlockOfCorners(anchor_, cursor_);
        for (int row = block.firstRow; row <= block.lastRow; ++row) {
            for (int column = block.firstColumn; column <= block.lastColumn; ++column) {
                record[CellOffset(layout_, row, column)] = clear ? ' ' : '\x02';
            }
        }
        return record;
    }

    void OpenNameLine(bool onCopy) {
        mode_ = Mode::NameLine;
        nameLineOnCopy_ = onCopy;
        nameLineBegins_ = true;
        const std::string record = expected_.Record(current_);
        const RecordView view{layout_, record};
        openedName_ = view.Name();
        openedDepartment_ = view.Department();
        std::replace(openedName_.begin(), openedName_.end(), '\0', ' ');
        std::replace(openedDepartment_.begin(), openedDepartment_.end(), '\0', ' ');
    }

    void Show(Bottom what, const std::string& text = "") {
        bottom_ = what;
        bottomText_ = text;
    }

    // A change of the file: made when it can be written, which takes a
    // failure shown away; else shown as failed, naming the file that failed
    // first: the journal for a page written in place (its entry goes first),
    // also a page put after the last or the last one cut off; the page file
    // for one replaced (its new copy is written first).
    bool Change(bool inPlace = false) {
        if (!shape_.fullDevice) {
            if (bottom_ == Bottom::Failure) Show(Bottom::Untouched);
            return true;
        }
        Show(Bottom::Failure, inPlace ? JournalFileName(layout_.parameterFileName) : StormPageFile);
        return false;
    }

    // A change made anew: the one undo takes back next, and the end of what
    // redo could make again.
    void Made(const Undoable& change) {
        undoable_.push_back(change);
        redoable_.clear();
    }

    // A record written over the current page, as a change when a byte differs.
    void PutCurrent(const std::string& record) {
        const std::string before = expected_.Record(current_);
        expected_.Put(current_, record);
        if (const std::optional<Undoable> change = RecordChange(layout_, current_, before, record)) Made(*change);
    }

    void DeleteCurrentPage() {
        ++tally_.deletes;
        // Nothing to take out of a file that does not hold the page.
        if ((current_ - 1) * expected_.recordLength >= static_cast<long long>(expected_.bytes.size())) return;
        if (!Change(current_ * expected_.recordLength >= static_cast<long long>(expected_.bytes.size()))) return;
        const std::string record = expected_.Record(current_);
        expected_.Delete(current_);
        Made({ChangeKind::Delete, current_, record, "", 0, false});
        Show(Bottom::Note, PageAndName(layout_, "Page ", current_, record) + " deleted: Ctrl+Z brings it back");
        pages_ = expected_.PageCount();
        current_ = std::min(current_, pages_);
    }

    // The change taken back (back) or made again, and its page shown: for a
    // mark its cell, on its column screen.
    void Apply(const Undoable& change, bool back) {
        if (change.kind == ChangeKind::Insert || change.kind == ChangeKind::Delete) {
            if ((change.kind == ChangeKind::Insert) == back) {
                expected_.Delete(change.page);
            } else {
                expected_.Restore(change.page, change.kind == ChangeKind::Insert ? change.after : change.before);
            }
        } else {
            expected_.Put(change.page, back ? change.before : change.after);
        }
        pages_ = expected_.PageCount();
        current_ = std::clamp(change.page, 1LL, pages_);
        if (change.kind == ChangeKind::Mark) {
            // The cursor goes to the cell, as a click puts it there.
            blockOn_ = false;
            const auto columns = static_cast<std::size_t>(layout_.columnCount);
            cursor_.row = static_cast<int>(change.cell / columns) + 1;
            cursor_.column = static_cast<int>(change.cell % columns) + 1;
        }
    }

    void UndoOrRedo(bool undo) {
        std::vector<Undoable>& from = undo ? undoable_ : redoable_;
        if (from.empty()) {
            Show(Bottom::Note, undo ? "Nothing to undo" : "Nothing to redo");
            return;
        }
        ++(undo ? tally_.undos : tally_.redos);
        const Undoable change = from.back();
        // A page taken out or put back where the file ends is so in place.
        const long long length = static_cast<long long>(expected_.bytes.size());
        const bool shifts = change.kind == ChangeKind::Insert || change.kind == ChangeKind::Delete;
        const bool takesOut = (change.kind == ChangeKind::Insert) == undo;
        const bool inPlace = !shifts || (takesOut ? change.page * expected_.recordLength >= length
                                                  : (change.page - 1) * expected_.recordLength == length);
        // A write that fails changes nothing, and the change stays to be tried again.
        if (!Change(inPlace)) return;
        from.pop_back();
        (undo ? redoable_ : undoable_).push_back(change);
        Apply(change, undo);
        Show(Bottom::Note, (undo ? "Undone: " : "Redone: ") + ChangeWords(layout_, change));
    }

    // The grid takes a note away at the next key it reads, also from under
    // the information window.
    void TakeNoteAway() {
        if (bottom_ != Bottom::Note) return;
        Show(Bottom::Untouched);
        for (int column = 1; column <= ScreenColumns; ++column) CellAt(lastGrid_, ScreenRows, column) = Untouched;
    }

    void ApplyGridKey(const std::string& key) {
        TakeNoteAway();
        // Shift with an arrow begins a block at the cursor, or stretches the
        // one shown; a plain arrow drops it, and so does a click on a cell.
        const bool shifted = key == KeyShiftUp || key == KeyShiftDown || key == KeyShiftLeft || key == KeyShiftRight;
        if (shifted && !blockOn_) {
            blockOn_ = true;
            anchor_ = cursor_;
        }
        if (key == KeyUp || key == KeyDown || key == KeyLeft || key == KeyRight) blockOn_ = false;
        if (key == KeyUp || key == KeyShiftUp) cursor_.row = std::max(cursor_.row - 1, 1);
        if (key == KeyDown || key == KeyShiftDown) cursor_.row = std::min(cursor_.row + 1, layout_.rowCount);
        if (key == KeyLeft || key == KeyShiftLeft) cursor_.column = std::max(cursor_.column - 1, 1);
        if (key == KeyRight || key == KeyShiftRight) cursor_.column = std::min(cursor_.column + 1, layout_.columnCount);
        MouseEvent mouse;
        const bool mouseKey = ReadMouseKey(key, mouse);
        const bool wheelDown = mouseKey && mouse.action == MouseAction::WheelDown;
        const bool wheelUp = mouseKey && mouse.action == MouseAction::WheelUp;
        std::optional<GridCursor> clicked;
        if (mouseKey && mouse.action == MouseAction::Press) clicked = CellUnder(mouse);
        if (clicked) {
            ++tally_.clicks;
            blockOn_ = false;
            cursor_ = *clicked;
        }
        if (key == KeyPageDown || wheelDown) current_ = std::min(current_ + 1, pages_);
        if (key == KeyPageUp || wheelUp) current_ = std::max(current_ - 1, 1LL);
        const std::string blank(static_cast<std::size_t>(expected_.recordLength), ' ');
        if (key == KeyInsert) {
            ++tally_.inserts;
            if (Change()) {
                expected_.Insert(current_, blank);
                Made({ChangeKind::Insert, current_, "", blank, 0, false});
                pages_ = expected_.PageCount();
            }
        }
        if (key == KeyEnter || clicked) {
            ++(blockOn_ ? tally_.blocks : tally_.marks);
            if (Change(true)) {
                PutCurrent(blockOn_ ? StoredWithBlock() : StoredFromScreen(true));
                stored_ = true;
            }
        }
        if (key == KeyTab) OpenNameLine(false);
        if (key == KeyDelete) {
            mode_ = Mode::Question;
            answer_.clear();
        }
        if (key == KeyF2) {
            ++tally_.appends;
            if (Change(true)) {
                expected_.Insert(pages_ + 1, blank);
                Made({ChangeKind::Insert, pages_ + 1, "", blank, 0, true});
                pages_ = expected_.PageCount();
                current_ = pages_;
            }
        }
        // A copy of the page's marks after the last page, its name line open.
        if (key == KeyF4) {
            ++tally_.copies;
            if (Change(true)) {
                std::string copy = blank;
                const std::string record = expected_.Record(current_);
                for (std::size_t cell = 0; cell < NameOffset(layout_); ++cell) {
                    if (record[cell] == '\x02') copy[cell] = '\x02';
                }
                expected_.Insert(pages_ + 1, copy);
                Made({ChangeKind::Insert, pages_ + 1, "", copy, 0, true});
                pages_ = expected_.PageCount();
                current_ = pages_;
                OpenNameLine(true);
            }
        }
        if (key == KeyCtrlZ || key == KeyCtrlY) UndoOrRedo(key == KeyCtrlZ);
        if (key == KeyF3 || key == KeyCtrlF) {
            mode_ = Mode::Find;
            findTyped_.clear();
            // The message of the find before goes, and row 25 shows what it covered.
            if (bottom_ == Bottom::NotFound) Show(Bottom::Untouched);
        }
        if (key == KeyF1 || key == "h" || key == "H") {
            mode_ = Mode::Information;
            topLine_ = 1;
            ++tally_.windows;
        }
        // Esc with a block only drops it.
        if (key == KeyEsc && blockOn_) {
            blockOn_ = false;
        } else if (key == KeyEsc) {
            mode_ = Mode::Left;
        }
    }

    void ApplyKey(const std::string& shownKey) {
        // Only the grid stretches a block: elsewhere Shift with an arrow
        // comes as the arrow.
        const std::string key = mode_ == Mode::Grid ? shownKey : Unshifted(shownKey);
        switch (mode_) {
        case Mode::Grid: ApplyGridKey(key); break;
        case Mode::NameLine:
            if (key == KeyCtrlZ) {
                ++tally_.givenBack;
                givenBack_ = true;
            }
            if (key == KeyEnter || key == KeyEsc) {
                ++tally_.names;
                if (Change(true)) {
                    nameStore_ = StoredFromScreen(false);
                    stored_ = true;
                }
                mode_ = Mode::Grid;
            }
            break;
        case Mode::Question:
            if (key == KeyEnter) {
                const std::optional<std::string> answer = AnswerOf(answer_);
                answer_.clear();
                if (!answer) break;
                mode_ = Mode::Grid;
                if (!answer->empty() && (answer->front() == 'y' || answer->front() == 'Y')) DeleteCurrentPage();
            } else {
                TypeIntoLine(answer_, key, LongestAnswer);
            }
            break;
        case Mode::Find:
            if (key == KeyEnter) {
                ++tally_.finds;
                const FindOutcome found = FindOf(expected_, layout_, current_, findTyped_, lastFind_);
                if (found.page != 0) current_ = found.page;
                if (!found.notFound.empty()) Show(Bottom::NotFound, found.notFound);
                mode_ = Mode::Grid;
            } else if (key == KeyEsc) {
                mode_ = Mode::Grid;
            } else {
                TypeIntoLine(findTyped_, key, LongestFindTyped);
            }
            break;
        case Mode::Information:
            if (key == KeyF1 || key == KeyEnter) {
                mode_ = Mode::Grid;
                backFromInformation_ = true;
            }
            if (key == KeyDown) ++topLine_;
            if (key == KeyUp) --topLine_;
            if (key == KeyPageDown) topLine_ += 10;
            if (key == KeyPageUp) topLine_ -= 10;
            topLine_ = std::clamp(topLine_, 1, LastTopLine);
            break;
        case Mode::Left: break;
        }
    }

    // ---- the checks ----------------------------------------------------------

    void Check(const std::string& key) {
        ApplyKey(key);
        CheckCommon();
        switch (mode_) {
        case Mode::Grid: CheckGrid(); break;
        case Mode::NameLine: CheckNameLine(); break;
        case Mode::Information: CheckInformation(); break;
        case Mode::Find: CheckFind(); break;
        case Mode::Question: break;
        case Mode::Left:
            if (IsOpen(pageFile_)) run_.Fail("Esc left the page file open");
            break;
        }
    }

    std::string DescribeFileDifference(const std::string& actual) const {
        const std::string& wanted = expected_.bytes;
        std::size_t at = 0;
        while (at < actual.size() && at < wanted.size() && actual[at] == wanted[at]) ++at;
        const long long record = static_cast<long long>(at) / expected_.recordLength + 1;
        const std::size_t within = at % static_cast<std::size_t>(expected_.recordLength);
        std::string where;
        if (within < NameOffset(layout_)) {
            where = "row " + std::to_string(within / layout_.columnCount + 1) + " column " +
                    std::to_string(within % layout_.columnCount + 1);
        } else {
            where = within < DepartmentOffset(layout_) ? "the name" : "the department";
        }
        auto byte = [at](const std::string& bytes) {
            return at < bytes.size() ? std::to_string(static_cast<unsigned char>(bytes[at])) : std::string("nothing");
        };
        return "the page file is " + std::to_string(actual.size()) + " bytes, " + std::to_string(wanted.size()) +
               " expected; at byte " + std::to_string(at) + " (page " + std::to_string(record) + ", " + where +
               ") it holds " + byte(actual) + " where " + byte(wanted) + " belongs";
    }

    void CheckCommon() {
        run_.Require(FindZeroCell(run_.console.screen));
        // On the full disk too: every write there fails and leaves it as it was.
        const std::string actual = FileBytes(StormPageFile);
        if (nameStore_) {
            // The texts come from the name line as it was edited.
            const std::string stored = ExpectedFile{actual, expected_.recordLength}.Record(current_);
            const RecordView view{layout_, stored};
            if (!name_.Matches(view.Name())) {
                run_.Fail("the name stored is not the one edited: [" + Printable(view.Name()) + "]");
            }
            if (!department_.Matches(view.Department())) {
                run_.Fail("the department stored is not the one edited: [" + Printable(view.Department()) + "]");
            }
            std::string record = *nameStore_;
            record.replace(NameOffset(layout_), NameWidth + DepartmentWidth, stored.substr(NameOffset(layout_)));
            PutCurrent(record);
            nameStore_.reset();
        }
        if (actual != expected_.bytes) run_.Fail(DescribeFileDifference(actual));
        const std::vector<std::string> left = TemporaryFilesLeft();
        if (!left.empty()) run_.Fail("a temporary file is left: " + left.front());
        Picture bottom;
        PutBottomRow(bottom);
        run_.Require(Compare(run_.console.screen, bottom));
    }

    void PutBottomRow(Picture& picture) const {
        switch (bottom_) {
        case Bottom::Untouched: PutUntouched(picture, ScreenRows, ScreenRows); break;
        case Bottom::Failure: picture.Put(ScreenRows, 1, FailureLine(bottomText_, ENOSPC), 0x0C); break;
        case Bottom::NotFound: picture.Put(ScreenRows, 1, bottomText_, 0x0C); break;
        case Bottom::Note: {
            // In light cyan, cut at the row's end.
            std::string line = bottomText_.substr(0, ScreenColumns);
            line.resize(ScreenColumns, ' ');
            picture.Put(ScreenRows, 1, line, 0x0B);
            break;
        }
        }
    }

    // After a store the file holds, for the columns shown, a mark where the
    // screen shows one and a blank elsewhere.
    void CheckStoredMarks() {
        const std::string record = ExpectedFile{FileBytes(StormPageFile), expected_.recordLength}.Record(current_);
        const RecordView view{layout_, record};
        const ShownColumns shown = Shown();
        for (int row = 1; row <= layout_.rowCount; ++row) {
            for (int column = shown.first; column <= shown.last; ++column) {
                const bool onScreen = ReadScreenChar(run_.console.screen, row + 1, MarkColumnOf(layout_, column)) == 2;
                if (view.CellAt(row, column) != (onScreen ? 2 : 32)) {
                    run_.Fail("after the store page " + std::to_string(current_) + " holds " +
                              std::to_string(view.CellAt(row, column)) + " at row " + std::to_string(row) + " column " +
                              std::to_string(column) + (onScreen ? ", which shows a mark" : ", shown blank"));
                }
            }
        }
    }

    void CheckGrid() {
        if (stored_) {
            CheckStoredMarks();
            stored_ = false;
        }
        const Screen& screen = run_.console.screen;
        Picture picture;
        PutPage(picture, &cursor_);
        PutUntouched(picture, layout_.rowCount + 4, 20);
        for (int row = 21; row <= 23; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                picture.At(row, column) = editorHelp_.At(row, column);
            }
        }
        picture.Put(NoticeRow, NoticeColumn, notice_, 0x07);
        PutBottomRow(picture);
        run_.Require(Compare(screen, picture));
        if (backFromInformation_) {
            // Every cell the window covered is back as it was.
            if (const std::string what = CompareRestored(screen, lastGrid_); !what.empty()) {
                run_.Fail("the information window did not leave the screen as it was: " + what);
            }
            backFromInformation_ = false;
        }
        lastGrid_ = screen;
    }

    // Row 24 starts with the page indicator, written after every poll of the
    // grid; so it is up to date once a poll has found no key.
    void CheckIndicator() {
        if (mode_ != Mode::Grid) return;
        if (const std::string what = CompareIndicator(run_.console.screen, current_, pages_, Shown().number);
            !what.empty()) {
            run_.Fail("the page indicator is wrong: " + what);
        }
    }

    EditedField FieldAt(int first, int width) const {
        EditedField field;
        for (int column = first; column < first + width; ++column) {
            const Cell& cell = CellAt(run_.console.screen, NameRow(), column);
            if (cell == NameCursorSymbol) field.hidden = column - first;
            field.text += static_cast<char>(cell.code);
        }
        return field;
    }

    void CheckNameLine() {
        const Screen& screen = run_.console.screen;
        const int nameRow = NameRow();
        Picture picture;
        PutPage(picture, nullptr);
        // Tab leaves the stars erased; F4 draws the grid of the copy anew.
        if (!nameLineOnCopy_) PutErasedStars(picture);
        // The fields are checked below; right of the department the cursor
        // symbol may stand, one past its end.
        picture.Clear(nameRow, 1, NameWidth);
        picture.Clear(nameRow, NameWidth + 3, NameWidth + 2 + DepartmentWidth);
        const int past = NameWidth + 3 + DepartmentWidth;
        if (CellAt(screen, nameRow, past) == NameCursorSymbol) picture.At(nameRow, past) = NameCursorSymbol;
        PutUntouched(picture, layout_.rowCount + 4, 20);
        if (nameLineBegins_) {
            if (!nameHelp_) {
                nameHelp_.emplace();
                nameHelp_->Copy(screen, 21, 23);
            }
            rowWhileNaming_ = Picture{};
            rowWhileNaming_.Copy(screen, 24, 24);
            nameLineBegins_ = false;
        }
        for (int row = 21; row <= 24; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                picture.At(row, column) = row == 24 ? rowWhileNaming_.At(row, column) : nameHelp_->At(row, column);
            }
        }
        PutBottomRow(picture);
        run_.Require(Compare(screen, picture));
        int symbols = 0;
        for (int column = 1; column <= past; ++column) {
            const Cell& cell = CellAt(screen, nameRow, column);
            const bool field = column <= NameWidth || column >= NameWidth + 3;
            if (cell == NameCursorSymbol) {
                ++symbols;
            } else if (field && column < past && (cell.attribute != 0x1F)) {
                run_.Fail("column " + std::to_string(column) + " of the name line is not in the field colours");
            }
        }
        if (symbols > 1) run_.Fail("the name line shows more than one cursor symbol");
        name_ = FieldAt(1, NameWidth);
        department_ = FieldAt(NameWidth + 3, DepartmentWidth);
        if (givenBack_) {
            givenBack_ = false;
            if (!name_.Shows(openedName_) || !department_.Shows(openedDepartment_)) {
                run_.Fail("Ctrl+Z did not give the name line back as Tab opened it: [" + Printable(name_.text) +
                          "] [" + Printable(department_.text) + "] where [" + Printable(openedName_) + "] [" +
                          Printable(openedDepartment_) + "] belong");
            }
        }
    }

    // While the grid waits for the name line, the question or the window,
    // its cursor's stars are blanked out, also where they stood on a guide
    // line; the grid is drawn whole again afterwards.
    void PutErasedStars(Picture& picture) const {
        const StarCells stars = StarsOf(layout_, Shown(), cursor_);
        for (int i = 0; i < 2; ++i) picture.At(stars.row[i], stars.column[i]) = ErasedStar;
    }

    // While the find's question waits the grid stays, its cursor's stars
    // blanked, and row 24 holds the question and what is typed, in white.
    void CheckFind() {
        Picture picture;
        PutPage(picture, nullptr);
        PutErasedStars(picture);
        PutUntouched(picture, layout_.rowCount + 4, 20);
        for (int row = 21; row <= 23; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                picture.At(row, column) = editorHelp_.At(row, column);
            }
        }
        std::string question = FindQuestionText + findTyped_;
        question.resize(ScreenColumns, ' ');
        picture.Put(24, 1, question, 0x0F);
        PutBottomRow(picture);
        if (const std::string what = Compare(run_.console.screen, picture); !what.empty()) {
            run_.Fail("the find's question: " + what);
        }
    }

    void CheckInformation() {
        // Under the window: the grid as it was, without the cursor's stars.
        Screen under = lastGrid_;
        const StarCells stars = StarsOf(layout_, Shown(), cursor_);
        for (int i = 0; i < 2; ++i) CellAt(under, stars.row[i], stars.column[i]) = ErasedStar;
        Picture picture = InformationOver(under, topLine_);
        picture.Clear(24, 1, ScreenColumns);
        if (const std::string what = Compare(run_.console.screen, picture); !what.empty()) {
            run_.Fail("the information window: " + what);
        }
    }
};

class EditorStorms : public testing::TestWithParam<Shape> {};

TEST_P(EditorStorms, KeepTheScreenAndThePageFileInStep) {
    Tally tally;
    for (std::uint32_t seed : StormSeeds({1, 2, 3})) {
        EditorStorm storm(GetParam(), seed, tally);
        storm.Run(StormKeyCount(500));
    }
    std::cout << "[ storm    ] editor " << GetParam().name << ": " << tally.typed << " keys typed, " << tally.read
              << " read; " << tally.marks << " marks, " << tally.names << " name edits, " << tally.inserts
              << " inserts, " << tally.appends << " pages added at the end, " << tally.deletes << " deletions, "
              << tally.finds << " finds, " << tally.windows << " information windows, " << tally.undos << " undos, "
              << tally.redos << " redos, " << tally.givenBack << " name lines given back, " << tally.blocks
              << " blocks set or cleared, " << tally.clicks << " clicks on a cell, " << tally.copies << " copies, "
              << tally.entries
              << " entries\n";
}

INSTANTIATE_TEST_SUITE_P(Shapes, EditorStorms, testing::ValuesIn(StormShapes()),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// Found by the storms: typing up to the department's end puts the name
// line's cursor one column past it, on a cell that was never part of the
// field; when the cursor moves on, that cell is put back in the field's
// white on blue instead of its own colours, and the blue cell stays right of
// the department until the screen is cleared.
TEST(EditorStormFindings, TheNameLineCursorPastTheDepartmentLeavesNoBlueCellBehind) {
    TempDirectory directory;
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    const DatabaseLayout layout = StormShapes().front().layout;
    SetColour(console.screen, 0, 0);
    ClearScreen(console.screen);
    Type(script, KeyTab);
    Type(script, KeyTab);  // to the department
    TypeText(script, std::string(DepartmentWidth, 'x'));
    Type(script, KeyLeft);
    Type(script, KeyEnter);
    Type(script, KeyEsc);
    PageFile pageFile;
    OpenPageFile(pageFile, StormPageFile, layout.rowCount, layout.columnCount);
    PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
    EditDatabase(console, layout, pageFile, page, 1000.0f);
    const int row = layout.rowCount + 2;
    const int pastTheDepartment = NameWidth + 3 + DepartmentWidth;
    EXPECT_EQ(ScreenRowText(console.screen, row).substr(NameWidth + 2, DepartmentWidth),
              std::string(DepartmentWidth, 'x'));
    EXPECT_TRUE(LooksAlike(CellAt(console.screen, row, pastTheDepartment), Untouched))
        << "column " << pastTheDepartment << " of the name line is in colour 0x" << std::hex
        << int{CellAt(console.screen, row, pastTheDepartment).attribute};
}

// Found by the storms: a page put back by an undo or a redo is put back
// before the page that stood before it when another page was put back there
// first, so that the pages come back out of order. So it is for two pages
// deleted, the second just before where the first stood, and undone; and for
// two pages added, undone and done again.
TEST(EditorStormFindings, PagesPutBackByUndoAndRedoStandWhereTheyStood) {
    const DatabaseLayout layout = StormShapes().front().layout;
    const auto length = static_cast<std::size_t>(RecordBytes(layout));
    std::string pages;
    for (char name : {'A', 'B', 'C'}) {
        std::string record(length, ' ');
        record[NameOffset(layout)] = name;
        pages += record;
    }
    auto namesIn = [&](const std::string& bytes) {
        std::string names;
        for (std::size_t at = NameOffset(layout); at < bytes.size(); at += length) names += bytes[at];
        return names;
    };
    auto deletePage = [](int page) { return KeyCtrlF + std::to_string(page) + "\r" + KeyDelete + "y\r"; };
    const std::string addNamed = KeyF2 + KeyTab;
    const struct {
        const char* what;
        std::string keys;
        const char* names;
    } cases[] = {
        {"pages 3 and 2 deleted, both undone", deletePage(3) + deletePage(2) + KeyCtrlZ + KeyCtrlZ, "ABC"},
        {"pages 2 and 1 deleted, both undone", deletePage(2) + deletePage(1) + KeyCtrlZ + KeyCtrlZ, "ABC"},
        {"page 2 deleted twice, both undone", deletePage(2) + deletePage(2) + KeyCtrlZ + KeyCtrlZ, "ABC"},
        {"pages 3 and 1 deleted, both undone", deletePage(3) + deletePage(1) + KeyCtrlZ + KeyCtrlZ, "ABC"},
        {"pages D and E added, all undone and redone",
         addNamed + "D\r" + addNamed + "E\r" + KeyCtrlZ + KeyCtrlZ + KeyCtrlZ + KeyCtrlZ + KeyCtrlY + KeyCtrlY +
             KeyCtrlY + KeyCtrlY,
         "ABCDE"},
    };
    for (const auto& given : cases) {
        TempDirectory directory;
        Script script;
        Platform platform = ScriptedPlatform(script);
        Console console{Screen{}, platform};
        SetColour(console.screen, 0, 0);
        ClearScreen(console.screen);
        WriteFile(StormPageFile, pages);
        // A zero byte and the letter after it are one key.
        for (std::size_t at = 0; at < given.keys.size();) {
            const std::size_t keyLength = given.keys[at] == '\0' ? 2 : 1;
            Type(script, given.keys.substr(at, keyLength));
            at += keyLength;
        }
        Type(script, KeyEsc);
        PageFile pageFile;
        OpenPageFile(pageFile, StormPageFile, layout.rowCount, layout.columnCount);
        ASSERT_TRUE(OpenJournal(pageFile.journal, layout.parameterFileName, true));
        PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
        EditDatabase(console, layout, pageFile, page, 1000.0f);
        EXPECT_EQ(namesIn(FileBytes(StormPageFile)), given.names) << given.what;
    }
}

}  // namespace
}  // namespace vrt::storm
