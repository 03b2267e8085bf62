#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "entry/LineEntry.h"

namespace vrt {
namespace {

TEST(PromptedField, TakesTheOneFieldOfATypedLine) {
    const struct {
        std::string typed;
        std::optional<std::string> field;
    } cases[] = {
        {"SKILLS.VRT", "SKILLS.VRT"},
        {"  17  ", "17"},
        {"", ""},
        {"   ", ""},
        {"\t7\t", "\t7\t"},  // only the blank counts as a blank
        {"a, b", std::nullopt},
        {",", std::nullopt},
        {"  ,  ", std::nullopt},
        {"\"a, b\"", "a, b"},
        {"  \" a \"  ", " a "},
        {"\"a\" , b", std::nullopt},  // a comma after the closing quote
        {"\"a\" b\"", "a"},           // the rest, without a comma, is dropped
        {"\"a, b", "a, b"},           // no closing quote: the field runs to the end
        {"\"", ""},
        {"a\"b, c\"", std::nullopt},  // a quote that does not open the field quotes nothing
        {"y\"", "y\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed [" + c.typed + "]");
        EXPECT_EQ(PromptedField(c.typed), c.field);
    }
}

}  // namespace
}  // namespace vrt
