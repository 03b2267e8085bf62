#pragma once
// Texts between the page file's code page 437 bytes and the UTF-8 that
// spreadsheets and scripts read and write.

#include <string>
#include <string_view>

namespace vrt {

// The bytes as UTF-8: every byte its code page 437 glyph, a zero byte a
// blank, so that no control byte reaches the output.
std::string Utf8FromCp437(std::string_view bytes);
// A name, department or title as it shows: zero bytes as blanks, the blanks
// around it dropped, in UTF-8.
std::string ShownText(std::string_view bytes);
std::string_view TrimBlanks(std::string_view text);
// Appends the text as it shows (ShownText) as a JSON string, in the bytes
// the JSON library's dump() writes for it, without building one.
void AppendJsonText(std::string& json, std::string_view bytes);

// What went wrong turning UTF-8 into code page 437 bytes: "" when nothing did.
struct Cp437Conversion {
    std::string bytes;
    std::string problem;
};
// Each character must have a code page 437 form that prints (32-126 and
// 128-255); control characters, and the glyphs that the PC keeps only as
// control bytes, are refused, as is text that is not UTF-8.
Cp437Conversion Cp437FromUtf8(std::string_view text);

// A file name or text fit to quote in a message on a terminal: control
// bytes as \xNN.
std::string Printable(std::string_view text);
// A text quoted for a message, control bytes as \xNN.
std::string Quoted(std::string_view text);
// Bytes 0-31 and 127, which no text the screens show should hold.
inline bool IsControlByte(unsigned char byte) { return byte < 32 || byte == 127; }
// "1 page", "2 pages"; many for a plural other than one + "s".
std::string Counted(long long count, const std::string& one, const std::string& many = "");

}  // namespace vrt
