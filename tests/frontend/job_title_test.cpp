// The window's title for every way a job can stand: before any, running with and without
// progress, and each ending; and the pieces it is made from.
#include "frontend/job_composition.h"
#include "frontend/job_title.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One row of the table: a state, and the whole title and progress kind that must both follow from
// it. Name also becomes part of the test's name, so it has to be unique here and made of letters
// and digits.
struct TitleCase {
    const char* Name;
    TJobTitleState State;
    const char* Title;
    TJobProgress Progress;
};

// Googletest finds this by argument lookup, so a failing row is reported by its name and not as
// raw bytes.
void PrintTo(const TitleCase& row, std::ostream* out) {
    *out << row.Name;
}

class JobTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(JobTitleTest, SaysTheJobAndHowItStands) {
    EXPECT_EQ(JobTitle("Quorpel Gui", GetParam().State), GetParam().Title);
    EXPECT_EQ(JobProgressOf(GetParam().State), GetParam().Progress);
}

// The percent shows for a running job only: 40 gives "40%", an empty value gives no number, and
// the 100, 10 and 20 of ended jobs leave no trace. For a finished run the exit code decides: 0 is
// done, 3 is failed. 3221225477 is above 2147483647, so a code squeezed into a signed 32-bit
// number would come out negative. A tool that could not start gets words in place of its 2.
INSTANTIATE_TEST_SUITE_P(
    States, JobTitleTest,
    ::testing::Values(TitleCase{"NoJobYet", {}, "Quorpel Gui", jpNone},
                      TitleCase{"RunningBeforeItsFirstProgress",
                                {"demux audio", rsRunning, true, 0, std::nullopt},
                                "Quorpel Gui - demux audio",
                                jpRunning},
                      TitleCase{"Running",
                                {"demux audio", rsRunning, true, 0, 40},
                                "Quorpel Gui - demux audio 40%",
                                jpRunning},
                      TitleCase{"Done",
                                {"demux video", rsFinished, false, 0, 100},
                                "Quorpel Gui - demux video - done",
                                jpDone},
                      TitleCase{"FailedWithItsExitCode",
                                {"repair", rsFinished, false, 3, 10},
                                "Quorpel Gui - repair - failed (exit 3)",
                                jpFailed},
                      TitleCase{"WholeExitCode",
                                {"repair", rsFinished, false, 3221225477u, std::nullopt},
                                "Quorpel Gui - repair - failed (exit 3221225477)",
                                jpFailed},
                      TitleCase{"Stopped",
                                {"demux audio", rsStopped, false, 0, 20},
                                "Quorpel Gui - demux audio - stopped",
                                jpNone},
                      TitleCase{"ToolThatCannotStart",
                                {"demux audio", rsProcessFailed, false, 2, std::nullopt},
                                "Quorpel Gui - demux audio - failed (could not run the tool)",
                                jpFailed}),
    [](const auto& row) { return std::string(row.param.Name); });

// The title names the job "GO" prepared: a repair input is a repair whatever the mode choice says.
TEST(JobTitlePieces, TheJobIsNamedAfterThePreparedJobsMode) {
    EXPECT_EQ(JobNameOf(PrepareJob("a.rm", "b.rm", 0, "gui").Mode), "demux audio");
    EXPECT_EQ(JobNameOf(PrepareJob("a.rm", "b.rm", 1, "gui").Mode), "demux video");
    // Mode choice 1 gave "demux video" above; the same 1 with this input gives "repair".
    EXPECT_EQ(JobNameOf(PrepareJob("missing.tmp", "b.rm", 1, "gui").Mode), "repair");
}

TEST(JobTitlePieces, ProgressIsTheLastPercentOfTheProgressLine) {
    EXPECT_EQ(ProgressOf("progress:"), std::nullopt);
    EXPECT_EQ(ProgressOf("progress: 10%"), 10);
    EXPECT_EQ(ProgressOf("progress: 10% 20% 30% 40%"), 40);
    EXPECT_EQ(ProgressOf("progress: 10% 20% 30% 40% 50% 60% 70% 80% 90% 100%"), 100);
    // A percent sign alone is not enough: this 50% belongs to a file name, not to a progress line.
    EXPECT_EQ(ProgressOf("wrote: /v/50% off.rm (audio)"), std::nullopt);
    EXPECT_EQ(ProgressOf("stream 0: audio cook 3.000 s"), std::nullopt);
}

} // namespace
