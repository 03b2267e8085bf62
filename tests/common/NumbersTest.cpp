/*
 * Pins how integers are padded into text and how doubles become whole numbers or are tested
 * against the bounds of a signed 16-bit value.
 */
#include <gtest/gtest.h>

#include "common/Numbers.h"

namespace vrt {
namespace {

TEST(FormatNumber, BlankOrMinusDigitsTrailingBlank) {
    EXPECT_EQ(FormatNumber(17), " 17 ");
    EXPECT_EQ(FormatNumber(0), " 0 ");
    EXPECT_EQ(FormatNumber(-5), "-5 ");
    EXPECT_EQ(FormatNumber(100000), " 100000 ");
    // Written as a subtraction because 9223372036854775808 on its own does not fit in a long long.
    EXPECT_EQ(FormatNumber(-9223372036854775807LL - 1), "-9223372036854775808 ");
}

TEST(Conversions, RoundHalfEvenAndIntegerPart) {
    struct Case { double value, rounded, integerPart; };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. IntegerPart goes down, not
    // toward zero, so -2.5 gives -3.
    const Case cases[] = {
        {2.5, 2, 2}, {3.5, 4, 3}, {0.5, 0, 0}, {1.5, 2, 1}, {0.6, 1, 0},
        {17.5, 18, 17}, {40.9, 41, 40}, {-2.5, -2, -3}, {-0.4, -0, -1}, {7, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
        EXPECT_EQ(IntegerPart(c.value), c.integerPart) << c.value;
    }
}

TEST(Conversions, SixteenBitRange) {
    EXPECT_TRUE(FitsInt16(32767));
    EXPECT_TRUE(FitsInt16(-32768));
    EXPECT_FALSE(FitsInt16(32768));
    EXPECT_FALSE(FitsInt16(-32769));
}

}  // namespace
}  // namespace vrt
