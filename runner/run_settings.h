// The settings of a run, one value: set on the component and copied whole by each run as it
// starts, so that a change during a run affects only later runs.
#pragma once

#include "runner/run_failure.h"
#include "runner/runner_types.h"

#include <cstdint>
#include <string>

struct TRunSettings {
    std::string CommandLine;
    // Every delivered line is kept in CollectedLines; a caller that streams the lines away turns
    // this off, so that a long run holds no copy of its output.
    bool CollectLines = true;
    // The lines of one chunk of output reach the main thread in one hand-over instead of one
    // each (each still recorded, shown and raised in order): for callers that need speed more
    // than a line-by-line view.
    bool HandOverByChunk = false;
    // With HandOverByChunk, when set: the complete lines of a chunk are raised in one call instead
    // of one OnNewLine each, their texts end to end, each ended by LF whatever its own line break;
    // the open line and echoes still come through OnNewLine, the caller's list and CollectedLines
    // still get each line. For callers that pass the output on: a line costs no call of its own.
    TNewLinesEvent OnNewLines;
    // A line still open is handed over in the pieces that arrive and not kept: each piece is
    // raised as otBeginningOfLine with its new bytes alone, the line's end as otEntireLine with
    // the bytes since the last piece, and the caller's list still shows the whole line. For
    // callers that pass the output on as it comes: a long line without a line end is not held.
    bool OpenLineInPieces = false;
    // A pass that read output or wrote input is followed at once by the next, the 1 ms pause
    // coming only after a pass with nothing to do: a fast child is not held to one pipeful per
    // pause.
    bool PauseOnlyWhenIdle = false;
    // Between passes the worker waits until something happens (output, the child's end, room for
    // queued input that did not fit, newly queued input, a stop, the next time limit) instead of
    // pausing 1 ms: an idle run costs nothing and output is read the moment it arrives. Off: the
    // window's fixed pause.
    bool WaitInsteadOfPause = false;
    // After the child's end, output still arriving through the pipe from a process that holds it
    // (one the child left running) is read until the pipe's end, a stop, the total limit, or
    // until none has come for this many milliseconds; the parent's own copy of the pipe's write
    // end is closed once the child has started, so that the end can be seen. 0: only what was
    // waiting when the child's end was seen, the window's rule.
    std::int32_t DrainAfterExitMs = 0;
    // The child's standard input is the null device: no input pipe is made, a descriptor less
    // for the run, and queued input stays queued. For callers that have nothing to give it.
    bool ChildInputIsNull = false;
    // The child does not outlive this program, however the program ends (killed too): on Linux
    // the system kills it when the worker that started it ends, which is only after the run has
    // reaped it; on Windows its job ends with the program. Off: a child outlives a killed
    // program, the window's rule.
    bool ChildEndsWithProgram = false;
    // The buffer size asked for the child's two pipes, in bytes; 0 keeps the system's default. A
    // larger one lets a fast child go on writing or reading while the worker pauses.
    DWORD PipeBufferBytes = 0;
    std::int32_t MaxTimeAfterBeginning = 0;
    std::int32_t MaxTimeAfterLastOutput = 0;
    // The unit of the two limits, in milliseconds: the window's whole seconds by default; a finer
    // unit ends a run that much closer to its limit.
    std::int32_t TimeLimitUnitMs = 1000;
    // Idle time is the child's silence alone: time the worker waits for the main thread to take
    // lines, or does not run at all (its process stopped), is not counted, and output waiting in
    // the pipe is read before silence is judged. Off: every second since the last recorded line
    // counts, the window's rule.
    bool IdleIsChildSilence = false;
    // When OnTimeLimit is set, a limit does not end the child at once: OnTimeLimit is raised on
    // the worker with the child's process id (to ask it to end), its output is still read, and
    // the child is terminated only if it still runs KillAfterMs later (0: never). The run ends
    // as timed out either way.
    TTimeLimitEvent OnTimeLimit;
    std::int32_t KillAfterMs = 0;
    TShowWindow ShowWindow = swHIDE;
    TCreationFlag CreationFlag = fCREATE_NEW_CONSOLE;
    DWORD PriorityClass = NORMAL_PRIORITY_CLASS;
    TNewLineEvent OnNewLine;
    TTerminateEvent OnTerminated;
    // A caller that reports failures its own way (or reads Failure() afterwards) replaces or
    // clears it.
    TRunFailureEvent OnFailure = ShowFailureInErrorBox;
};
