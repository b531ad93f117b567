#include "runner/run_failure.h"

#include "platform/toolkit/core/application_core.h"

void ShowFailureInErrorBox(TObject*, const TRunFailure& failure) {
    if (!failure.Message.empty()) Application().ShowErrorBox(failure.Message);
}
