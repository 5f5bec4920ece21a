// How a run of the tool ends when it cannot go on: the exit status and the message for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace type274run {

enum ExitStatus : int {
    completed = 0,         // every step run, no error counted by the library
    errorsReported = 1,    // every step run, but the library counted errors
    usageError = 2,        // the command line is wrong
    inputError = 3,        // the time series cannot be read or is malformed
    libraryError = 4,      // the component library cannot be loaded or lacks an export
    fileError = 5,         // a file of the run cannot be used or written, or another run holds the log
    simulationEnded = 6,   // the library ended the simulation before its last step
    internalError = 7,     // a fault of the tool itself
    casesFailed = 8,       // a study ended, but some of its cases failed or have not run
};

// What the tool tells when the library ended the simulation with a "Stop" message.
inline constexpr char stoppedByLibrary[] =
    "the library ended the simulation after a Stop message (see the listing and log)";

class RunError : public std::runtime_error {
public:
    RunError(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
    ExitStatus status() const noexcept { return status_; }

private:
    ExitStatus status_;
};

// The tool's form of the exception being handled, to be called in a catch block: a RunError as
// it is, the library's Stop, any other exception as an internal error. Whatever a component
// library throws is converted while that library is loaded, since its type may live there.
RunError handledAsRunError();

}  // namespace type274run
