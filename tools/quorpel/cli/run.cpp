/*
 * Takes one conversion from opening the input to committing the output, turning input and output
 * errors into exit codes at each stage. The header is read and the streams are planned before the
 * output is opened, so an unusable input ends the run without touching it. The output is committed
 * only after the conversion and the window's check have passed. Other exceptions pass through to
 * the caller.
 */
#include "tools/quorpel/cli/run.h"

#include "tools/quorpel/cli/report.h"
#include "tools/quorpel/convert/convert.h"
#include "tools/quorpel/convert/stream_plan.h"
#include "tools/quorpel/files/input_file.h"
#include "tools/quorpel/files/safe_output.h"
#include "tools/rmff/errors.h"
#include "tools/rmff/io/file_sink.h"
#include "tools/rmff/read/header_reader.h"

#include <new>
#include <optional>
#include <string>

namespace quorpel {

int Run(const Command& command, Console& console) {
    auto inputError = [&](const std::exception& e) {
        console.Error(command.input + ": " + e.what());
        return kExitInput;
    };
    auto outputError = [&](const std::exception& e) {
        console.Error(command.output + ": " + e.what());
        return kExitOutput;
    };
    // Optional so that it can be filled inside the try and still live after it, as the window goes
    // on reading from its source.
    std::optional<InputFile> input;
    try {
        input.emplace(command.input);
        RefuseSameFile(*input, command.output);
    } catch (const rmff::InputError& e) {
        return inputError(e);
    } catch (const rmff::OutputError& e) {
        return outputError(e);
    }
    rmff::Window window(input->Source());
    // The plan points into this header for its dropped streams, so parsed has to stay alive and
    // unchanged while the plan is used.
    rmff::ParsedHeader parsed;
    std::optional<StreamPlan> plan;
    try {
        parsed = rmff::ReadHeader(window);
        for (const auto& object : parsed.header.objects)
            if (auto* m = std::get_if<rmff::MediaProperties>(&object)) console.Line(StreamLine(*m));
        plan.emplace(PlanStreams(parsed.header, command.mode));
    } catch (const rmff::InputError& e) {
        return inputError(e);
    }
    try {
        SafeOutput output(command.output);
        rmff::FileSink sink(output.Fd());
        console.BeginProgress();
        ConversionResult result =
            Convert(window, parsed, *plan, sink,
                    [&](uint64_t done, uint64_t total) { console.Progress(done, total); });
        // An error thrown here or in Convert skips Commit.
        window.Verify();
        console.EndProgress();
        for (const auto& line : OutcomeLines(*plan, result, command.mode, window.Size()))
            console.Line(line);
        // The "wrote" line comes after Commit, so a commit that throws is never reported as
        // written.
        output.Commit();
        console.Line(WroteLine(command.output, *plan, result, command.mode));
    } catch (const rmff::InputError& e) {
        return inputError(e);
    } catch (const rmff::OutputError& e) {
        return outputError(e);
    }
    return kExitOk;
}

int ReportFailure(const std::exception_ptr& failure, Console& console) {
    try {
        // Rethrowing makes the stored exception's type available to the handlers. std::bad_alloc
        // derives from std::exception, so its handler has to come first.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        console.Error("out of memory");
    } catch (const std::exception& e) {
        console.Error(std::string("internal error: ") + e.what());
    } catch (...) {
        console.Error("internal error");
    }
    return kExitFailure;
}

} // namespace quorpel
