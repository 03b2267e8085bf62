#include "storage/ParameterFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iterator>
#include <vector>

#include "common/FileErrors.h"
#include "common/Numbers.h"
#include "common/ScreenSize.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/RegularFiles.h"

namespace vrt {

namespace {

// No parameter file the setup screen writes comes near this; a larger one is
// read only this far.
constexpr long long LargestRead = 16 << 20;

// The file's lines without their line ends (CR LF, or LF alone); a last line
// without an end counts as a line.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

LoadedFile IdentityOf(const struct stat& status) {
    return {true, static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
            static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

bool SameFile(const LoadedFile& a, const LoadedFile& b) {
    return a.read == b.read && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.changedNs == b.changedNs;
}

// The whole file, read without following a link or waiting on a pipe; false
// with error set when it cannot be read. identity is that of the file read.
bool ReadWholeFile(const std::string& name, std::string& bytes, int& error, LoadedFile& identity) {
    const int fd = OpenRegularFile(name, O_RDONLY, error);
    if (fd < 0) return false;
    if (struct stat status {}; fstat(fd, &status) == 0) identity = IdentityOf(status);
    bytes.clear();
    std::string part(1 << 16, '\0');
    for (long long offset = 0; offset < LargestRead;) {
        std::size_t got = 0;
        if (FileResult read = ReadAllAt(fd, part, offset, got); !read) {
            error = read.error;
            break;
        }
        bytes.append(part, 0, got);
        if (got < part.size()) break;
        offset += static_cast<long long>(got);
    }
    close(fd);
    return error == 0;
}

// An integer with blanks around it; false when text is not one.
bool ReadInteger(const std::string& text, int& value) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    std::size_t last = text.find_last_not_of(" \t") + 1;
    if (text[first] == '+' && ++first < last && text[first] == '-') return false;
    int number = 0;
    auto [end, error] = std::from_chars(text.data() + first, text.data() + last, number);
    if (error != std::errc() || end != text.data() + last) return false;
    value = number;
    return true;
}

// A count from the file as a list size, so that a garbage count cannot ask
// for a huge list.
std::size_t ListSize(int count, int largest) { return static_cast<std::size_t>(std::clamp(count, 0, largest)); }

bool HasControlBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c > 0 && c < 32) || c == 127; });
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && UpperCase(text.substr(text.size() - end.size())) == end;
}

// What keeps the page file name from being used, or "". The page file is
// written on every change, so it must be none of the database's other files.
std::string PageFileNameProblem(const DatabaseLayout& layout) {
    const std::string name = UpperCase(layout.pageFileName);
    if (!IsPlainFileName(layout.pageFileName)) return "its page file name is not a plain file name";
    if (HasControlBytes(layout.pageFileName)) return "its page file name holds control characters";
    if (name == UpperCase(layout.parameterFileName)) return "it names itself as its page file";
    if (name == UpperCase(PointerFileName)) return "its page file name is that of the pointer file";
    if (EndsWith(name, ".VRT")) return "its page file name ends in .VRT, as parameter files do";
    if (name == UpperCase(ExportFileName)) return "its page file name is that of the text export";
    return "";
}

// What keeps the layout from being shown, or "" when nothing does. Each
// reason follows "Cannot use NAME.VRT: " on one screen line.
std::string LayoutProblem(const DatabaseLayout& layout) {
    if (layout.rowCount < 1 || layout.rowCount > MaxRows) {
        return "it has " + std::to_string(layout.rowCount) + " rows; a database has 1 to " + std::to_string(MaxRows);
    }
    if (layout.columnCount < 1 || layout.columnCount > MaxColumns) {
        return "it has " + std::to_string(layout.columnCount) + " columns; a database has 1 to " +
               std::to_string(MaxColumns);
    }
    if (layout.rowTitleWidth < 1) return "its row title width is " + std::to_string(layout.rowTitleWidth) + "; the least is 1";
    if (layout.columnWidth < 1) return "its column width is " + std::to_string(layout.columnWidth) + "; the least is 1";
    // Otherwise not even one column fits beside the row titles.
    if (static_cast<long long>(layout.rowTitleWidth) + layout.columnWidth > ScreenColumns) {
        return "its row titles and columns are wider than the screen";
    }
    return PageFileNameProblem(layout);
}

constexpr const char* NumberNames[] = {"row count", "row title width", "column count", "column width"};

