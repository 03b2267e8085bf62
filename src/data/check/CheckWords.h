#pragma once
// How check words what it finds: a line per problem, the database's bytes
// quoted as code page 437 with control bytes shown by value.

#include <ostream>
#include <string>
#include <string_view>

namespace vrt {

// "FILE: text" on a line of its own.
void Problem(std::ostream& out, const std::string& fileName, const std::string& text);
// Bytes of the database in quotes: control bytes as \xNN, the others as
// their code page 437 characters; a long text cut, so its line stays readable.
std::string QuotedBytes(std::string_view bytes);
// "control byte 7" or "control bytes 7, 27" for the control bytes of text,
// each value once; "" when it holds none. A zero byte counts only when
// zeroCounts.
std::string ControlBytes(std::string_view text, bool zeroCounts);

}  // namespace vrt
