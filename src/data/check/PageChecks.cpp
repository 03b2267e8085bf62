#include "data/check/PageChecks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "data/DataText.h"
#include "data/check/CheckWords.h"
#include "storage/PageRecord.h"

namespace vrt {

namespace {

// The page file is read this many bytes at a time, in whole records.
constexpr long long BlockBytes = 1 << 20;

bool IsStrayCell(unsigned char byte) { return byte != 0 && byte != MarkedCell && byte != EmptyCell; }

// Bytes that a sound record may hold: in its cells 0, a mark or a blank; in
// its texts anything but a control byte other than 0.
struct SoundBytes {
    std::array<unsigned char, 256> cell{};
    std::array<unsigned char, 256> text{};
};

const SoundBytes& Sound() {
    static const SoundBytes sound = [] {
        SoundBytes bytes;
        for (int byte = 0; byte < 256; ++byte) {
            const auto code = static_cast<unsigned char>(byte);
            bytes.cell[code] = !IsStrayCell(code);
            bytes.text[code] = code == 0 || !IsControlByte(code);
        }
        return bytes;
    }();
    return sound;
}

// Whether every cell byte is 0, 2 or 32: sixteen at a time in the vector
// registers (the compiler's vector extension), the rest through the table.
bool CellsAreSound(const char* cells, std::size_t count, const SoundBytes& sound) {
    using Lanes = unsigned char __attribute__((vector_size(16)));
    Lanes allSound = ~Lanes{};
    std::size_t at = 0;
    for (; at + sizeof(Lanes) <= count; at += sizeof(Lanes)) {
        Lanes bytes;
        std::memcpy(&bytes, cells + at, sizeof bytes);
        allSound &= reinterpret_cast<Lanes>((bytes == 0) | (bytes == MarkedCell) | (bytes == EmptyCell));
    }
    std::uint64_t halves[2];
    std::memcpy(halves, &allSound, sizeof halves);
    unsigned char rest = (halves[0] & halves[1]) == ~std::uint64_t{0};
    for (; at < count; ++at) rest &= sound.cell[static_cast<unsigned char>(cells[at])];
    return rest != 0;
}

// Whether the record has nothing to report: one pass without a branch per
// byte, as nearly every record is sound and only one that is not is looked
// at byte by byte.
bool RecordIsSound(std::span<const char> record, std::size_t cells) {
    const SoundBytes& sound = Sound();
    const std::size_t cellBytes = std::min(cells, record.size());
    unsigned char allSound = CellsAreSound(record.data(), cellBytes, sound);
    for (std::size_t at = cellBytes; at < record.size(); ++at) allSound &= sound.text[static_cast<unsigned char>(record[at])];
    return allSound != 0;
}

// Reports the problems of record n, of which the file holds record (all of
// it, or the first bytes of the last one), and repairs them there.
void CheckRecord(const Database& database, long long n, std::span<char> record, PageFindings& found, std::ostream& out) {
    const DatabaseLayout& layout = database.layout;
    // Made only for a problem: nearly every record has none.
    const auto page = [n] { return "page " + std::to_string(n) + ", "; };
    const std::size_t columns = static_cast<std::size_t>(layout.columnCount);
    const std::size_t cells = static_cast<std::size_t>(layout.rowCount) * columns;
    if (RecordIsSound(record, cells)) return;
    for (std::size_t at = 0; at < std::min(cells, record.size()); ++at) {
        const auto byte = static_cast<unsigned char>(record[at]);
        if (!IsStrayCell(byte)) continue;
        Problem(out, database.pageFileName,
                page() + "row \"" + RowTitle(layout, static_cast<int>(at / columns)) + "\", column \"" +
                    ColumnTitle(layout, static_cast<int>(at % columns)) + "\": cell byte " + std::to_string(byte) +
                    " (vrt shows it blank)");
        record[at] = static_cast<char>(EmptyCell);
        ++found.strayCells;
    }
    const struct {
        const char* what;
        std::size_t at;
        std::size_t width;
    } fields[] = {{"name", cells, NameWidth}, {"department", cells + NameWidth, DepartmentWidth}};
    for (const auto& field : fields) {
        if (field.at >= record.size()) break;
        const std::span<char> bytes = record.subspan(field.at, std::min(field.width, record.size() - field.at));
        const std::string_view text(bytes.data(), bytes.size());
        const std::string controls = ControlBytes(text, false);
        if (controls.empty()) continue;
        Problem(out, database.pageFileName,
                page() + field.what + " " + QuotedBytes(TrimBlanks(ZerosAsBlanks(std::string(text)))) + ": " + controls);
        for (char& byte : bytes) {
            if (byte != '\0' && IsControlByte(static_cast<unsigned char>(byte))) byte = ' ';
        }
        ++found.controlFields;
    }
}

// Reads all of buffer from offset on; false, with error set, when the file
// ends first or cannot be read.
bool ReadAt(int fd, std::string& buffer, long long offset, std::string& error) {
    std::size_t got = 0;
    if (const FileResult read = ReadAllAt(fd, buffer, offset, got); !read) {
        error = std::strerror(read.error);
        return false;
    }
    if (got < buffer.size()) {
        error = "it became shorter while it was read";
        return false;
    }
    return true;
}

}  // namespace

void CheckLength(const Database& database, PageFindings& found, std::ostream& out) {
    const long long tail = database.fileLength % database.recordLength;
    if (tail == 0) return;
    const long long whole = database.fileLength / database.recordLength;
    Problem(out, database.pageFileName,
            "length " + std::to_string(database.fileLength) + " is not a whole number of " +
                std::to_string(database.recordLength) + "-byte records: the last record has " + Counted(tail, "byte") +
                " and lacks " + std::to_string(database.recordLength - tail) + " (vrt counts " +
                Counted(database.pageCount, "page") +
                (database.pageCount > whole ? ", reading the missing bytes as 0)" : ", leaving those bytes out)"));
    found.partialBytes = tail;
}

bool CheckPages(const Database& database, PageFindings& found, ReplacementFile* repair, long long keptLength,
                std::ostream& out, std::string& error) {
    const long long recordLength = database.recordLength;
    const long long blockLength = std::max(1LL, BlockBytes / recordLength) * recordLength;
    std::string block;
    for (long long offset = 0; offset < database.fileLength; offset += blockLength) {
        block.resize(static_cast<std::size_t>(std::min(blockLength, database.fileLength - offset)));
        if (!ReadAt(database.fd, block, offset, error)) return false;
        const std::span<char> bytes(block);
        for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(recordLength)) {
            const long long n = (offset + static_cast<long long>(at)) / recordLength + 1;
            CheckRecord(database, n, bytes.subspan(at, std::min(static_cast<std::size_t>(recordLength), bytes.size() - at)),
                        found, out);
        }
        if (repair) {
            const long long kept = std::clamp(keptLength - offset, 0LL, static_cast<long long>(block.size()));
            AppendToReplacement(*repair, block.substr(0, static_cast<std::size_t>(kept)));
        }
    }
    return true;
}

std::string RepairWords(const PageFindings& found, const Database& database, PartialRecord partial) {
    std::string done;
    const auto add = [&done](const std::string& what) { done += (done.empty() ? "" : ", ") + what; };
    if (found.strayCells > 0) add(Counted(found.strayCells, "cell") + " blanked");
    if (found.controlFields > 0) add(Counted(found.controlFields, "name or department", "names or departments") + " cleaned");
    if (found.partialBytes > 0 && partial == PartialRecord::Pad) {
        add("the last record padded with " + Counted(database.recordLength - found.partialBytes, "zero byte"));
    }
    if (found.partialBytes > 0 && partial == PartialRecord::Cut) {
        add("the last record's " + Counted(found.partialBytes, "byte") + " cut off");
    }
    return done;
}

}  // namespace vrt
