#include "viewer/TextExport.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <string>

#include "common/FileErrors.h"
#include "console/Clock.h"
#include "console/Failure.h"
#include "storage/ExportLines.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/RegularFiles.h"
#include "viewer/LayoutCheck.h"

namespace vrt {

namespace {

constexpr int MessageRow = 23;
constexpr int MessageColumn = 65;
constexpr const char* SavingMessage = " Saving... ";
constexpr int MessageLength = 11;
// The text goes out in parts of about this size, so that memory does not
// grow with the number of pages.
constexpr std::size_t ChunkBytes = 256 * 1024;

// Writes the blocks of every page, reading each into page on the way. The
// file takes fileName's place only if the layout is still the database's
// once every page is read; else layoutReplaced is set and nothing is written.
FileResult WritePages(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                      long long pageCount, const std::string& fileName, bool& layoutReplaced) {
    const ExportForm form = MakeExportForm(layout);
    ReplacementFile file;
    BeginReplacement(file, fileName);
    std::string chunk;
    chunk.reserve(ChunkBytes);
    for (long long n = 1; n <= pageCount && file.result; ++n) {
        ReadRecord(pageFile, n, page);
        AppendPageBlock(chunk, form, page);
        if (chunk.size() >= ChunkBytes) {
            AppendToReplacement(file, chunk);
            chunk.clear();
            // A frame held back by the terminal's rate limit goes out here,
            // so the message is seen while a long export runs.
            console.platform.present(console.screen);
        }
    }
    AppendToReplacement(file, chunk);
    return FinishReplacement(file, [&] {
        layoutReplaced = LayoutReplacedElsewhere(console, layout);
        return FileResult{layoutReplaced ? ESTALE : 0};
    });
}

// Why the export may not replace what stands at fileName, or 0. The rename
// would put the new file in place of a link, a pipe or a device, which the
// user may have made on purpose, so those are left alone; a folder is not
// replaced by a rename at all, and its write fails with the system's reason.
int ExportRefusal(const std::string& fileName) {
    const int reason = NotRegularReason(fileName);
    std::error_code ignored;
    if (reason == NotRegularFile && std::filesystem::is_directory(std::filesystem::symlink_status(fileName, ignored))) {
        return 0;
    }
    return reason;
}

}  // namespace

bool ExportDatabaseText(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                        long long pageCount, long long currentPage) {
    Screen& screen = console.screen;
    // The help line's cells under the message, put back afterwards.
    std::array<Cell, MessageLength> under;
    for (int i = 0; i < MessageLength; ++i) under[static_cast<std::size_t>(i)] = CellAt(screen, MessageRow, MessageColumn + i);
    SetColour(screen, 15, 0);
    MoveCursor(screen, MessageRow, MessageColumn);
    WriteText(screen, SavingMessage);
    // Shown now, not only once the file is written.
    console.platform.present(screen);
    // An existing file of another letter case is the one replaced.
    const std::string fileName = ResolveFileName(ExportFileName);
    bool layoutReplaced = false;
    if (const int refusal = ExportRefusal(fileName); refusal != 0) {
        ShowRefusedFile(console, fileName, refusal);
    } else if (FileResult written = WritePages(console, layout, pageFile, page, pageCount, fileName, layoutReplaced);
               layoutReplaced) {
        return false;
    } else if (!written) {
        ShowWriteFailure(console, fileName, written.error);
    } else {
        ClearWriteFailure(console, fileName);
        ShowNote(console, fileName + ": " + std::to_string(pageCount) + (pageCount == 1 ? " page" : " pages") + " written");
    }
    ReadRecord(pageFile, currentPage, page);
    WaitSeconds(console, 1.0);
    for (int i = 0; i < MessageLength; ++i) {
        const Cell& cell = under[static_cast<std::size_t>(i)];
        SetColour(screen, (cell.attribute & 15) + (cell.attribute >= 128 ? 16 : 0), (cell.attribute >> 4) & 7);
        MoveCursor(screen, MessageRow, MessageColumn + i);
        WriteText(screen, std::string(1, static_cast<char>(cell.code)));
    }
    SetColour(screen, 7, 0);
    return true;
}

}  // namespace vrt
