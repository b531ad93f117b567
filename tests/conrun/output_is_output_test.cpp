// Any bytes the child prints are its output, on both systems: those that make no line still
// keep an idle limit away.
#include "tests/conrun/conrun_run.h"

#include <gtest/gtest.h>

namespace {

using namespace conrun_test;

TEST(ConrunOutput, NulBytesAloneKeepTheIdleLimitAway) {
    std::vector<std::string> args{"-i", "1", "--", ChildPath()};
    // 1.5 s of NULs, one every 0.3 s, under an idle limit of 1 s.
    for (int i = 0; i < 5; ++i)
        args.insert(args.end(), {"out", R"(\0)", "sleep", "300"});
    args.insert(args.end(), {"out", R"(end\n)", "exit", "5"});
    const Finished finished = RunConrun(args);
    EXPECT_EQ(finished.status, 5u);
    EXPECT_EQ(finished.out, "end\n");
}

} // namespace
