// Key storms through the table viewer: it must show every page as the file
// holds it, never write the page file, and write VRT.TXT on F5 as the file's
// pages say.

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

enum class Mode { View, Information, Left };

constexpr const char* ExportName = "VRT.TXT";
constexpr int LastTopLine = InformationLineCount - 9;
// Where " Saving... " stood on row 23: blanked in grey on grey afterwards.
constexpr int SavingColumn = 65;
constexpr int SavingLength = 11;
constexpr Cell SavingRemoved{' ', 0x77};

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

struct Tally {
    long long typed = 0;
    long long read = 0;
    long long exports = 0;
    long long windows = 0;
    long long sideways = 0;
    long long entries = 0;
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
        mix.push_back({0.5, KeyKind::Held, KeyUp});
        mix.push_back({0.5, KeyKind::Held, KeyRight});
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

    ShownColumns Shown() const { return ColumnScreenOf(layout_, columnCursor_); }

    void Enter() {
        mode_ = Mode::View;
        current_ = 1;
        pages_ = file_.PageCount();
        columnCursor_ = 1;
        ++tally_.entries;
        run_.atNextPoll = [this] {
            CheckCommon();
            CheckView();
        };
    }

    void ApplyKey(const std::string& key) {
        const int perScreen = ColumnsPerScreenOf(layout_);
        if (mode_ == Mode::Information) {
            if (key == KeyF1 || key == KeyEnter) {
                mode_ = Mode::View;
                backFromInformation_ = true;
            }
            if (key == KeyDown) ++topLine_;
            if (key == KeyUp) --topLine_;
            if (key == KeyPageDown) topLine_ += 10;
            if (key == KeyPageUp) topLine_ -= 10;
            topLine_ = std::clamp(topLine_, 1, LastTopLine);
            return;
        }
        if (key == KeyPageDown || key == KeyDown) current_ = std::min(current_ + 1, pages_);
        if (key == KeyPageUp || key == KeyUp) current_ = std::max(current_ - 1, 1LL);
        if (key == KeyLeft || key == KeyRight) {
            columnCursor_ =
                std::clamp(columnCursor_ + (key == KeyLeft ? -perScreen : perScreen), 1, layout_.columnCount);
            ++tally_.sideways;
        }
        if (key == KeyF1 || key == "h" || key == "H") {
            mode_ = Mode::Information;
            topLine_ = 1;
            ++tally_.windows;
        }
        if (key == KeyF5) {
            exportDue_ = true;
            ++tally_.exports;
        }
        if (key == KeyEsc) mode_ = Mode::Left;
    }

    void Check(const std::string& key) {
        ApplyKey(key);
        CheckCommon();
        if (mode_ == Mode::View) CheckView();
        if (mode_ == Mode::Information) CheckInformation();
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
        if (exported_) {
            for (int column = SavingColumn; column < SavingColumn + SavingLength; ++column) {
                picture.At(23, column) = SavingRemoved;
            }
        }
        picture.Put(NoticeRow, NoticeColumn, notice_, 0x07);
        PutUntouched(picture, ScreenRows, ScreenRows);
        run_.Require(Compare(screen, picture));
        if (backFromInformation_) {
            if (const std::string what = CompareRestored(screen, lastView_); !what.empty()) {
                run_.Fail("the information window did not leave the screen as it was: " + what);
            }
            backFromInformation_ = false;
        }
        lastView_ = screen;
    }

    void CheckIndicator() {
        if (mode_ != Mode::View) return;
        if (const std::string what = CompareIndicator(run_.console.screen, current_, pages_, Shown().number);
            !what.empty()) {
            run_.Fail("the page indicator is wrong: " + what);
        }
    }

    void CheckInformation() {
        Picture picture = InformationOver(lastView_, topLine_);
        picture.Clear(24, 1, ScreenColumns);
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
              << " information windows, " << tally.entries << " entries\n";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ViewerStorms, testing::ValuesIn(ReadableShapes()),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrt::storm
