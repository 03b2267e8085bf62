#include "data/history/HistoryCommand.h"

#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "data/history/lines/ChangeLines.h"
#include "data/history/lines/JournalLines.h"
#include "data/history/lines/UserNames.h"
#include "storage/FileNames.h"
#include "storage/PageRecord.h"
#include "storage/ParameterFile.h"
#include "storage/journal/ChangeWords.h"

namespace vrt {

namespace {

constexpr std::size_t OutputPart = 1 << 20;

// A layout change of the journal's, and the layout before it, whose titles
// name the cells of the changes before it.
struct LayoutEra {
    long long seq = 0;
    DatabaseLayout before;
};

// What the words of the lines depend on beyond their own entries.
struct JournalMarks {
    // The changes that Cancel entries say were never made.
    std::unordered_set<long long> cancelled;
    // The layout changes made, in order.
    std::vector<LayoutEra> eras;
};

// Cancel entries and layout changes are few, so what is kept of them stays
// small however long the journal is. Their lines are found by the X or the
// L of their code " CX " or " CL ", letters that no other field holds,
// before any line is decoded.
JournalMarks ReadJournalMarks(const Journal& journal, FileResult& result) {
    JournalMarks marks;
    LineReader reader;
    ReadFromStart(reader, journal);
    std::string_view lines;
    JournalEntry entry;
    // The entries of lines, which starts a line and ends one, whose code is
    // " C" and kind.
    const auto each = [&](std::string_view lines, char kind, const auto& take) {
        const char code[] = {' ', 'C', kind, ' '};
        for (std::size_t at = lines.find(kind); at != std::string_view::npos; at = lines.find(kind, at + 1)) {
            if (at < 2 || lines.substr(at - 2, 4) != std::string_view(code, 4)) continue;
            const std::size_t before = lines.rfind('\n', at);
            const std::size_t from = before == std::string_view::npos ? 0 : before + 1;
            reader.line.assign(lines.substr(from, lines.find('\n', at) - from));
            if (DecodeEntry(reader.line, entry) && entry.kind == static_cast<EntryKind>(kind)) take();
        }
    };
    while (NextLines(reader, lines)) {
        each(lines, static_cast<char>(EntryKind::Cancel), [&] { marks.cancelled.insert(entry.target); });
        each(lines, static_cast<char>(EntryKind::Layout), [&] {
            if (entry.detail != LayoutChanged) return;
            LayoutEra era{entry.seq, {}};
            if (!LayoutFromBytes(entry.oldLayout, era.before).empty()) era.before = DatabaseLayout{};
            marks.eras.push_back(std::move(era));
        });
    }
    std::erase_if(marks.eras, [&marks](const LayoutEra& era) { return marks.cancelled.contains(era.seq); });
    result = reader.result;
    return marks;
}

// The words of the changes, in UTF-8. Those of a mark depend on its cell
// and on whether it was set only, and are worked out once a cell of each
// layout the journal has had.
struct ChangeWords {
    const DatabaseLayout* layout;  // the one the entries being described were made in
    std::vector<std::string> marks;  // two a cell, cleared then set; "" until needed
    std::string words;
};

// The layout of the era of entry seq: that before the first layout change
// after it, or today's.
void FollowEras(ChangeWords& words, const std::vector<LayoutEra>& eras, std::size_t& next, long long seq,
                const DatabaseLayout& today) {
    const std::size_t was = next;
    while (next < eras.size() && seq >= eras[next].seq) ++next;
    if (next == was && words.layout != nullptr) return;
    words.layout = next < eras.size() ? &eras[next].before : &today;
    words.marks.clear();
}

const std::string& Described(ChangeWords& words, const JournalEntry& entry) {
    words.words = entry.role == EntryRole::Undo ? "undo: " : entry.role == EntryRole::Redo ? "redo: " : "";
    const DatabaseLayout& layout = *words.layout;
    const bool cell = entry.kind == EntryKind::Mark && entry.row >= 1 && entry.row <= layout.rowCount &&
                      entry.column >= 1 && entry.column <= layout.columnCount && entry.after.size() == 1;
    if (!cell) {
        words.words += Utf8FromCp437(DescribeEntry(entry, layout));
        return words.words;
    }
    const bool set = static_cast<unsigned char>(entry.after[0]) == MarkedCell;
    const std::size_t at = static_cast<std::size_t>(entry.row - 1) * static_cast<std::size_t>(layout.columnCount) +
                           static_cast<std::size_t>(entry.column - 1);
    if (words.marks.empty()) words.marks.resize(static_cast<std::size_t>(layout.rowCount) * layout.columnCount * 2);
    std::string& known = words.marks[at * 2 + (set ? 1 : 0)];
    if (known.empty()) known = Utf8FromCp437(DescribeEntry(entry, layout));
    words.words += known;
    return words.words;
}

bool Shown(const HistoryOptions& options, const JournalEntry& entry) {
    if (options.since && entry.time < *options.since) return false;
    if (options.user && entry.uid != *options.user) return false;
    return !options.page || entry.page == *options.page;
}

}  // namespace

int ShowHistory(const Database& database, const HistoryOptions& options, std::ostream& out, std::ostream& err) {
    const std::string journalName = ResolveFileName(JournalFileName(database.layout.parameterFileName));
    const auto failed = [&](int error) {
        err << "vrt-data: history: " << Printable(journalName) << ": " << FileErrorText(error) << "\n";
        return ExitRefused;
    };
    Journal journal;
    if (const FileResult opened = OpenJournal(journal, database.layout.parameterFileName, false); !opened) {
        return failed(opened.error);
    }
    FileResult read;
    const JournalMarks marks = ReadJournalMarks(journal, read);
    if (!read) {
        CloseJournal(journal);
        return failed(read.error);
    }

    ChangeForm form;
    form.format = options.format;
    form.pageWidth = std::to_string(database.pageCount).size();
    ChangeWords words{nullptr, {}, {}};
    std::size_t era = 0;
    UserNames users;
    std::string text;
    text.reserve(OutputPart + (1 << 16));
    BeginChanges(form, text);
    LineReader lines;
    ReadFromStart(lines, journal);
    JournalEntry entry;
    long long start = 0;
    while (NextEntry(lines, entry, start)) {
        if (entry.kind == EntryKind::Cancel || !Shown(options, entry) || marks.cancelled.contains(entry.seq)) continue;
        FollowEras(words, marks.eras, era, entry.seq, database.layout);
        AppendChange(form, ChangeLine{entry, UserName(users, entry.uid), Described(words, entry)}, text);
        if (text.size() >= OutputPart) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    CloseJournal(journal);
    if (!lines.result) return failed(lines.result.error);
    EndChanges(form, text);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return FlushedStatus(out, err);
}

}  // namespace vrt
