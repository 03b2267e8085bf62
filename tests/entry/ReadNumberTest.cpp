#include "entry/ReadNumber.h"

#include <gtest/gtest.h>

#include <string>

#include "common/Numbers.h"

namespace vrt {
namespace {

struct NumberCase {
    std::string text;
    double value;
};

TEST(ReadNumber, ReadsTheNumberAtTheStartOfTheText) {
    const NumberCase cases[] = {
        {"17", 17},
        {"1 7", 17},
        {"2.5", 2.5},
        {"abc", 0},
        {"", 0},
        {"&HFF", 255},
        // signs, blanks around and inside
        {"-12", -12},
        {"+12", 12},
        {"- 1 2", -12},
        {"  42  ", 42},
        {"-0", 0},
        {"-", 0},
        {".", 0},
        {".5", 0.5},
        {"5.", 5},
        // tabs, carriage returns and line feeds are skipped like blanks
        {"1\t7", 17},
        {"1\r\n7", 17},
        {"\t\r\n3", 3},
        {"2 . 5", 2.5},
        // exponents, E or D, either case, optionally signed
        {"1E3", 1000},
        {"1e3", 1000},
        {"2D2", 200},
        {"2d-1", 0.2},
        {"1.5E+2", 150},
        {"1 E 2", 100},
        {"1E", 1},
        {"1E-", 1},
        {"E5", 0},
        // hexadecimal and octal, either case
        {"&hff", 255},
        {"&O17", 15},
        {"&o17", 15},
        {"  &H10", 16},
        {"&HFFFF", 65535},
        {"&H", 0},
        {"&O8", 0},
        {"&17", 0},
        {"-&HFF", 0},
        // reading stops at the first character that cannot continue the number
        {"17abc", 17},
        {"12,5", 12},
        {"1.2.3", 1.2},
        {"1E2E3", 100},
        {"&HFG", 15},
        {"&O178", 15},
        {"&H F", 0},
        {"3-4", 3},
        // past 16 bits
        {"40000", 40000},
        {"1E10", 1e10},
        {"-32769", -32769},
    };
    for (const NumberCase& c : cases) {
        EXPECT_DOUBLE_EQ(ReadNumber(c.text), c.value) << "text \"" << c.text << "\"";
    }
}

TEST(ReadNumber, ValuesBeyondSixteenBitsAreOutOfRangeForTheCaller) {
    const struct {
        std::string text;
        bool fits;
    } cases[] = {
        {"32767", true},   {"-32768", true},  {"32768", false}, {"-32769", false},
        {"40000", false},  {"1E10", false},   {"1E99999", false}, {"-1D99999", false},
        {"&H7FFF", true},  {"&H8000", false}, {"&O77777", true},  {"&O100000", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitsInt16(ReadNumber(c.text)), c.fits) << "text \"" << c.text << "\"";
    }
}

}  // namespace
}  // namespace vrt
