// How a run failed, kept with its results, and the window's way of telling the user.
#pragma once

#include "platform/toolkit/core/object.h"
#include "runner/runner_types.h"

#include <functional>
#include <string>

struct TRunFailure {
    // The stage that failed (rsStarting, rsCreatingPipes, rsCreatingProcess or rsRunning); the
    // run ends in the state that follows it.
    TRunState Stage = rsStarting;
    DWORD SystemError = ERROR_SUCCESS;
    // The system's text for SystemError, taken on the worker that met it.
    std::string SystemText;
    // What the user is told; empty for a failure that is not shown (an error that ended the
    // poll loop).
    std::string Message;
};

// Raised once on the worker, after OnTerminated and after the results record the failure.
using TRunFailureEvent = std::function<void(TObject* Sender, const TRunFailure& Failure)>;

// The window's rule, the component's default: a failure with a message goes to the
// application's error box.
void ShowFailureInErrorBox(TObject* Sender, const TRunFailure& failure);
