// TConsoleRunner runs one console command line at a time: it starts the child on pipes, delivers
// its output as lines to the caller's list on the main thread, feeds it queued input, enforces two
// time limits and records how the run ended.
#pragma once

#include "platform/toolkit/core/component.h"
#include "platform/toolkit/core/rw_lock.h"
#include "platform/toolkit/core/string_list.h"
#include "runner/run_failure.h"
#include "runner/run_results.h"
#include "runner/run_settings.h"
#include "runner/run_watchdog.h"
#include "runner/runner_types.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct TRunLink;

class TConsoleRunner : public TComponent, public TRunSettings {
public:
    explicit TConsoleRunner(TComponent* AOwner);
    // Stops a run in progress, ends its child and waits (serving hand-overs) until its worker no
    // longer needs anything of the component.
    ~TConsoleRunner() override;

    // The one setting a run reads while it goes, at every input item; the others are
    // TRunSettings, copied by each run as it starts.
    std::atomic<bool> InputToOutput{false};

    // The caller's list that shows the lines; never owned.
    TStrings* TargetLines() const { return FTargetLines; }
    void SetTargetLines(TStrings* lines);

    // Results of the current or latest run; written by its worker, readable from any thread.
    TRunState RunState() const { return FResults.RunState.load(); }
    DWORD ResultCode() const { return FResults.ResultCode.load(); }
    TReturnCode OutputReturnCode() const { return FResults.OutputReturnCode.load(); }
    // The running child's process id, 0 while none runs: for a caller that passes signals on.
    DWORD ProcessId() const { return FResults.ProcessId.load(); }
    // How the latest run failed; none while it has not (also while it runs).
    std::optional<TRunFailure> Failure() const { return FResults.Failure(); }

    TStringList* CollectedLines() const { return FCollectedLines.get(); }
    TStringList* PendingInput() const { return FPendingInput.get(); }
    TRunWatchdog* Watchdog() const { return FWatchdog; }

    // Caller's thread (the main thread).
    void Start();
    void Stop();
    // Closes the child's standard input once every item queued before this call is written; items
    // queued afterwards stay queued.
    void CloseInput();
    // True while a worker of this component has not ended yet, also one let go by Stop.
    bool Running() const;

private:
    void WakeCurrentRun();
    void SetCurrent(std::shared_ptr<TRunLink> link);

    // Declared so that they are freed in the order lock, PendingInput, CollectedLines.
    std::unique_ptr<TStringList> FCollectedLines;
    std::unique_ptr<TStringList> FPendingInput;
    std::unique_ptr<TMultiReadExclusiveWriteSynchronizer> FLock;
    TRunWatchdog* FWatchdog = nullptr;
    TStrings* FTargetLines = nullptr;

    // Written by the runs through their links.
    TRunResults FResults;

    std::shared_ptr<TRunLink> FCurrent;
    // Guards FCurrent against the wake-up that a change of PendingInput raises on any thread.
    std::mutex FCurrentLock;
    // Every run whose worker has not ended yet, the current one included.
    std::vector<std::shared_ptr<TRunLink>> FRuns;
};
