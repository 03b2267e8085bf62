// Key storms through the table viewer: it must show every page as the file
// holds it, never write the page file, and write VRT.TXT on F5 as the file's
// pages say; on F6 it must show the totals of the file's pages, and on Enter
// there the pages that mark the cell under the cursor; on F3 and Ctrl+F it
// must find the page of a number or of a text.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>

#include "Shapes.h"
#include "Storm.h"
#include "console/Keys.h"
#include "grid/Notice.h"
#include "info/InformationText.h"
#include "storage/PageFile.h"
#include "storage/PageRecord.h"
#include "viewer/TableViewer.h"

namespace vrt::storm {
namespace {

enum class Mode { View, Information, Left, Totals, Who, Find };

constexpr const char* ExportName = "VRT.TXT";
constexpr int LastTopLine = InformationLineCount - 9;

std::string Trimmed(std::string text) {
    std::replace(text.begin(), text.end(), '\0', ' ');
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// VRT.TXT for the pages: per page the column titles, a line per grid row
// with an X at (width - 1) / 2 into each marked cell (dots fill even rows,
// blanks odd ones), "NAME - DEPARTMENT", an empty line; CR LF after each.
std::string ExportOf(const DatabaseLayout& layout, const ExpectedFile& file, long long pages) {
    const std::size_t width = static_cast<std::size_t>(layout.columnWidth);
    std::string heading(static_cast<std::size_t>(layout.rowTitleWidth), ' ');
    for (const std::string& title : layout.columnTitles) {
        const std::string shown = title.substr(0, width);
        const std::size_t spare = width - shown.size();
        heading += std::string(spare / 2, ' ') + shown + std::string(spare - spare / 2, ' ');
    }
    std::string text;
    for (long long n = 1; n <= pages; ++n) {
        const std::string record = file.Record(n);
        const RecordView view{layout, record};
        text += heading + "\r\n";
        for (int row = 1; row <= layout.rowCount; ++row) {
            std::string title = layout.rowTitles[static_cast<std::size_t>(row - 1)];
            title.resize(static_cast<std::size_t>(layout.rowTitleWidth), ' ');
            text += title;
            const char fill = row % 2 == 0 ? '.' : ' ';
            for (int column = 1; column <= layout.columnCount; ++column) {
                std::string cell(width, fill);
                if (view.CellAt(row, column) == 2) cell[(width - 1) / 2] = 'X';
                text += cell;
            }
            text += "\r\n";
        }
        text += Trimmed(view.Name()) + " - " + Trimmed(view.Department()) + "\r\n\r\n";
    }
    return text;
}

// ---- the totals, worked out from the pages -------------------------------

// How many of the first pages mark each cell, row by row.
std::vector<long long> CountsOf(const DatabaseLayout& layout, const ExpectedFile& file, long long pages) {
    std::vector<long long> counts(CellOffset(layout, layout.rowCount, layout.columnCount) + 1, 0);
    for (long long n = 1; n <= pages; ++n) {
        const std::string record = file.Record(n);
        for (std::size_t cell = 0; cell < counts.size(); ++cell) counts[cell] += record[cell] == 2;
    }
    return counts;
}

// A count in a field of width: its digits when they fit, else nines and a
// plus; by quarters of the largest, its shade and colour.
std::string CountShown(long long count, int width) {
    const std::string digits = std::to_string(count);
    if (static_cast<int>(digits.size()) <= width) return digits;
    return std::string(static_cast<std::size_t>(width - 1), '9') + "+";
}
int Quarter(long long count, long long largest) {
    return count == 0 ? 0 : static_cast<int>((4 * count + largest - 1) / largest);
}
constexpr std::uint8_t QuarterAttributes[5] = {0, 0x09, 0x0B, 0x0E, 0x0C};
constexpr std::uint8_t Shades[5] = {0, 176, 177, 178, 219};

// The grid rows, the name line and its labels as the totals show them, with
// the cursor's stars: in the gaps left of the count and right of it (the
// next block's first column), or where the editor puts them when the blocks
// are one column wide.
void PutTotals(Picture& picture, const DatabaseLayout& layout, const ShownColumns& shown,
               const std::vector<long long>& counts, const GridCursor& cursor) {
    PutGrid(picture, layout, shown, std::string(static_cast<std::size_t>(RecordBytes(layout)), ' '), nullptr);
    const long long largest = *std::max_element(counts.begin(), counts.end());
    const int width = layout.columnWidth;
    for (int row = 1; row <= layout.rowCount; ++row) {
        for (int column = shown.first; column <= shown.last; ++column) {
            const long long count = counts[CellOffset(layout, row, column)];
            const int quarter = Quarter(count, largest);
            const int start = BlockStartOf(layout, column);
            if (width == 1) {
                if (quarter > 0) picture.At(row + 1, start) = Cell{Shades[quarter], QuarterAttributes[quarter]};
                if (quarter == 0 && row % 2 == 0 && start <= GridEndOf(layout, shown) - 2) {
                    picture.At(row + 1, start) = Cell{'.', 0x07};
                }
                continue;
            }
            // The guide line runs on under the cells: no mark breaks it.
            const int mark = MarkColumnOf(layout, column);
            if (row % 2 == 0 && mark <= GridEndOf(layout, shown) - 2) picture.At(row + 1, mark) = Cell{'.', 0x07};
            if (quarter == 0) continue;
            // The whole block in the count's colour, the line's dots before the count.
            const std::string text = CountShown(count, width - 1);
            const char fill = row % 2 == 0 ? '.' : ' ';
            picture.Put(row + 1, start, std::string(static_cast<std::size_t>(width) - text.size(), fill) + text,
                        QuarterAttributes[quarter]);
        }
    }
    const int nameRow = layout.rowCount + 2;
    picture.Put(nameRow, 1, "TOTALS" + std::string(NameWidth - 6, ' '), 0x1F);
    picture.Put(nameRow, NameWidth + 3, std::string(DepartmentWidth, ' '), 0x1F);
    const int row = cursor.row + 1;
    const int start = BlockStartOf(layout, cursor.column);
    const StarCells stars = width == 1 ? StarsOf(layout, shown, cursor) : StarCells{{row, row}, {start, start + width}};
    for (int i = 0; i < 2; ++i) picture.At(stars.row[i], stars.column[i]) = Cell{'*', 0x0A};
}

// ---- the window of the pages that mark a cell ---------------------------

constexpr int BodyLeft = 10;
constexpr int BodyWidth = 55;

std::string Fitted(std::string text, std::size_t width) {
    text.resize(width, ' ');
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// " 3 pages mark ROW / COLUMN": the titles without the blanks around them,
// or the word and the number for one that is all blanks.
std::string HeadingOf(const DatabaseLayout& layout, std::size_t count, const GridCursor& cell) {
    auto named = [](const std::string& title, const std::string& word, int number) {
        const std::string text = Trimmed(title);
        return text.empty() ? word + " " + std::to_string(number) : text;
    };
    return Fitted(" " + std::to_string(count) + (count == 1 ? " page marks " : " pages mark ") +
                     named(layout.rowTitles[static_cast<std::size_t>(cell.row - 1)], "row", cell.row) + " / " +
                     named(layout.columnTitles[static_cast<std::size_t>(cell.column - 1)], "column", cell.column),
                 BodyWidth);
}

// The window over the totals: the heading and nine lines from top, the
// chosen one in white on blue, the keys in yellow, the shadow.
Picture WhoOver(const Screen& under, const std::string& heading, const std::vector<std::string>& lines, int top,
                int chosen) {
    Picture picture;
    picture.Copy(under, 1, ScreenRows);
    picture.Put(3, BodyLeft, heading, 0x70);
    for (int n = 0; n < 9; ++n) {
        const int index = top + n;
        const bool listed = index < static_cast<int>(lines.size());
        picture.Put(4 + n, BodyLeft, listed ? lines[static_cast<std::size_t>(index)] : std::string(BodyWidth, ' '),
                    index == chosen ? 0x1F : 0x70);
    }
    picture.Put(13, BodyLeft, " [\x18] [\x19] [Page Up] [Page Dn] [Enter] Show; [Esc] Back  ", 0x7E);
    auto shadow = [&](int row, int column) { picture.At(row, column) = Cell{CellAt(under, row, column).code, 0x07}; };
    for (int row = 4; row <= 14; ++row) {
        shadow(row, BodyLeft + BodyWidth);
        shadow(row, BodyLeft + BodyWidth + 1);
    }
    for (int column = BodyLeft + 2; column < BodyLeft + BodyWidth; ++column) shadow(14, column);
    return picture;
}

struct Tally {
    long long typed = 0;
    long long read = 0;
    long long exports = 0;
    long long windows = 0;
    long long sideways = 0;
    long long entries = 0;
    long long totals = 0;
    long long lists = 0;
    long long listed = 0;  // pages shown from a list
    long long finds = 0;
    long long clicks = 0;      // on a cell of the totals or a line of a list
    long long remembered = 0;  // totals opened where they were left for a page of a list
};

class ViewerStorm {
public:
    ViewerStorm(const Shape& shape, std::uint32_t seed, Tally& tally)
        : shape_(shape), layout_(shape.layout), run_(shape.name, seed), tally_(tally) {
        file_.recordLength = RecordBytes(layout_);
        Script script;
        Platform platform = ScriptedPlatform(script);
        Console scratch{Screen{}, platform};
        notice_ = ShowNotice(scratch);
        run_.afterKey = [this](const std::string& key) { Check(key); };
        run_.afterIdlePoll = [this] { CheckIndicator(); };
    }

    void Run(int keyCount) {
        std::mt19937 random(run_.seed);
        file_.bytes = RandomPages(random, shape_);
        WriteFile(StormPageFile, file_.bytes);
        stamp_ = StampOf(StormPageFile);
        KeyMix mix = CommonKeys();
        mix.push_back({2, KeyKind::Fixed, KeyF5});
        mix.push_back({3, KeyKind::Fixed, KeyF6});
        AddFindKeys(mix, "3");
        mix.push_back({0.5, KeyKind::Held, KeyUp});
        mix.push_back({0.5, KeyKind::Held, KeyRight});
        mix.push_back({4, KeyKind::Mouse, ""});
        mix.push_back({1, KeyKind::Fixed, KeyShiftDown});
        mix.push_back({1, KeyKind::Fixed, KeyShiftRight});
        // A page from a list, then the totals and the list again.
        mix.push_back({1, KeyKind::Phrase, KeyF6 + KeyEnter + KeyDown + KeyEnter + KeyF6 + KeyEnter});
        TypeStorm(run_.script, random, mix, keyCount);
        tally_.typed += static_cast<long long>(run_.script.keys.size());
        try {
            while (!run_.script.keys.empty()) {
                SetColour(run_.console.screen, 0, 0);
                ClearScreen(run_.console.screen);
                OpenPageFile(pageFile_, StormPageFile, layout_.rowCount, layout_.columnCount);
                page_ = ZeroPage(layout_.rowCount, layout_.columnCount);
                Enter();
                ViewDatabase(run_.console, layout_, pageFile_, page_);
                run_.Settle();
                if (mode_ != Mode::Left) run_.Fail("the viewer returned, but not on Esc");
                if (EncodeRecord(page_) != file_.Record(current_)) run_.Fail("the page kept is not the one shown last");
                ClosePageFile(pageFile_);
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
    std::string notice_;
    ExpectedFile file_;
    FileStamp stamp_;

    Mode mode_ = Mode::View;
    long long current_ = 1;
    long long pages_ = 1;
    int columnCursor_ = 1;
    int topLine_ = 1;
    bool exported_ = false;
    bool exportDue_ = false;
    bool backFromInformation_ = false;
    std::optional<Picture> help_;
    Screen lastView_;

    // The find: what is typed at its question, what Enter on an empty line
    // looks for (the console keeps it from one entry to the next), and row
    // 25's message that a find found nothing, if it shows one.
    std::string findTyped_;
    std::string lastFind_;
    std::string notFound_;

    // The totals, their cursor, and the window of the pages of its cell.
    std::vector<long long> counts_;
    GridCursor cell_;
    std::vector<long long> listed_;
    std::vector<std::string> lines_;
    std::string heading_;
    int listTop_ = 0;
    int chosen_ = 0;
    Mode informationFrom_ = Mode::View;
    bool backFromTotals_ = false;  // to the view, which must be as it was before F6
    bool backToTotals_ = false;    // from a window over them, which must leave them as they were
    std::optional<Picture> totalsHelp_;
    Screen lastTotals_;
    // Where the totals were left for a page of a list, which F6 and Enter
    // open again; and the cell the totals opened on.
    bool remembered_ = false;
    GridCursor rememberedCell_;
    long long rememberedPage_ = 0;
    GridCursor totalsStart_;
    // Row 25's note of an export, until the viewer's next key.
    std::string note_;

    ShownColumns Shown() const { return ColumnScreenOf(layout_, columnCursor_); }

    void Enter() {
        mode_ = Mode::View;
        current_ = 1;
        pages_ = file_.PageCount();
        columnCursor_ = 1;
        notFound_.clear();  // the screen was cleared
        note_.clear();
        remembered_ = false;  // each run of the viewer starts afresh
        ++tally_.entries;
        run_.atNextPoll = [this] {
            CheckCommon();
            CheckView();
        };
    }

    void ApplyKey(const std::string& typed) {
        const int perScreen = ColumnsPerScreenOf(layout_);
        // Shift with an arrow is the arrow here; the wheel is Page Up and
        // Page Down, but for the information window, which takes no mouse.
        std::string key = Unshifted(typed);
        MouseEvent mouse;
        const bool mouseKey = ReadMouseKey(key, mouse);
        if (mouseKey && mode_ != Mode::Information && mouse.action == MouseAction::WheelUp) key = KeyPageUp;
        if (mouseKey && mode_ != Mode::Information && mouse.action == MouseAction::WheelDown) key = KeyPageDown;
        if (mode_ == Mode::Information) {
            if (key == KeyF1 || key == KeyEnter) {
                mode_ = informationFrom_;
                (mode_ == Mode::View ? backFromInformation_ : backToTotals_) = true;
            }
            if (key == KeyDown) ++topLine_;
            if (key == KeyUp) --topLine_;
            if (key == KeyPageDown) topLine_ += 10;
            if (key == KeyPageUp) topLine_ -= 10;
            topLine_ = std::clamp(topLine_, 1, LastTopLine);
            return;
        }
        const bool pressed = mouseKey && mouse.action == MouseAction::Press;
        if (mode_ == Mode::Totals) return ApplyTotalsKey(key, pressed ? &mouse : nullptr);
        if (mode_ == Mode::Find) return ApplyFindKey(key);
        if (mode_ == Mode::Who) return ApplyListKey(key, pressed ? &mouse : nullptr);
        // Every key of the viewer's own takes the note away, also from
        // under the windows it opens.
        if (!note_.empty()) {
            note_.clear();
            for (int column = 1; column <= ScreenColumns; ++column) CellAt(lastView_, ScreenRows, column) = Untouched;
        }
        if (key == KeyPageDown || key == KeyDown) current_ = std::min(current_ + 1, pages_);
        if (key == KeyPageUp || key == KeyUp) current_ = std::max(current_ - 1, 1LL);
        if (key == KeyLeft || key == KeyRight) {
            columnCursor_ =
                std::clamp(columnCursor_ + (key == KeyLeft ? -perScreen : perScreen), 1, layout_.columnCount);
            ++tally_.sideways;
        }
        if (key == KeyF1 || key == "h" || key == "H") OpenInformation(Mode::View);
        if (key == KeyF6) {
            mode_ = Mode::Totals;
            counts_ = CountsOf(layout_, file_, pages_);
            cell_ = remembered_ ? rememberedCell_ : GridCursor{1, Shown().first};
            totalsStart_ = cell_;
            tally_.remembered += remembered_;
            ++tally_.totals;
        }
        if (key == KeyF5) {
            exportDue_ = true;
            ++tally_.exports;
            note_ = "VRT.TXT: " + std::to_string(pages_) + (pages_ == 1 ? " page" : " pages") + " written";
            notFound_.clear();  // the note takes its place, and what it covered comes back with it
        }
        if (key == KeyF3 || key == KeyCtrlF) {
            mode_ = Mode::Find;
            findTyped_.clear();
            notFound_.clear();  // the message of the find before goes
        }
        if (key == KeyEsc) mode_ = Mode::Left;
    }

    // The question takes typed characters up to the end of row 24; Enter
    // shows the page found, Esc only closes the question.
    void ApplyFindKey(const std::string& key) {
        if (key == KeyEnter) {
            ++tally_.finds;
            const FindOutcome found = FindOf(file_, layout_, current_, findTyped_, lastFind_);
            if (found.page != 0) current_ = found.page;
            notFound_ = found.notFound;
            mode_ = Mode::View;
        } else if (key == KeyEsc) {
            mode_ = Mode::View;
        } else {
            TypeIntoLine(findTyped_, key, LongestFindTyped);
        }
    }

    // Row 25: blank, but for the message of a find that found nothing.
    void PutBottomRow(Picture& picture) const {
        if (!note_.empty()) {
            std::string line = note_;
            line.resize(ScreenColumns, ' ');
            picture.Put(ScreenRows, 1, line, 0x0B);
        } else if (notFound_.empty()) {
            PutUntouched(picture, ScreenRows, ScreenRows);
        } else {
            picture.Put(ScreenRows, 1, notFound_, 0x0C);
        }
    }

    void OpenInformation(Mode from) {
        mode_ = Mode::Information;
        informationFrom_ = from;
        topLine_ = 1;
        ++tally_.windows;
    }

    // The arrows move the cursor a cell, within the grid; Enter opens the
    // list of the pages that mark its cell, or only sounds the tone when
    // none does.
    void ApplyTotalsKey(std::string key, const MouseEvent* click) {
        // A click on a cell is Enter there; the cells lie as the grid's do.
        const ShownColumns shown = ColumnScreenOf(layout_, cell_.column);
        const bool clicked = click != nullptr && click->row >= 2 && click->row <= layout_.rowCount + 1 &&
                             click->column >= layout_.rowTitleWidth && click->column < GridEndOf(layout_, shown);
        if (clicked) {
            ++tally_.clicks;
            cell_ = {click->row - 1, shown.first + (click->column - layout_.rowTitleWidth) / layout_.columnWidth};
            key = KeyEnter;
        }
        if (key == KeyUp) cell_.row = std::max(cell_.row - 1, 1);
        if (key == KeyDown) cell_.row = std::min(cell_.row + 1, layout_.rowCount);
        if (key == KeyLeft) cell_.column = std::max(cell_.column - 1, 1);
        if (key == KeyRight) cell_.column = std::min(cell_.column + 1, layout_.columnCount);
        if (key == KeyF1 || key == "h" || key == "H") OpenInformation(Mode::Totals);
        if (key == KeyF6 || key == KeyEsc) {
            mode_ = Mode::View;
            backFromTotals_ = true;
            remembered_ = false;
        }
        if (key != KeyEnter) return;
        listed_.clear();
        for (long long n = 1; n <= pages_; ++n) {
            if (RecordView{layout_, file_.Record(n)}.CellAt(cell_.row, cell_.column) == 2) listed_.push_back(n);
        }
        if (listed_.empty()) return;
        // The list opens over the totals with the cursor moved to the cell clicked.
        if (clicked) {
            Picture moved;
            PutTotals(moved, layout_, shown, counts_, cell_);
            for (int row = 1; row <= layout_.rowCount + 3; ++row) {
                for (int column = 1; column <= ScreenColumns; ++column) {
                    if (moved.At(row, column)) CellAt(lastTotals_, row, column) = *moved.At(row, column);
                }
            }
        }
        const std::size_t numberWidth = std::max<std::size_t>(5, std::to_string(listed_.back()).size());
        lines_.clear();
        for (long long n : listed_) {
            const std::string record = file_.Record(n);
            const RecordView view{layout_, record};
            const std::string number = std::to_string(n);
            lines_.push_back(Fitted(" " + std::string(numberWidth - number.size(), ' ') + number + "  " + view.Name() +
                                       "  " + view.Department(),
                                   BodyWidth));
        }
        heading_ = HeadingOf(layout_, listed_.size(), cell_);
        listTop_ = 0;
        chosen_ = 0;
        // On the cell it opened on, the list opens on the line of the page
        // chosen there before, or the first listed after it.
        if (remembered_ && cell_.row == totalsStart_.row && cell_.column == totalsStart_.column) {
            const int last = static_cast<int>(listed_.size()) - 1;
            chosen_ = std::min(static_cast<int>(std::lower_bound(listed_.begin(), listed_.end(), rememberedPage_) -
                                                listed_.begin()),
                               last);
            listTop_ = std::clamp(chosen_ - 8, 0, std::max(0, last - 8));
        }
        mode_ = Mode::Who;
        ++tally_.lists;
    }

    // Up and Down choose the next line, the Page keys move the lines and the
    // choice by nine; Enter shows the chosen page on the cell's column
    // screen, Esc goes back to the totals.
    void ApplyListKey(std::string key, const MouseEvent* click) {
        // A click on a line chooses it; on the chosen line it is Enter.
        if (click != nullptr && click->row >= 4 && click->row <= 12 && click->column >= BodyLeft &&
            click->column < BodyLeft + BodyWidth && listTop_ + click->row - 4 < static_cast<int>(listed_.size())) {
            ++tally_.clicks;
            const int line = listTop_ + click->row - 4;
            if (line != chosen_) {
                chosen_ = line;
                return;
            }
            key = KeyEnter;
        }
        if (key == KeyEnter) {
            remembered_ = true;
            rememberedCell_ = cell_;
            rememberedPage_ = listed_[static_cast<std::size_t>(chosen_)];
            current_ = listed_[static_cast<std::size_t>(chosen_)];
            columnCursor_ = cell_.column;
            mode_ = Mode::View;
            ++tally_.listed;
            return;
        }
        if (key == KeyEsc) {
            mode_ = Mode::Totals;
            backToTotals_ = true;
            return;
        }
        const int last = static_cast<int>(listed_.size()) - 1;
        if (key == KeyUp) --chosen_;
        if (key == KeyDown) ++chosen_;
        if (key == KeyPageUp || key == KeyPageDown) {
            const int step = key == KeyPageUp ? -9 : 9;
            listTop_ = std::clamp(listTop_ + step, 0, std::max(0, last - 8));
            chosen_ += step;
        }
        chosen_ = std::clamp(chosen_, 0, last);
        listTop_ = std::clamp(listTop_, chosen_ - 8, chosen_);
    }

    void Check(const std::string& key) {
        ApplyKey(key);
        CheckCommon();
        if (mode_ == Mode::View) CheckView();
        if (mode_ == Mode::Information) CheckInformation();
        if (mode_ == Mode::Totals) CheckTotals();
        if (mode_ == Mode::Who) CheckList();
        if (mode_ == Mode::Find) CheckFind();
    }

    void CheckCommon() {
        run_.Require(FindZeroCell(run_.console.screen));
        if (StampOf(StormPageFile) != stamp_) run_.Fail("the viewer wrote the page file (its length or time changed)");
        if (FileBytes(StormPageFile) != file_.bytes) run_.Fail("the page file's bytes changed");
        std::set<std::string> names;
        std::string listed;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            names.insert(entry.path().filename().string());
            listed += " " + entry.path().filename().string();
        }
        std::set<std::string> allowed{StormPageFile};
        if (exported_ || exportDue_) allowed.insert(ExportName);
        if (names != allowed) run_.Fail("the directory holds other files than the page file and VRT.TXT:" + listed);
        if (exportDue_) {
            exportDue_ = false;
            exported_ = true;
            if (FileBytes(ExportName) != ExportOf(layout_, file_, pages_)) {
                run_.Fail("VRT.TXT is not the text of the " + std::to_string(pages_) + " pages");
            }
        }
    }

    void CheckView() {
        const Screen& screen = run_.console.screen;
        if (!help_) {
            help_.emplace();
            help_->Copy(screen, 21, 23);
        }
        Picture picture;
        PutGrid(picture, layout_, Shown(), file_.Record(current_), nullptr);
        PutUntouched(picture, layout_.rowCount + 4, 20);
        for (int row = 21; row <= 23; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) picture.At(row, column) = help_->At(row, column);
        }
        picture.Put(NoticeRow, NoticeColumn, notice_, 0x07);
        PutBottomRow(picture);
        run_.Require(Compare(screen, picture));
        if (backFromInformation_) {
            if (const std::string what = CompareRestored(screen, lastView_); !what.empty()) {
                run_.Fail("the information window did not leave the screen as it was: " + what);
            }
            backFromInformation_ = false;
        }
        if (backFromTotals_) {
            if (const std::string what = CompareRestored(screen, lastView_); !what.empty()) {
                run_.Fail("the totals did not leave the screen as it was: " + what);
            }
            backFromTotals_ = false;
        }
        lastView_ = screen;
    }

    // The totals of the pages in the grid, with the cursor; their own help
    // lines (the same each time); "Totals of N pages" on row 24.
    void CheckTotals() {
        const Screen& screen = run_.console.screen;
        if (!totalsHelp_) {
            totalsHelp_.emplace();
            totalsHelp_->Copy(screen, 21, 23);
        }
        Picture picture;
        PutTotals(picture, layout_, ColumnScreenOf(layout_, cell_.column), counts_, cell_);
        PutUntouched(picture, layout_.rowCount + 4, 20);
        for (int row = 21; row <= 23; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                picture.At(row, column) = totalsHelp_->At(row, column);
            }
        }
        const std::string indicator = "Totals of " + std::to_string(pages_) + (pages_ == 1 ? " page" : " pages");
        picture.Put(24, 1, indicator, 0x1F);
        const std::string blanks(NoticeColumn - 1 - indicator.size(), ' ');
        picture.Put(24, static_cast<int>(indicator.size()) + 1, blanks, 0x07);
        picture.Put(NoticeRow, NoticeColumn, notice_, 0x07);
        PutBottomRow(picture);
        if (const std::string what = Compare(screen, picture); !what.empty()) run_.Fail("the totals: " + what);
        if (backToTotals_) {
            if (const std::string what = CompareRestored(screen, lastTotals_); !what.empty()) {
                run_.Fail("a window over the totals did not leave them as they were: " + what);
            }
            backToTotals_ = false;
        }
        lastTotals_ = screen;
    }

    void CheckList() {
        const Picture picture = WhoOver(lastTotals_, heading_, lines_, listTop_, chosen_);
        if (const std::string what = Compare(run_.console.screen, picture); !what.empty()) {
            run_.Fail("the list of the pages that mark a cell: " + what);
        }
    }

    // While the find's question waits the page stays, and row 24 holds the
    // question and what is typed, in white.
    void CheckFind() {
        Picture picture;
        PutGrid(picture, layout_, Shown(), file_.Record(current_), nullptr);
        PutUntouched(picture, layout_.rowCount + 4, 20);
        for (int row = 21; row <= 23; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) picture.At(row, column) = help_->At(row, column);
        }
        std::string question = FindQuestionText + findTyped_;
        question.resize(ScreenColumns, ' ');
        picture.Put(24, 1, question, 0x0F);
        PutBottomRow(picture);
        if (const std::string what = Compare(run_.console.screen, picture); !what.empty()) {
            run_.Fail("the find's question: " + what);
        }
    }

    void CheckIndicator() {
        if (mode_ != Mode::View) return;
        if (const std::string what = CompareIndicator(run_.console.screen, current_, pages_, Shown().number);
            !what.empty()) {
            run_.Fail("the page indicator is wrong: " + what);
        }
    }

    void CheckInformation() {
        Picture picture = InformationOver(informationFrom_ == Mode::Totals ? lastTotals_ : lastView_, topLine_);
        picture.Clear(24, 1, ScreenColumns);
        // The key that opened the window took the note away.
        PutBottomRow(picture);
        if (const std::string what = Compare(run_.console.screen, picture); !what.empty()) {
            run_.Fail("the information window: " + what);
        }
    }
};

std::vector<Shape> ReadableShapes() {
    std::vector<Shape> shapes;
    for (const Shape& shape : StormShapes()) {
        if (!shape.fullDevice) shapes.push_back(shape);
    }
    return shapes;
}

class ViewerStorms : public testing::TestWithParam<Shape> {};

TEST_P(ViewerStorms, ShowThePagesAndNeverWriteThePageFile) {
    Tally tally;
    for (std::uint32_t seed : StormSeeds({1, 2, 3})) {
        ViewerStorm storm(GetParam(), seed, tally);
        storm.Run(StormKeyCount(400));
    }
    std::cout << "[ storm    ] viewer " << GetParam().name << ": " << tally.typed << " keys typed, " << tally.read
              << " read; " << tally.exports << " exports, " << tally.sideways << " sideways, " << tally.windows
              << " information windows, " << tally.totals << " totals, " << tally.lists << " lists, " << tally.listed
              << " pages shown from them, " << tally.clicks << " clicks, " << tally.remembered
              << " totals opened where they were left, " << tally.finds << " finds, " << tally.entries << " entries\n";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ViewerStorms, testing::ValuesIn(ReadableShapes()),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrt::storm
