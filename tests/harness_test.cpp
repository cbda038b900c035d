// A program of the test set-up itself: one test with two failed checks. It must print both and
// exit 1, in every build and under wine on every route; tests/check_failing_program.cmake runs it.
#include <gtest/gtest.h>

#include <string>

TEST(Harness, ReportsEveryFailure) {
    EXPECT_EQ(std::string("x"), "");
    EXPECT_EQ(1, 2);
}