// Takes the numbers and titles from the lines; what is missing or not a
// number is the problem, since sizes left from another database would read
// its pages at the wrong places.
std::string ReadLayout(const std::vector<std::string>& lines, DatabaseLayout& layout) {
    int* numbers[] = {&layout.rowCount, &layout.rowTitleWidth, &layout.columnCount, &layout.columnWidth};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const std::string where = std::string(NumberNames[i]) + " (line " + std::to_string(i + 2) + ")";
        if (i + 1 >= lines.size()) return "its " + where + " is missing";
        if (!ReadInteger(lines[i + 1], *numbers[i])) return "its " + where + " is not a number";
    }
    layout.rowTitles.assign(ListSize(layout.rowCount, MaxRows), "");
    layout.columnTitles.assign(ListSize(layout.columnCount, MaxColumns), "");
    if (std::string problem = LayoutProblem(layout); !problem.empty()) return problem;
    std::size_t line = 5;
    for (auto* titles : {&layout.rowTitles, &layout.columnTitles}) {
        const char* what = titles == &layout.rowTitles ? "row" : "column";
        for (std::size_t i = 0; i < titles->size(); ++i, ++line) {
            if (line >= lines.size()) {
                return "its " + std::string(what) + " title " + std::to_string(i + 1) + " (line " +
                       std::to_string(line + 1) + ") is missing";
            }
            (*titles)[i] = lines[line];
        }
    }
    return "";
}

// The layout from the file: "" when it can be used or names no page file
// (an empty file, an empty first line, no file), else what is wrong. A file
// that is there but cannot be read, or is a link or a special file, is
// refused.
std::string ReadParameterFile(DatabaseLayout& layout) {
    std::string bytes;
    int error = 0;
    layout.pageFileName.clear();
    layout.loadedFrom = {};
    if (!IsPlainFileName(layout.parameterFileName) ||
        !ReadWholeFile(ResolveFileName(layout.parameterFileName), bytes, error, layout.loadedFrom)) {
        if (error == ELOOP || error == NotRegularFile) return "it is " + FileErrorText(error);
        if (error == 0 || error == ENOENT) return "";
        return "it cannot be read: " + FileErrorText(error);
    }
    return LayoutFromBytes(bytes, layout);
}

void AppendTitles(std::string& bytes, const std::vector<std::string>& titles, int count) {
    for (int i = 0; i < count; ++i) {
        std::size_t at = static_cast<std::size_t>(i);
        bytes += (at < titles.size() ? titles[at] : std::string()) + "\r\n";
    }
}

}  // namespace

std::string LayoutFromBytes(const std::string& bytes, DatabaseLayout& layout) {
    layout.pageFileName.clear();
    const std::vector<std::string> lines = SplitLines(bytes);
    if (lines.empty() || lines[0].empty()) return "";
    layout.pageFileName = lines[0];
    return ReadLayout(lines, layout);
}

std::string LoadParameterFile(DatabaseLayout& layout) {
    std::string problem = ReadParameterFile(layout);
    // A layout that is not used keeps nothing of an earlier load: no page
    // file name, and title lists of the counts read, empty.
    if (!problem.empty() || layout.pageFileName.empty()) {
        layout.pageFileName.clear();
        layout.rowTitles.assign(ListSize(layout.rowCount, MaxRows), "");
        layout.columnTitles.assign(ListSize(layout.columnCount, MaxColumns), "");
    }
    return problem;
}

bool ReadParameterBytes(const std::string& name, std::string& bytes) {
    int error = 0;
    LoadedFile identity;
    return ReadWholeFile(name, bytes, error, identity);
}

bool LayoutStillCurrent(const DatabaseLayout& layout, std::string* problem) {
    LoadedFile named;
    struct stat status {};
    if (IsPlainFileName(layout.parameterFileName) &&
        lstat(ResolveFileName(layout.parameterFileName).c_str(), &status) == 0) {
        named = IdentityOf(status);
    }
    if (SameFile(named, layout.loadedFrom)) return true;
    // Another file, or this one written since: what it gives now decides.
    DatabaseLayout now;
    now.parameterFileName = layout.parameterFileName;
    const std::string found = LoadParameterFile(now);
    if (problem != nullptr) *problem = found;
    return found.empty() && EncodeParameterFile(now) == EncodeParameterFile(layout);
}

std::string EncodeParameterFile(const DatabaseLayout& layout) {
    std::string bytes = layout.pageFileName + "\r\n";
    for (int number : {layout.rowCount, layout.rowTitleWidth, layout.columnCount, layout.columnWidth}) {
        bytes += FormatNumber(number) + "\r\n";
    }
    AppendTitles(bytes, layout.rowTitles, layout.rowCount);
    AppendTitles(bytes, layout.columnTitles, layout.columnCount);
    return bytes;
}

FileResult WriteParameterFile(const DatabaseLayout& layout, bool* renamed) {
    if (renamed != nullptr) *renamed = false;
    if (!IsPlainFileName(layout.parameterFileName)) return {EINVAL};
    return ReplaceFileAtomically(ResolveFileName(layout.parameterFileName), EncodeParameterFile(layout), renamed);
}

}  // namespace vrt
