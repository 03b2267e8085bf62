/*
 * Turns a journal entry into one line of text and back. EncodeEntry writes the tokens in a fixed
 * order, parted by single blanks, and ends the line with a checksum over all that precedes it.
 * DecodeEntry checks that sum first, then splits the line and takes the tokens in the same order
 * through Tokens, which remembers a failure, so that one test at the end covers them all. The two
 * switches over the kind must therefore change together. PeekEntry reads just the user and the
 * kind, for passing over lines cheaply.
 */
#include "storage/journal/JournalEntry.h"

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vrt {

namespace {

constexpr char Digits[] = "0123456789abcdef";

// Bytes as hex, "-" for none, so that every field is one token.
std::string Hex(const std::string& bytes) {
    // An empty token would leave two blanks side by side, which Unhex refuses.
    if (bytes.empty()) return "-";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and index before the start
        // of Digits.
        const auto code = static_cast<unsigned char>(byte);
        text += Digits[code >> 4];
        text += Digits[code & 15];
    }
    return text;
}

int HexDigit(char c) {
    // Capitals are refused, as Hex writes small letters only.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The inverse of Hex: "4a" gives 4 * 16 + 10 = 74, the byte 'J'. After a false result bytes may
// hold the part decoded so far.
bool Unhex(std::string_view text, std::string& bytes) {
    bytes.clear();
    if (text == "-") return true;
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// The same steps as HashBytes in 32 bits; the unsigned product wraps around by definition.
// Journals on disk carry the result, so a change here would make their lines unreadable.
std::uint32_t LineCheck(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char byte : text) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 16777619u;
    }
    return hash;
}

// Filled from the lowest digit upwards and padded with zeros, so that 0x1f gives "0000001f":
// DecodeEntry counts on exactly eight characters.
std::string CheckText(std::uint32_t check) {
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, check >>= 4) text[static_cast<std::size_t>(i)] = Digits[check & 15];
    return text;
}

// The tokens of a line, split at single blanks.
struct Tokens {
    // Views into the line being decoded, which must outlive them.
    std::vector<std::string_view> items;
    std::size_t next = 0;
    // Once false it stays false, so a caller may take many tokens and test once.
    bool good = true;

    std::string_view Take() {
        if (next >= items.size()) {
            good = false;
            return {};
        }
        return items[next++];
    }
    template <typename Number>
    Number TakeNumber(int base = 10) {
        const std::string_view text = Take();
        Number value{};
        // The number must fill its token: "12x" stops before the end and is refused, as is a value
        // too large for the type.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) good = false;
        return value;
    }
    std::string TakeBytes() {
        std::string bytes;
        if (!Unhex(Take(), bytes)) good = false;
        return bytes;
    }
};

// A new EntryKind needs its letter here too, or DecodeEntry refuses its lines.
bool KnownKind(char code) {
    for (const char known : {'M', 'N', 'P', 'I', 'D', 'F', 'L', 'X'}) {
        if (code == known) return true;
    }
    return false;
}

std::string HexNumber(unsigned long long value) {
    // 64 bits take at most 16 hex digits, so the conversion always fits. It writes no terminating
    // zero, hence the string made from the range.
    char text[17];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, 16);
    return std::string(text, end);
}

}  // namespace

bool PeekEntry(std::string_view line, unsigned& uid, char& kind) {
    // seq, time, uid, program, then the role and kind.
    std::size_t start = 0;
    // Each turn finds the blank that ends a token. For "7 1700000000 1000 v CM ..." the third
    // gives uid 1000, and after the fourth start is at "CM", whose second letter is the kind.
    for (int token = 0; token < 4; ++token) {
        const std::size_t blank = line.find(' ', start);
        if (blank == std::string_view::npos) return false;
        if (token == 2) {
            const auto [end, error] = std::from_chars(line.data() + start, line.data() + blank, uid);
            if (error != std::errc() || end != line.data() + blank) return false;
        }
        start = blank + 1;
    }
    if (line.size() < start + 2) return false;
    kind = line[start + 1];
    return true;
}

