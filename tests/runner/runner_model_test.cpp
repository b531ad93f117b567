/*
 * Checks what the runner can show without starting a child: its defaults, who owns what, the
 * numbers behind its enums and the counting of its watchdog. The watchdog tests call Tick
 * themselves instead of waiting for a timer, so a hundred counted seconds pass at once and the
 * counts are exact. StartCounting has to come first, since it sets the counters that the ticks
 * then raise.
 */
#include "runner/console_runner.h"

#include <gtest/gtest.h>

namespace {

TEST(RunnerModelTest, Defaults) {
    TConsoleRunner runner(nullptr);
    EXPECT_EQ(runner.CommandLine, "");
    EXPECT_FALSE(runner.InputToOutput);
    // Zero switches a limit off, as the rows with zero limits in the watchdog's table show, so a
    // new runner lets a child run as long as it likes.
    EXPECT_EQ(runner.MaxTimeAfterBeginning, 0);
    EXPECT_EQ(runner.MaxTimeAfterLastOutput, 0);
    EXPECT_EQ(runner.ShowWindow, swHIDE);
    EXPECT_EQ(runner.CreationFlag, fCREATE_NEW_CONSOLE);
    EXPECT_EQ(runner.PriorityClass, 0x20u);
    // The window's rules: whole seconds, every second since the last line, an immediate end, a
    // hand-over per line, an open line delivered whole, a pause after every pass, the system's
    // pipes.
    EXPECT_EQ(runner.TimeLimitUnitMs, 1000);
    EXPECT_FALSE(runner.IdleIsChildSilence);
    EXPECT_FALSE(runner.OnTimeLimit);
    EXPECT_EQ(runner.ProcessId(), 0u);
    EXPECT_FALSE(runner.HandOverByChunk);
    EXPECT_FALSE(runner.OpenLineInPieces);
    EXPECT_FALSE(runner.PauseOnlyWhenIdle);
    EXPECT_EQ(runner.PipeBufferBytes, 0u);
    EXPECT_EQ(runner.RunState(), rsStarting);
    EXPECT_EQ(runner.ResultCode(), 0u);
    EXPECT_EQ(runner.OutputReturnCode(), rcCRLF);
    EXPECT_EQ(runner.Watchdog(), nullptr);
    EXPECT_EQ(runner.TargetLines(), nullptr);
    EXPECT_EQ(runner.CollectedLines()->Count(), 0);
    EXPECT_EQ(runner.PendingInput()->Count(), 0);
    EXPECT_FALSE(runner.Running());
}

TEST(RunnerModelTest, TheRunnerIsOwnedAndNeverOwnsItsTarget) {
    TStringList target;
    target.Add("kept");
    {
        // The target is declared outside this block, so the owner and its runner are gone while
        // the list is still in use.
        TComponent owner(nullptr);
        auto* runner = new TConsoleRunner(&owner);
        runner->SetTargetLines(&target);
        runner->SetTargetLines(&target);
        EXPECT_EQ(runner->TargetLines(), &target);
        runner->SetTargetLines(nullptr);
        EXPECT_EQ(runner->TargetLines(), nullptr);
        runner->SetTargetLines(&target);
        EXPECT_EQ(owner.ComponentCount(), 1);
    }
    // The owner freed the runner; the target list outlives it, still usable and untouched
    // (AddressSanitizer would report a list the runner had freed).
    target.Add("after");
    EXPECT_EQ(target.ToVector(), (std::vector<std::string>{"kept", "after"}));
}

TEST(RunnerModelTest, ValueTables) {
    // Several names share a number, such as 3 for swMAXIMIZE and swSHOWMAXIMIZED, so a number
    // cannot be turned back into one name.
    const std::pair<TShowWindow, WORD> shows[] = {
        {swHIDE, 0},          {swMAXIMIZE, 3},       {swMINIMIZE, 6},
        {swRESTORE, 9},       {swSHOW, 5},           {swSHOWDEFAULT, 10},
        {swSHOWMAXIMIZED, 3}, {swSHOWMINIMIZED, 2},  {swSHOWMINNOACTIVE, 7},
        {swSHOWNA, 8},        {swSHOWNOACTIVATE, 4}, {swSHOWNORMAL, 1},
    };
    for (auto [value, number] : shows)
        EXPECT_EQ(ShowWindowValue(value), number) << int(value);
    const std::pair<TCreationFlag, DWORD> flags[] = {
        {fCREATE_DEFAULT_ERROR_MODE, 0x4000000}, {fCREATE_NEW_CONSOLE, 0x10},
        {fCREATE_NEW_PROCESS_GROUP, 0x200},      {fCREATE_SEPARATE_WOW_VDM, 0x800},
        {fCREATE_SHARED_WOW_VDM, 0x1000},        {fCREATE_SUSPENDED, 0x4},
        {fCREATE_UNICODE_ENVIRONMENT, 0x400},    {fDEBUG_PROCESS, 0x1},
        {fDEBUG_ONLY_THIS_PROCESS, 0x2},         {fDETACHED_PROCESS, 0x8},
    };
    for (auto [value, number] : flags)
        EXPECT_EQ(CreationFlagValue(value), number) << int(value);
    EXPECT_STREQ(RunStateName(rsTimedOut), "rsTimedOut");
    EXPECT_EQ(int(rsTimedOut), 10);
}

TEST(WatchdogTest, CountsTicksAndResetsIdle) {
    TRunWatchdog watchdog(nullptr);
    EXPECT_FALSE(watchdog.Enabled());
    watchdog.StartCounting();
    EXPECT_TRUE(watchdog.Enabled());
    EXPECT_EQ(watchdog.Interval(), 1000u);
    watchdog.Tick(&watchdog);
    watchdog.Tick(&watchdog);
    EXPECT_EQ(watchdog.SecondsSinceStart(), 2);
    // Only the idle count returns to zero: after two ticks, the reset and a third tick, the start
    // count is 3 and the idle count 1.
    watchdog.ResetIdle();
    watchdog.Tick(&watchdog);
    EXPECT_EQ(watchdog.SecondsSinceStart(), 3);
    EXPECT_EQ(watchdog.SecondsSinceOutput(), 1);
    watchdog.StopCounting();
    EXPECT_FALSE(watchdog.Enabled());
    watchdog.StartCounting();
    EXPECT_EQ(watchdog.SecondsSinceStart(), 0);
}

TEST(WatchdogTest, AUnitFinerThanASecondFollowsTheClockAlone) {
    TRunWatchdog watchdog(nullptr);
    watchdog.StartCounting();
    watchdog.ResetIdle();
    // The second's tick that comes just after an output is no second of silence.
    watchdog.Tick(&watchdog);
    // The last argument makes the unit one millisecond, so the idle limit is 500 ms. Were the tick
    // taken as 1000 ms of silence, the limit would count as passed although almost no time has
    // gone by.
    EXPECT_FALSE(watchdog.TimeLimitExceeded(0, 500, 1));
}

TEST(WatchdogTest, ALimitIsExceededOnceItsCounterHasPassedIt) {
    struct Case {
        int MaxBeginning, MaxIdle, Ticks, IdleTicks;
        bool Exceeded;
    };
    // A limit must be passed, not just reached: with 5, five ticks are allowed and the sixth
    // exceeds it. Zero and negative limits are off, and either limit is enough on its own.
    const Case cases[] = {
        {5, 0, 5, 5, false},       {5, 0, 6, 6, true},   {0, 0, 100, 100, false},
        {-1, -3, 100, 100, false}, {0, 3, 10, 3, false}, {0, 3, 10, 4, true},
        {2, 0, 3, 0, true},        {10, 3, 4, 4, true},
    };
    for (const auto& c : cases) {
        TRunWatchdog watchdog(nullptr);
        watchdog.StartCounting();
        for (int i = 0; i < c.Ticks; ++i) {
            // Resets just before the last IdleTicks ticks: with 10 and 4 that is at i = 6, so
            // ticks 6 to 9 leave an idle count of 4. With IdleTicks 0 no reset happens, which does
            // not matter in that row because its idle limit is off.
            if (i == c.Ticks - c.IdleTicks) watchdog.ResetIdle();
            watchdog.Tick(&watchdog);
        }
        EXPECT_EQ(watchdog.TimeLimitExceeded(c.MaxBeginning, c.MaxIdle), c.Exceeded)
            << c.MaxBeginning << " " << c.MaxIdle << " " << c.Ticks << " " << c.IdleTicks;
    }
}

} // namespace
