#pragma once
// Small databases made in a temporary folder, and vrt-data run on them as a
// user runs it.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "storage/DatabaseLayout.h"
#include "storage/PageRecord.h"
#include "storage/ParameterFile.h"
#include "storage/PointerFile.h"
#include "support/TempDirectory.h"

namespace vrt {

// A layout named name.VRT with its page file name.@#@.
inline DatabaseLayout MakeLayout(const std::string& name, std::vector<std::string> rowTitles,
                                 std::vector<std::string> columnTitles, int rowTitleWidth = 8, int columnWidth = 4) {
    DatabaseLayout layout;
    layout.parameterFileName = name + ".VRT";
    layout.pageFileName = name + ".@#@";
    layout.rowCount = static_cast<int>(rowTitles.size());
    layout.columnCount = static_cast<int>(columnTitles.size());
    layout.rowTitleWidth = rowTitleWidth;
    layout.columnWidth = columnWidth;
    layout.rowTitles = std::move(rowTitles);
    layout.columnTitles = std::move(columnTitles);
    return layout;
}

// One page: marks holds a string per row, 'x' for a marked cell, anything
// else for a blank one.
inline std::string PageBytes(const DatabaseLayout& layout, const std::vector<std::string>& marks,
                             const std::string& name, const std::string& department) {
    PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
    for (int row = 0; row < layout.rowCount; ++row) {
        for (int column = 0; column < layout.columnCount; ++column) {
            const std::string& line = marks.at(static_cast<std::size_t>(row));
            const bool marked = static_cast<std::size_t>(column) < line.size() && line[static_cast<std::size_t>(column)] == 'x';
            page.rowCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                static_cast<char>(marked ? MarkedCell : EmptyCell);
        }
    }
    page.name = name;
    page.department = department;
    return EncodeRecord(page);
}

// Writes the parameter file, the page file (pages as given) and a pointer
// file naming the database.
inline void WriteDatabase(const DatabaseLayout& layout, const std::string& pageBytes) {
    ASSERT_TRUE(WriteParameterFile(layout));
    WriteFile(layout.pageFileName, pageBytes);
    ASSERT_TRUE(WritePointerFile(layout.parameterFileName));
}

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs vrt-data with args in the working directory, input on its standard
// input; inChild runs in the child just before the program starts (to set a
// limit, say).
inline CommandResult RunData(const std::vector<std::string>& args, const std::string& input = "",
                             void (*inChild)(long long) = nullptr, long long childArgument = 0) {
    // The streams' files are kept out of the folder the command looks at.
    const std::string streams = (std::filesystem::temp_directory_path() / ("vrt-data-" + std::to_string(getpid()))).string();
    const std::string inName = streams + ".stdin", outName = streams + ".stdout", errName = streams + ".stderr";
    WriteFile(inName, input);
    std::string command = VRT_DATA_BINARY;
    std::vector<char*> argv{command.data()};
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(inName.c_str(), O_RDONLY);
        const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (inChild != nullptr) inChild(childArgument);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    CommandResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(outName);
    result.err = ReadFile(errName);
    for (const std::string& name : {inName, outName, errName}) unlink(name.c_str());
    return result;
}

}  // namespace vrt