// The result is kept in journals as parameterHash and compared with a parameter file's bytes
// later, so it must stay the same for the same bytes.
unsigned long long HashBytes(const std::string& bytes) {
    unsigned long long hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string EncodeEntry(const JournalEntry& entry) {
    // A change of one cell reads, before its checksum, "7 1700000000 1000 v CM 3 2 5 - 58": page
    // 3, row 2, column 5, nothing before and "X" after.
    std::string line = std::to_string(entry.seq) + ' ' + std::to_string(entry.time) + ' ' + std::to_string(entry.uid) +
                       ' ' + entry.program + ' ' + static_cast<char>(entry.role) + static_cast<char>(entry.kind);
    auto add = [&line](const std::string& token) {
        line += ' ';
        line += token;
    };
    // A plain change has no target token at all; DecodeEntry repeats this condition to know
    // whether one follows.
    if (entry.role != EntryRole::Change || entry.kind == EntryKind::Cancel) add(std::to_string(entry.target));
    switch (entry.kind) {
    case EntryKind::Mark:
        add(std::to_string(entry.page));
        add(std::to_string(entry.row));
        add(std::to_string(entry.column));
        add(Hex(entry.before));
        add(Hex(entry.after));
        break;
    case EntryKind::Fields:
    case EntryKind::Record:
        add(std::to_string(entry.page));
        add(Hex(entry.before));
        add(Hex(entry.after));
        break;
    case EntryKind::Insert:
    case EntryKind::Delete:
        add(std::to_string(entry.page));
        add(HexNumber(entry.device));
        add(HexNumber(entry.inode));
        add(std::to_string(entry.oldPages));
        add(std::to_string(entry.newPages));
        add(Hex(entry.tempName));
        // Just one of the two records is written; the other comes back empty.
        add(Hex(entry.kind == EntryKind::Insert ? entry.after : entry.before));
        break;
    case EntryKind::Replace:
        add(std::string(1, entry.detail));
        add(HexNumber(entry.device));
        add(HexNumber(entry.inode));
        add(std::to_string(entry.oldPages));
        add(std::to_string(entry.newPages));
        add(Hex(entry.tempName));
        break;
    case EntryKind::Layout:
        add(std::string(1, entry.detail));
        add(std::to_string(entry.row));
        add(std::to_string(entry.column));
        add(std::to_string(entry.oldPages));
        add(HexNumber(entry.oldInode));
        add(HexNumber(entry.parameterHash));
        add(Hex(entry.parameterFile));
        add(Hex(entry.pageFile));
        add(Hex(entry.tempName));
        // Setup's entries end there, as journals written before had them.
        if (entry.detail == LayoutChanged) {
            add(std::to_string(entry.newPages));
            add(HexNumber(entry.device));
            add(HexNumber(entry.inode));
            add(Hex(entry.oldLayout));
        }
        break;
    case EntryKind::Cancel: break;
    }
    // The sum is taken before add appends its blank, so it covers the line up to, but not
    // including, the last blank.
    add(CheckText(LineCheck(line)));
    line += '\n';
    return line;
}

bool DecodeEntry(const std::string& line, JournalEntry& entry) {
    const std::size_t lastBlank = line.rfind(' ');
    // A line still carrying its '\n' has nine characters here and is refused.
    if (lastBlank == std::string::npos || line.size() - lastBlank - 1 != 8) return false;
    const std::string_view text(line.data(), lastBlank);
    // Up to here entry is untouched; a failure further down leaves it partly filled.
    if (CheckText(LineCheck(text)) != std::string_view(line).substr(lastBlank + 1)) return false;
    // Split in one pass, into room for the most tokens an entry has: a
    // search and a growing vector for each token were much of the cost of
    // reading a long journal.
    Tokens tokens;
    // A change of kind Layout with LayoutChanged has 5 + 9 + 4 = 18 tokens. This is room, not a
    // limit.
    tokens.items.reserve(18);
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != ' ') continue;
        tokens.items.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    // The last token has no blank after it, so the loop does not add it.
    tokens.items.push_back(text.substr(start));
    // Fields the kind does not write get their defaults, not what an earlier entry left in a
    // reused object.
    entry = JournalEntry{};
    entry.seq = tokens.TakeNumber<long long>();
    entry.time = tokens.TakeNumber<long long>();
    entry.uid = tokens.TakeNumber<unsigned>();
    const std::string_view program = tokens.Take();
    const std::string_view code = tokens.Take();
    // The lengths are tested before code[1] is read, and the letters before they are cast to the
    // enums.
    if (!tokens.good || program.size() != 1 || code.size() != 2 || !KnownKind(code[1])) return false;
    if (code[0] != 'C' && code[0] != 'U' && code[0] != 'R') return false;
    entry.program = program[0];
    entry.role = static_cast<EntryRole>(code[0]);
    entry.kind = static_cast<EntryKind>(code[1]);
    if (entry.role != EntryRole::Change || entry.kind == EntryKind::Cancel) {
        entry.target = tokens.TakeNumber<long long>();
    }
    switch (entry.kind) {
    case EntryKind::Mark:
        entry.page = tokens.TakeNumber<long long>();
        entry.row = tokens.TakeNumber<int>();
        entry.column = tokens.TakeNumber<int>();
        entry.before = tokens.TakeBytes();
        entry.after = tokens.TakeBytes();
        break;
    case EntryKind::Fields:
    case EntryKind::Record:
        entry.page = tokens.TakeNumber<long long>();
        entry.before = tokens.TakeBytes();
        entry.after = tokens.TakeBytes();
        break;
    case EntryKind::Insert:
    case EntryKind::Delete:
        entry.page = tokens.TakeNumber<long long>();
        entry.device = tokens.TakeNumber<unsigned long long>(16);
        entry.inode = tokens.TakeNumber<unsigned long long>(16);
        entry.oldPages = tokens.TakeNumber<long long>();
        entry.newPages = tokens.TakeNumber<long long>();
        entry.tempName = tokens.TakeBytes();
        (entry.kind == EntryKind::Insert ? entry.after : entry.before) = tokens.TakeBytes();
        break;
    case EntryKind::Replace: {
        const std::string_view detail = tokens.Take();
        entry.detail = detail.size() == 1 ? detail[0] : '\0';
        entry.device = tokens.TakeNumber<unsigned long long>(16);
        entry.inode = tokens.TakeNumber<unsigned long long>(16);
        entry.oldPages = tokens.TakeNumber<long long>();
        entry.newPages = tokens.TakeNumber<long long>();
        entry.tempName = tokens.TakeBytes();
        break;
    }
    case EntryKind::Layout: {
        const std::string_view detail = tokens.Take();
        entry.detail = detail.size() == 1 ? detail[0] : '\0';
        entry.row = tokens.TakeNumber<int>();
        entry.column = tokens.TakeNumber<int>();
        entry.oldPages = tokens.TakeNumber<long long>();
        entry.oldInode = tokens.TakeNumber<unsigned long long>(16);
        entry.parameterHash = tokens.TakeNumber<unsigned long long>(16);
        entry.parameterFile = tokens.TakeBytes();
        entry.pageFile = tokens.TakeBytes();
        entry.tempName = tokens.TakeBytes();
        // The detail read above tells whether the four further tokens follow.
        if (entry.detail == LayoutChanged) {
            entry.newPages = tokens.TakeNumber<long long>();
            entry.device = tokens.TakeNumber<unsigned long long>(16);
            entry.inode = tokens.TakeNumber<unsigned long long>(16);
            entry.oldLayout = tokens.TakeBytes();
        }
        break;
    }
    case EntryKind::Cancel: break;
    }
    // Tokens left over are refused too: with LayoutCreated and those four extra tokens, next would
    // stop at 14 of 18.
    return tokens.good && tokens.next == tokens.items.size() && entry.seq > 0;
}

}  // namespace vrt
