#pragma once
// Plans of layout changes made by hand, as the layout command makes them
// from its text and flags, and a small database of four rows by five columns
// to apply them to.

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "DataFixture.h"
#include "data/layout/LayoutPlan.h"
#include "storage/PageRecord.h"
#include "storage/ParameterFile.h"

namespace vrt {

// A plan starting from the layout of parameterFile as it is loaded now,
// each row and column in its place; the steps change it as the layout
// command's flags do. Rows and columns are numbered from 1.
struct TestPlan {
    LayoutPlan plan;

    explicit TestPlan(const std::string& parameterFile) {
        plan.layout.parameterFileName = parameterFile;
        EXPECT_EQ(LoadParameterFile(plan.layout), "");
        plan.rowFrom.resize(static_cast<std::size_t>(plan.layout.rowCount));
        std::iota(plan.rowFrom.begin(), plan.rowFrom.end(), 1);
        plan.columnFrom.resize(static_cast<std::size_t>(plan.layout.columnCount));
        std::iota(plan.columnFrom.begin(), plan.columnFrom.end(), 1);
    }

    TestPlan& RenameRow(int n, const std::string& title) { return Rename(Rows(), n, title); }
    TestPlan& RenameColumn(int n, const std::string& title) { return Rename(Columns(), n, title); }
    TestPlan& AddRow(int after, const std::string& title) { return Add(Rows(), after, title); }
    TestPlan& AddColumn(int after, const std::string& title) { return Add(Columns(), after, title); }
    TestPlan& RemoveRow(int n) { return Remove(Rows(), n); }
    TestPlan& RemoveColumn(int n) { return Remove(Columns(), n); }
    TestPlan& MoveRow(int n, int to) { return Move(Rows(), n, to); }
    TestPlan& MoveColumn(int n, int to) { return Move(Columns(), n, to); }
    TestPlan& Widths(int rowTitleWidth, int columnWidth) {
        plan.layout.rowTitleWidth = rowTitleWidth;
        plan.layout.columnWidth = columnWidth;
        return *this;
    }
    TestPlan& Force() {
        plan.force = true;
        return *this;
    }

private:
    struct Lines {
        std::vector<std::string>& titles;
        std::vector<int>& from;
        int& count;
    };
    Lines Rows() { return {plan.layout.rowTitles, plan.rowFrom, plan.layout.rowCount}; }
    Lines Columns() { return {plan.layout.columnTitles, plan.columnFrom, plan.layout.columnCount}; }
    static std::size_t At(int n) { return static_cast<std::size_t>(n - 1); }

    TestPlan& Rename(Lines lines, int n, const std::string& title) {
        lines.titles.at(At(n)) = title;
        return *this;
    }
    TestPlan& Add(Lines lines, int after, const std::string& title) {
        lines.titles.insert(lines.titles.begin() + after, title);
        lines.from.insert(lines.from.begin() + after, 0);
        ++lines.count;
        return *this;
    }
    TestPlan& Remove(Lines lines, int n) {
        lines.titles.erase(lines.titles.begin() + static_cast<std::ptrdiff_t>(At(n)));
        lines.from.erase(lines.from.begin() + static_cast<std::ptrdiff_t>(At(n)));
        --lines.count;
        return *this;
    }
    TestPlan& Move(Lines lines, int n, int to) {
        const std::string title = lines.titles.at(At(n));
        const int from = lines.from.at(At(n));
        Remove(lines, n);
        lines.titles.insert(lines.titles.begin() + static_cast<std::ptrdiff_t>(At(to)), title);
        lines.from.insert(lines.from.begin() + static_cast<std::ptrdiff_t>(At(to)), from);
        ++lines.count;
        return *this;
    }
};

// T.VRT: rows MORNING, NOON, EVENING, NIGHT; columns MON to FRI, of which
// THU is marked on no page.
inline DatabaseLayout ShiftsLayout() {
    return MakeLayout("T", {"MORNING", "NOON", "EVENING", "NIGHT"}, {"MON", "TUE", "WED", "THU", "FRI"}, 10, 4);
}

inline std::size_t CellsOf(const DatabaseLayout& layout) {
    return static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount);
}

// Six pages: marks on the first two and the last, one all blank, one never
// written (every byte zero), one whose cells were never written but whose
// name was, and names and departments of bytes a trim would change.
inline std::string ShiftsPages() {
    const DatabaseLayout layout = ShiftsLayout();
    const std::size_t cells = CellsOf(layout);
    std::string pages = PageBytes(layout, {"x...x", ".x..x", "..x..", "x.x.."}, "ABERNATHY, CLAIRE", "WARD 1") +
                        PageBytes(layout, {".....", "x.x..", ".....", "....."}, "  BO", "OPS  ") +
                        PageBytes(layout, {".....", ".....", ".....", "....."}, "CY", "");
    pages += std::string(cells + NameWidth + DepartmentWidth, '\0');
    pages += std::string(cells, '\0') + FitField("DEE", NameWidth) + std::string(DepartmentWidth, '\0');
    std::string page6 = PageBytes(layout, {"....x", ".....", ".....", "x...."}, "", "");
    page6.replace(cells, 7, std::string("M\x81LLER\0", 7));
    pages += page6;
    return pages;
}

inline void WriteShifts() { WriteDatabase(ShiftsLayout(), ShiftsPages()); }

// The temporary files in the working folder.
inline std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".vrt-") && name.ends_with(".tmp")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vrt
