#include "entry/ReadNumber.h"

#include <cstdlib>
#include <string>

namespace vrt {

namespace {

// Characters that a decimal number may hold anywhere without ending it.
bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal or octal digit, or -1 when c is none in that base.
int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

// &H and &O numbers: the digits right after the prefix, as an unsigned value,
// so that &HFFFF is 65535 and out of range rather than -1.
double ReadBased(std::string_view digits, int base) {
    double value = 0;
    for (char c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0) break;
        value = value * base + digit;
    }
    return value;
}

// Walks a decimal number, dropping the skipped characters, and hands the
// compacted text to strtod so the value is the correctly rounded one.
double ReadDecimal(std::string_view text) {
    std::string number;
    size_t at = 0;
    auto skip = [&] { while (at < text.size() && IsSkipped(text[at])) ++at; };
    auto take = [&](auto accepts) {
        for (skip(); at < text.size() && accepts(text[at]); skip()) number += text[at++];
    };
    skip();
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
    take(IsDigit);
    skip();
    if (at < text.size() && text[at] == '.') {
        number += text[at++];
        take(IsDigit);
    }
    if (number.find_first_of("0123456789") == std::string::npos) return 0;
    skip();
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        std::string exponent = "e";
        ++at;
        skip();
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent += text[at++];
        const size_t signLength = exponent.size();
        for (skip(); at < text.size() && IsDigit(text[at]); skip()) exponent += text[at++];
        // An E without digits after it leaves the mantissa alone.
        if (exponent.size() > signLength) number += exponent;
    }
    const double value = std::strtod(number.c_str(), nullptr);
    return value == 0 ? 0 : value;  // no negative zero from "-0"
}

}  // namespace

double ReadNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && IsSkipped(text[at])) ++at;
    if (at + 1 < text.size() && text[at] == '&') {
        const char kind = text[at + 1];
        if (kind == 'H' || kind == 'h') return ReadBased(text.substr(at + 2), 16);
        if (kind == 'O' || kind == 'o') return ReadBased(text.substr(at + 2), 8);
        return 0;
    }
    return ReadDecimal(text.substr(at));
}

}  // namespace vrt
