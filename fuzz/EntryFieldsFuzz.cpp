// Any bytes as a typed line: the field the prompted entry takes from it, and
// the number read from the line and from the field, as the setup questions
// read their answers.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "entry/LineEntry.h"
#include "entry/ReadNumber.h"

namespace vrt {
namespace {

bool HasComma(std::string_view text) { return text.find(',') != std::string_view::npos; }

// The text without the blanks around it; only the blank counts as one.
std::string_view WithoutBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

void CheckField(const std::string& typed) {
    const std::optional<std::string> field = PromptedField(typed);
    // Only a comma makes the entry ask again.
    FUZZ_CHECK(field.has_value() || HasComma(typed));
    if (!HasComma(typed)) FUZZ_CHECK(field.has_value());
    if (field) FUZZ_CHECK(typed.find(*field) != std::string::npos);

    const std::string_view trimmed = WithoutBlanks(typed);
    if (trimmed.empty() || trimmed.front() != '"') {
        // Unquoted: the line itself, blanks dropped, whatever blanks surround it.
        if (field) FUZZ_CHECK(*field == trimmed);
        FUZZ_CHECK(PromptedField("  " + typed + " ") == field);
    }

    // Any text without quotes comes back whole from between quotes, commas
    // and blanks included, and so it does when the closing quote is missing.
    std::string unquoted;
    for (char c : typed) {
        if (c != '"') unquoted += c;
    }
    FUZZ_CHECK(PromptedField(" \"" + unquoted + "\" ") == unquoted);
    FUZZ_CHECK(PromptedField("\"" + unquoted) == unquoted);
}

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the number is an &H or &O one, after the skipped characters.
bool IsBased(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsSkipped(text[at])) ++at;
    return at < text.size() && text[at] == '&';
}

std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void CheckNumber(const std::string& text) {
    const double value = ReadNumber(text);
    FUZZ_CHECK(!std::isnan(value));
    FUZZ_CHECK(!(value == 0 && std::signbit(value)));
    // Letters read the same in either case: E and D, and the hex digits.
    FUZZ_CHECK(ReadNumber(LowerCase(text)) == value);
    if (IsBased(text)) {
        // Unsigned whole numbers, so &HFFFF is 65535.
        FUZZ_CHECK(value >= 0);
        FUZZ_CHECK(std::isinf(value) || std::floor(value) == value);
        return;
    }
    // A decimal number ends at the first character it cannot hold, and
    // nothing after that changes it.
    const std::size_t end = text.find_first_not_of("0123456789.+-EeDd \t\r\n");
    if (end != std::string::npos) FUZZ_CHECK(ReadNumber(std::string_view(text).substr(0, end)) == value);
    // The skipped characters may stand anywhere in it.
    std::string compact;
    for (char c : text) {
        if (!IsSkipped(c)) compact += c;
    }
    FUZZ_CHECK(ReadNumber(compact) == value);
    // A sign in front of an unsigned number negates it, or leaves it as it is.
    std::size_t at = 0;
    while (at < text.size() && IsSkipped(text[at])) ++at;
    if (at < text.size() && (text[at] == '.' || (text[at] >= '0' && text[at] <= '9'))) {
        FUZZ_CHECK(ReadNumber("-" + text) == -value);
        FUZZ_CHECK(ReadNumber("+" + text) == value);
    }
}

}  // namespace
}  // namespace vrt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vrt;
    const std::string typed(reinterpret_cast<const char*>(data), size);
    CheckField(typed);
    CheckNumber(typed);
    if (const std::optional<std::string> field = PromptedField(typed)) CheckNumber(*field);
    return 0;
}
