// Any bytes as a parameter file, loaded as the program loads one after
// start-up and after every setup, from each kind of layout a load can start
// from: a fresh one, one an earlier load accepted, and one holding counts and
// a name no file could give.

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "common/ScreenSize.h"
#include "storage/FileNames.h"
#include "storage/ParameterFile.h"

namespace vrt {
namespace {

constexpr const char* FileName = "FUZZ.VRT";

// The page file name the bytes give: their first line without its line end.
std::string FirstLine(std::string_view bytes) {
    std::string line(bytes.substr(0, bytes.find('\n')));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Whether the four numbers describe a grid the screens can show.
bool SizesShowable(const DatabaseLayout& layout) {
    return layout.rowCount >= 1 && layout.rowCount <= MaxRows && layout.columnCount >= 1 &&
           layout.columnCount <= MaxColumns && layout.rowTitleWidth >= 1 && layout.columnWidth >= 1 &&
           static_cast<long long>(layout.rowTitleWidth) + layout.columnWidth <= ScreenColumns;
}

bool SameLayout(const DatabaseLayout& a, const DatabaseLayout& b) {
    return a.parameterFileName == b.parameterFileName && a.pageFileName == b.pageFileName &&
           a.rowCount == b.rowCount && a.rowTitleWidth == b.rowTitleWidth && a.columnCount == b.columnCount &&
           a.columnWidth == b.columnWidth && a.rowTitles == b.rowTitles && a.columnTitles == b.columnTitles;
}

std::size_t ListSize(int count, int largest) { return static_cast<std::size_t>(std::clamp(count, 0, largest)); }

void CheckLoad(const DatabaseLayout& before, std::string_view bytes) {
    fuzz::WriteWholeFile(FileName, bytes);
    DatabaseLayout layout = before;
    const std::string reason = LoadParameterFile(layout);

    FUZZ_CHECK(layout.parameterFileName == before.parameterFileName);
    // The title lists follow the counts, however wild, and never grow past the limits.
    FUZZ_CHECK(layout.rowTitles.size() == ListSize(layout.rowCount, MaxRows));
    FUZZ_CHECK(layout.columnTitles.size() == ListSize(layout.columnCount, MaxColumns));

    // Nothing of an earlier load is kept: an empty file names no page file.
    const std::string named = FirstLine(bytes);
    if (!reason.empty()) {
        // A refusal leaves nothing to be used as a path, has a cause, and fits
        // the refusal screen's line.
        FUZZ_CHECK(layout.pageFileName.empty());
        FUZZ_CHECK(!named.empty());
        FUZZ_CHECK(("Cannot use ABCDEFGH.VRT: " + reason).size() <= static_cast<std::size_t>(ScreenColumns));
        return;
    }
    FUZZ_CHECK(layout.pageFileName == named);
    // Without a page file name the no-data screen is shown instead.
    if (named.empty()) return;
    FUZZ_CHECK(SizesShowable(layout));
    FUZZ_CHECK(IsPlainFileName(layout.pageFileName));
    // The page file is written on every change: it is none of the others.
    FUZZ_CHECK(std::none_of(named.begin(), named.end(), [](char c) { return (c > 0 && c < 32) || c == 127; }));
    FUZZ_CHECK(UpperCase(named) != FileName && UpperCase(named) != UpperCase(PointerFileName));

    // A layout that is used is also what the setup screen writes back: the
    // file it writes must load as the same layout.
    fuzz::WriteWholeFile(FileName, EncodeParameterFile(layout));
    DatabaseLayout reloaded;
    reloaded.parameterFileName = FileName;
    FUZZ_CHECK(LoadParameterFile(reloaded).empty());
    FUZZ_CHECK(SameLayout(reloaded, layout));
}

}  // namespace
}  // namespace vrt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vrt;
    fuzz::EnterPrivateDirectory();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    DatabaseLayout fresh;
    fresh.parameterFileName = FileName;
    CheckLoad(fresh, bytes);

    DatabaseLayout accepted{FileName, "OLD.@#@", 2, 13, 3, 8, {"A", "B"}, {"x", "y", "z"}, {}};
    CheckLoad(accepted, bytes);

    DatabaseLayout wild{FileName, "../wild", INT_MAX, INT_MIN, INT_MIN, INT_MAX,
                        std::vector<std::string>(40, "r"), std::vector<std::string>(3, "c"), {}};
    CheckLoad(wild, bytes);
    return 0;
}
