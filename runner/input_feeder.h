// A run's input feeding: the component's queued items to the child's input, in order, without
// blocking the worker (the pipe takes what fits, the rest goes in a later pass); each written item
// is echoed when InputToOutput is set at that moment. Once the caller asked for the end of input
// and the queue is written, the child's input is closed. Owned by the run's worker.
#pragma once

#include "platform/winapi/winapi.h"
#include "runner/run_link.h"

#include <cstddef>
#include <functional>
#include <string>

class TInputFeeder {
public:
    using TStopRequested = std::function<bool()>;
    using TEcho = std::function<void(const std::string& item)>;

    TInputFeeder(TRunLink& link, TStopRequested stopRequested, TEcho echo);

    // Takes the parent's end of the child's input pipe over; null for a child without one.
    void Attach(HANDLE inputWrite);
    // One pass: writes what the child takes of the queue; true if it took anything.
    bool Feed();
    // Closes the parent's end, unless the feeding closed it already.
    void Close();
    // The parent's end while the last pass left queued bytes the pipe had no room for; else null.
    HANDLE WaitingForRoom() const { return FPipeFull && !FClosed ? FInputWrite : nullptr; }

private:
    // Writes what the pipe takes of item; true once all of it is written.
    bool Write(const std::string& item);

    TRunLink& FLink;
    TStopRequested FStopRequested;
    TEcho FEcho;
    HANDLE FInputWrite = nullptr;
    // Bytes of the first queued item already written.
    std::size_t FWritten = 0;
    // The child's input is closed, by the child or on request; what is still queued stays queued.
    bool FClosed = false;
    bool FPipeFull = false;
};
