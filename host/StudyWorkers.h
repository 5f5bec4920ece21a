// The worker processes of a study and what the study needs of the system to run them: one
// POSIX and one Windows side (StudyWorkersPosix.cpp, StudyWorkersWindows.cpp). The study
// process itself never loads the library; each worker runs one case at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace type274run {

// The processors the system offers this process.
std::size_t processorCount();
// The most worker processes one study can wait on at once.
std::size_t mostWorkers();

// Prepares a worker process so that a fault it does not handle (on Windows, a structured
// exception, the library's abort among them) ends it with a status the study can explain.
void prepareWorkerForFaults();
// After a case: the case's listing, to which standard error was connected, is let go, so that
// its folder can be removed while the worker lives.
void releaseCaseListing();

// How a worker process ended.
struct WorkerEnd {
    int exitStatus = 0;                  // meaningful when no signal ended it
    std::optional<int> signal;           // the signal that ended it (POSIX)
    // The signal that interrupted it, when it ended because the user interrupted it: killed by,
    // or exiting with 128 + the number of, SIGINT, SIGTERM or SIGHUP (or a console's Ctrl+C).
    std::optional<int> interruption() const;
    // Whether the library ended the simulation with its "Stop" abort, which on Windows is a
    // structured exception that ends the worker.
    bool endedByStop() const;
    // "was ended by signal 11 (Segmentation fault)", "exited with status 3".
    std::string description() const;
};

struct WorkerEvent {
    enum class Kind { replied, ended, interrupted };
    Kind kind = Kind::replied;
    std::size_t worker = 0;  // for replied and ended
    std::string reply;       // replied: one line, without its end
    WorkerEnd end;           // ended
    int signal = 0;          // interrupted: the signal (SIGINT for a console's Ctrl+C)
};

// Worker processes of this program started with the same arguments, each with its standard
// input and output connected to the study and its standard error the study's. While a pool
// lives, SIGINT, SIGTERM and SIGHUP (or a console's Ctrl+C) become `interrupted` events
// instead of ending the study.
class WorkerPool {
public:
    WorkerPool(std::vector<std::string> arguments, std::size_t workers);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Ends and waits for every worker still running.
    ~WorkerPool();

    // Starts the worker in that place anew; throws RunError with internalError when it cannot.
    void start(std::size_t worker);
    // Writes the request; false when the worker has gone (its end is then an event).
    bool send(std::size_t worker, std::string_view request);
    // The next event: a worker's reply line, a worker's end or an interrupt.
    WorkerEvent next();
    // The next event when one is there already; nothing, without waiting, when none is.
    std::optional<WorkerEvent> ready();
    // Ends every worker at once and waits for them.
    void stopAll();

    struct Platform;

private:
    std::unique_ptr<Platform> platform_;
};

}  // namespace type274run
