#include "storage/PageSearch.h"

#include <algorithm>
#include <array>
#include <string>

#include "storage/FileWrites.h"

namespace vrt {

namespace {

constexpr long long BlockBytes = 1 << 20;

// The capitals of code page 437 beyond ASCII and their small letters.
constexpr std::array<std::array<unsigned char, 2>, 10> CapitalPairs{{
    {128, 135},  // Ç ç
    {154, 129},  // Ü ü
    {144, 130},  // É é
    {142, 132},  // Ä ä
    {143, 134},  // Å å
    {146, 145},  // Æ æ
    {153, 148},  // Ö ö
    {165, 164},  // Ñ ñ
    {228, 229},  // Σ σ
    {232, 237},  // Φ φ
}};

constexpr std::array<unsigned char, 256> FoldTable = [] {
    std::array<unsigned char, 256> table{};
    for (int code = 0; code < 256; ++code) table[code] = static_cast<unsigned char>(code);
    for (int code = 'A'; code <= 'Z'; ++code) table[code] = static_cast<unsigned char>(code - 'A' + 'a');
    for (const auto& [capital, small] : CapitalPairs) table[capital] = small;
    table[0] = ' ';
    return table;
}();

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = static_cast<char>(FoldTable[static_cast<unsigned char>(c)]);
    return folded;
}

// Whether a field of a record (width bytes from offset, zeros where the
// record ends first) holds the folded text.
bool FieldHolds(std::string_view record, std::size_t offset, std::size_t width, std::string_view wanted) {
    std::array<char, DepartmentWidth> field;
    for (std::size_t i = 0; i < width; ++i) {
        const unsigned char code = offset + i < record.size() ? static_cast<unsigned char>(record[offset + i]) : 0;
        field[i] = static_cast<char>(FoldTable[code]);
    }
    return std::string_view(field.data(), width).find(wanted) != std::string_view::npos;
}

// The first page from first to last whose name or department holds the
// folded text, or 0; the records are read in blocks of whole records.
long long FindInPages(const PageFile& file, long long first, long long last, std::string_view wanted) {
    const long long length = file.recordLength;
    const auto nameOffset = static_cast<std::size_t>(length - NameWidth - DepartmentWidth);
    auto holds = [&](std::string_view record) {
        return FieldHolds(record, nameOffset, NameWidth, wanted) ||
               FieldHolds(record, nameOffset + NameWidth, DepartmentWidth, wanted);
    };
    const long long held = file.fd < 0 ? 0 : FileLength(file);
    const long long perBlock = std::max(1LL, BlockBytes / std::max(length, 1LL));
    std::string block;
    long long n = first;
    while (n <= last) {
        const long long offset = (n - 1) * length;
        const long long records = std::min(perBlock, last - n + 1);
        std::size_t got = 0;
        if (offset < held) {
            block.resize(static_cast<std::size_t>(std::min(records * length, held - offset)));
            ReadAllAt(file.fd, block, offset, got);
        }
        // What was not read is zeros, as ReadRecord gives it.
        const std::string_view bytes(block.data(), got);
        for (long long k = 0; k < records; ++k, ++n) {
            const auto at = static_cast<std::size_t>(k * length);
            if (holds(at < bytes.size() ? bytes.substr(at, static_cast<std::size_t>(length)) : std::string_view())) {
                return n;
            }
        }
    }
    return 0;
}

}  // namespace

unsigned char FoldedForSearch(unsigned char code) { return FoldTable[code]; }

long long FindPageHolding(const PageFile& file, long long after, std::string_view text) {
    if (text.empty() || file.recordLength < NameWidth + DepartmentWidth) return 0;
    const std::string wanted = Folded(text);
    // A text longer than both fields is in neither.
    if (wanted.size() > DepartmentWidth) return 0;
    const long long pages = PageCount(file);
    after = std::clamp(after, 0LL, pages);
    if (const long long found = FindInPages(file, after + 1, pages, wanted); found != 0) return found;
    return FindInPages(file, 1, after, wanted);
}

}  // namespace vrt
