/*
 * Turns raw database bytes into printable report text; Problem escapes only the file name, so its
 * text must come already printable, as QuotedBytes and ControlBytes return it.
 */
#include "data/check/CheckWords.h"

#include "data/DataText.h"

namespace vrt {

namespace {

// A title longer than this is quoted cut, so that its line stays readable.
constexpr std::size_t LongestQuote = 80;

}  // namespace

void Problem(std::ostream& out, const std::string& fileName, const std::string& text) {
    out << Printable(fileName) << ": " << text << "\n";
}

std::string QuotedBytes(std::string_view bytes) {
    std::string shown = "\"";
    for (const char byte : bytes.substr(0, LongestQuote)) {
        const std::string_view one(&byte, 1);
        shown += IsControlByte(static_cast<unsigned char>(byte)) ? Printable(one) : Utf8FromCp437(one);
    }
    // The limit counts input bytes, not shown characters: 80 bytes are quoted whole, 81 lose the
    // last and gain dots.
    return shown + (bytes.size() > LongestQuote ? "\"..." : "\"");
}

std::string ControlBytes(std::string_view text, bool zeroCounts) {
    std::string values;
    int count = 0;
    bool seen[32 + 1] = {};
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (!IsControlByte(code) || (code == 0 && !zeroCounts)) continue;
        // 127 takes the extra slot 32; any other code that IsControlByte accepts must be below 32
        // to stay inside the array.
        bool& already = seen[code == 127 ? 32 : code];
        if (already) continue;
        already = true;
        values += (count++ == 0 ? "" : ", ") + std::to_string(code);
    }
    return count == 0 ? "" : (count == 1 ? "control byte " : "control bytes ") + values;
}

}  // namespace vrt
