/*
 * Converts text between code page 437 bytes and UTF-8, and words small pieces of messages. Towards
 * UTF-8, bytes pass through Utf8FromCp437, which ShownText calls after trimming and AppendJsonText
 * uses to fill its glyph table. The way back, Cp437FromUtf8, decodes one character at a time and
 * stops at the first it must refuse, reporting the reason in the result. The glyph table is the
 * only state kept between calls.
 */
#include "data/DataText.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "console/Cp437.h"

namespace vrt {

namespace {

// The lead byte carries the top bits and each following byte six more, so U+2588 becomes E2 96 88.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of text from at on, at moved past it; -1 when the bytes
// there are not UTF-8 (overlong forms and surrogates included).
long NextCharacter(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    // Checked before any following byte is read, so a character cut off at the end of the text is
    // refused, not read past.
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return -1;
    long c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (int i = 1; i < length; ++i) {
        const std::uint8_t next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) return -1;
        // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    // The smallest value each length may encode, indexed by length; C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static constexpr long Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < Least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    // Moved only on success, so after a -1 at still points to the lead byte.
    at += static_cast<std::size_t>(length);
    return c;
}

std::string CodePoint(long c) {
    char name[24];
    std::snprintf(name, sizeof name, "U+%04lX", static_cast<unsigned long>(c));
    return name;
}

}  // namespace

std::string Utf8FromCp437(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto code = static_cast<std::uint8_t>(byte);
        if (code >= 32 && code < 127) {
            text += byte;
        } else {
            AppendUtf8(text, Cp437ToUnicode(code));
        }
    }
    return text;
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // With no such character, find_last_not_of below would have no position to give either, so
    // blank or empty text returns here.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string ShownText(std::string_view bytes) {
    // A copy, since zero bytes must become blanks before trimming: "AB" padded with zeros then
    // shows as "AB".
    std::string blanks(bytes);
    for (char& byte : blanks) {
        if (byte == '\0') byte = ' ';
    }
    return Utf8FromCp437(TrimBlanks(blanks));
}

void AppendJsonText(std::string& json, std::string_view bytes) {
    // Each byte's UTF-8 glyph, with the quote and the backslash escaped; no
    // byte becomes a control character, so nothing else needs an escape.
    static const std::array<std::string, 256> glyphs = [] {
        // Built on the first call only; later calls just look glyphs up.
        std::array<std::string, 256> table;
        for (int code = 0; code < 256; ++code) {
            table[static_cast<std::size_t>(code)] = code == '"'    ? "\\\""
                                                    : code == '\\' ? "\\\\"
                                                                     : Utf8FromCp437(std::string(1, static_cast<char>(code)));
        }
        return table;
    }();
    const auto blank = [](char byte) { return byte == ' ' || byte == '\0'; };
    std::size_t first = 0;
    std::size_t end = bytes.size();
    while (first < end && blank(bytes[first])) ++first;
    while (end > first && blank(bytes[end - 1])) --end;
    json += '"';
    // Without the cast, bytes from 128 up could index as negative numbers where char is signed.
    for (std::size_t at = first; at < end; ++at) json += glyphs[static_cast<std::uint8_t>(bytes[at])];
    json += '"';
}

Cp437Conversion Cp437FromUtf8(std::string_view text) {
    Cp437Conversion result;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const long c = NextCharacter(text, at);
        if (c < 0) {
            // Counted from 1, in bytes of the UTF-8 text.
            result.problem = "byte " + std::to_string(start + 1) + " is not UTF-8";
            return result;
        }
        // ASCII keeps its own code, so a tab stays 9 and is refused below as a control byte.
        const int code = c < 0x80 ? static_cast<int>(c) : UnicodeToCp437(static_cast<char32_t>(c));
        // The sign is tested first, because the cast would turn a negative code into an ordinary
        // byte value.
        if (code < 0 || IsControlByte(static_cast<unsigned char>(code))) {
            result.problem = (code < 0 ? "character " + CodePoint(c) + " has no code page 437 form"
                                       : "character " + CodePoint(c) + " would be a control byte");
            return result;
        }
        // Characters before a refused one stay in bytes, so callers must look at problem first.
        result.bytes += static_cast<char>(code);
    }
    return result;
}

std::string Printable(std::string_view text) {
    std::string shown;
    for (char byte : text) {
        const auto code = static_cast<std::uint8_t>(byte);
        // Bytes from 128 up pass unchanged, which keeps UTF-8 sequences whole.
        if (IsControlByte(code)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
            shown += escaped;
        } else {
            shown += byte;
        }
    }
    return shown;
}

std::string Counted(long long count, const std::string& one, const std::string& many) {
    // Only exactly 1 takes the singular, so 0 gives "0 pages".
    return std::to_string(count) + " " + (count == 1 ? one : many.empty() ? one + "s" : many);
}

std::string Quoted(std::string_view text) { return "\"" + Printable(text) + "\""; }

}  // namespace vrt
