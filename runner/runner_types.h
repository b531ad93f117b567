// The runner's enumerations with their Windows values, its event types and its errors.
#pragma once

#include "platform/toolkit/core/object.h"
#include "platform/winapi/winapi.h"

#include <cstdint>
#include <string>
#include <string_view>

// An otBeginningOfLine text is a line that may still grow: the next delivery carries the whole
// line so far, not just the addition, so "ab" is followed by "abc".
enum TOutputType : std::uint8_t { otEntireLine, otBeginningOfLine };

enum TReturnCode : std::uint8_t { rcCRLF, rcLF };

// These are positions in the table of ShowWindowValue, not Windows constants: swMAXIMIZE is 1
// while SW_MAXIMIZE is 3, so a value must be converted before Windows gets it.
enum TShowWindow : std::uint8_t {
    swHIDE,
    swMAXIMIZE,
    swMINIMIZE,
    swRESTORE,
    swSHOW,
    swSHOWDEFAULT,
    swSHOWMAXIMIZED,
    swSHOWMINIMIZED,
    swSHOWMINNOACTIVE,
    swSHOWNA,
    swSHOWNOACTIVATE,
    swSHOWNORMAL
};

// The values count up from 0 and are not bits, so they can only be combined after
// CreationFlagValue has converted each one.
enum TCreationFlag : std::uint8_t {
    fCREATE_DEFAULT_ERROR_MODE,
    fCREATE_NEW_CONSOLE,
    fCREATE_NEW_PROCESS_GROUP,
    fCREATE_SEPARATE_WOW_VDM,
    fCREATE_SHARED_WOW_VDM,
    fCREATE_SUSPENDED,
    fCREATE_UNICODE_ENVIRONMENT,
    fDEBUG_PROCESS,
    fDEBUG_ONLY_THIS_PROCESS,
    fDETACHED_PROCESS
};

// RunStateName is indexed by these numbers; a new state needs its name at the same position there.
enum TRunState : std::uint8_t {
    rsStarting,
    rsStartFailed,
    rsCreatingPipes,
    rsPipesFailed,
    rsCreatingProcess,
    rsProcessFailed,
    rsRunning,
    rsRunFailed,
    rsFinished,
    rsStopped,
    rsTimedOut
};

// The Windows show command and creation flag each value selects.
WORD ShowWindowValue(TShowWindow value);
DWORD CreationFlagValue(TCreationFlag value);
const char* RunStateName(TRunState state);

using TNewLineEvent =
    std::function<void(TObject* Sender, const std::string& NewLine, TOutputType OutputType)>;
// Lines: complete lines end to end, each ended by LF.
using TNewLinesEvent = std::function<void(TObject* Sender, std::string_view Lines)>;
using TTerminateEvent = std::function<void(TObject* Sender, DWORD ExitCode)>;
using TTimeLimitEvent = std::function<void(TObject* Sender, DWORD ProcessId)>;

class TCreatePipeError : public Exception {
public:
    using Exception::Exception;
};

class TCreateProcessError : public Exception {
public:
    using Exception::Exception;
};
