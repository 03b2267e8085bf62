// The error tone of the terminal platform, run for real in a child process
// on a pseudo-terminal: the terminal's bell, rung at once, once for tones
// asked for one upon another, as a burst of refused keys asks for them.

#include <gtest/gtest.h>

#include <string>

#include "PtyChild.h"

namespace vrt {
namespace {

constexpr char Bell = '\a';

// The bells in the output, not counting those that end an operating system
// command (ESC ], as the colours' reset at the start sends), which may also
// end in ESC \.
int BellsRung(const std::string& output) {
    int bells = 0;
    bool inCommand = false;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\x1b' && i + 1 < output.size()) {
            if (output[i + 1] == ']') inCommand = true;
            if (output[i + 1] == '\\') inCommand = false;
        }
        if (output[i] == Bell) {
            if (!inCommand) ++bells;
            inCommand = false;
        }
    }
    return bells;
}

void BuzzInBursts(Platform& platform, int report) {
    const double start = platform.monotonicMs();
    for (int n = 0; n < 200; ++n) platform.buzz();
    Report(report, std::to_string(platform.monotonicMs() - start));
    platform.waitKey();
    platform.buzz();
    Report(report, "again");
    platform.waitKey();
}

TEST(TerminalTone, ABurstOfTonesRingsOnceAndHoldsNothingUp) {
    PtyChild child(BuzzInBursts);
    ASSERT_GT(child.pid, 0);
    const std::string took = child.NextReport();
    ASSERT_FALSE(took.empty());
    EXPECT_LT(std::stod(took), 50.0) << "200 tones asked for, in ms";
    child.WaitUntilQuiet();
    EXPECT_EQ(BellsRung(child.output), 1);
    // A tone after a pause rings again.
    child.Type("x");
    ASSERT_EQ(child.NextReport(), "again");
    child.WaitUntilQuiet();
    EXPECT_EQ(BellsRung(child.output), 2);
    child.Type("q");
    EXPECT_EQ(child.WaitForEnd(), 0);
}

}  // namespace
}  // namespace vrt
