#include "runner/console_runner.h"

#include "platform/support/scope_exit.h"
#include "platform/toolkit/core/main_thread.h"
#include "runner/run_link.h"
#include "runner/runner_thread.h"

#include <algorithm>
#include <chrono>

namespace {
// A worker told to stop ends within a few passes; this only bounds a hung OnTerminated handler.
constexpr auto WorkerEndTimeout = std::chrono::seconds(10);
} // namespace

TConsoleRunner::TConsoleRunner(TComponent* AOwner)
    : TComponent(AOwner), FCollectedLines(std::make_unique<TStringList>()),
      FPendingInput(std::make_unique<TStringList>()),
      FLock(std::make_unique<TMultiReadExclusiveWriteSynchronizer>()) {
    // Newly queued input ends a waiting run's wait.
    FPendingInput->OnChange = [this](TObject*) { WakeCurrentRun(); };
}

TConsoleRunner::~TConsoleRunner() {
    Stop();
    for (auto& link : FRuns) {
        std::lock_guard guard(link->Lock);
        link->ComponentGone = true;
        if (!link->Finished) link->Worker->Terminate();
        link->Wake();
    }
    // The workers touch nothing of the component any more, but waiting for them means their
    // children are ended before the program can go on to exit.
    TMainThread::Instance().RunUntil(
        [this] {
            return std::all_of(FRuns.begin(), FRuns.end(),
                               [](const auto& link) { return link->Finished.load(); });
        },
        WorkerEndTimeout, false);
    delete FWatchdog;
}

void TConsoleRunner::SetTargetLines(TStrings* lines) {
    // Writers of the binding exclude each other; the update that reads it runs on the caller's own
    // thread, so it needs no read side.
    FLock->BeginWrite();
    ScopeExit release([this] { FLock->EndWrite(); });
    if (lines != FTargetLines) FTargetLines = lines;
}

void TConsoleRunner::Start() {
    if (CommandLine.empty()) return;
    Stop();
    std::erase_if(FRuns, [](const auto& link) {
        std::lock_guard guard(link->Lock);
        link->Superseded = true;
        return link->Finished.load();
    });
    if (!FWatchdog) FWatchdog = new TRunWatchdog(this);
    FCollectedLines->Clear();

    auto link = std::make_shared<TRunLink>(TComponentParts{this, &FResults, FCollectedLines.get(),
                                                           FPendingInput.get(), &FTargetLines,
                                                           &InputToOutput, FWatchdog});
    FRuns.push_back(link);
    SetCurrent(link);
    new TRunnerThread(*this, link);
}

void TConsoleRunner::SetCurrent(std::shared_ptr<TRunLink> link) {
    std::lock_guard guard(FCurrentLock);
    FCurrent = std::move(link);
}

void TConsoleRunner::WakeCurrentRun() {
    std::lock_guard guard(FCurrentLock);
    if (FCurrent) FCurrent->Wake();
}

void TConsoleRunner::Stop() {
    if (!FCurrent) return;
    {
        std::lock_guard guard(FCurrent->Lock);
        if (!FCurrent->Finished) {
            FCurrent->Worker->SetFreeOnTerminate(true);
            FCurrent->Worker->Terminate();
        }
    }
    FCurrent->Wake();
    SetCurrent(nullptr);
}

void TConsoleRunner::CloseInput() {
    if (!FCurrent) return;
    {
        std::lock_guard guard(FCurrent->Lock);
        FCurrent->InputEndRequested = true;
    }
    FCurrent->Wake();
}

bool TConsoleRunner::Running() const {
    // Asked in every pass of a caller's pump: it takes no lock a worker might wait for.
    return std::any_of(FRuns.begin(), FRuns.end(),
                       [](const auto& link) { return !link->Finished.load(); });
}
