/*
 * Runs a study's workers as child processes over pipes and reports what happens to them one event
 * at a time. Each worker is this same program, forked and executed with a pipe at its standard
 * input and another at its standard output. One poll loop, behind both next and ready, gathers
 * reply lines and notices ends. Signals reach that loop through a pipe of their own, written by
 * the handler, so a single wait covers everything. A place in the pool is filled by start and
 * emptied when its end is reported or stopAll kills it. The handler's pipe end is shared by the
 * whole process, so two pools must not live at once.
 */
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "RunError.h"
#include "StudyWorkers.h"

namespace type274run {

namespace {

constexpr int interruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int signalExitBase = 128;
constexpr int noDescriptor = -1;

// Written by the signal handler, read by the pool's event loop.
std::atomic<int> interruptWriteEnd{noDescriptor};

// A signal handler may do very little, so this one only loads an atomic and writes the signal's
// number as one byte for nextEvent to read. The pipe does not block: when it is full the byte is
// dropped instead of hanging the study.
extern "C" void tellInterrupt(int signal) {
    const auto byte = static_cast<unsigned char>(signal);
    const ssize_t ignored = ::write(interruptWriteEnd.load(), &byte, 1);
    static_cast<void>(ignored);
}

// One place in the pool. A process of -1 marks it empty, and both descriptors are then
// noDescriptor.
struct Worker {
    pid_t process = -1;
    int requests = noDescriptor;  // the worker's standard input
    int replies = noDescriptor;   // the worker's standard output
    std::string received;         // replies not yet taken
};

// Resets the variable too, so that a second close does nothing and cannot hit a number since given
// to another file.
void closeDescriptor(int& descriptor) {
    if (descriptor != noDescriptor) ::close(descriptor);
    descriptor = noDescriptor;
}

// Blocks until the child has ended and reaps it, or it would stay a zombie. A signal to the study
// can break off the wait with EINTR, so it is taken up again.
WorkerEnd waitFor(pid_t process) {
    int status = 0;
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
    WorkerEnd end;
    if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    } else {
        end.exitStatus = WEXITSTATUS(status);
    }
    return end;
}

}  // namespace

// The processors this process may run on, as a scheduler's CPU set leaves them.
std::size_t processorCount() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<std::size_t>(CPU_COUNT(&allowed));
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::size_t>(online) : 1;
}

// As many as a study can use: the system's limits on processes and open files come first.
std::size_t mostWorkers() {
    constexpr std::size_t plenty = 4096;
    return plenty;
}

// Natively the library's abort is a C++ exception that the worker catches, and a crash ends
// the worker by a signal, which the study reads from its status.
void prepareWorkerForFaults() {}

// A listing still open does not keep its folder from being removed; the next case's listing
// takes its place.
void releaseCaseListing() {}

bool WorkerEnd::endedByStop() const { return false; }

std::optional<int> WorkerEnd::interruption() const {
    for (const int interrupting : interruptingSignals) {
        // The exit status counts only when no signal ended the worker: signal 2 and exit status
        // 130 (128 + 2) both give SIGINT, while signal 11 gives nothing.
        if (signal == interrupting || (!signal && exitStatus == signalExitBase + interrupting)) return interrupting;
    }
    return std::nullopt;
}

std::string WorkerEnd::description() const {
    if (signal) return "was ended by signal " + std::to_string(*signal) + " (" + ::strsignal(*signal) + ")";
    return "exited with status " + std::to_string(exitStatus);
}

struct WorkerPool::Platform {
    std::vector<std::string> arguments;
    std::vector<Worker> workers;
    std::array<int, 2> interrupts{noDescriptor, noDescriptor};
    // In the order of interruptingSignals, so that the destructor gives each signal its own former
    // handling back.
    std::array<struct sigaction, std::size(interruptingSignals)> previousHandlers{};
    struct sigaction previousBrokenPipe {};

    // The next event; nothing when `wait` is false and none is there yet.
    std::optional<WorkerEvent> nextEvent(bool wait);
};

WorkerPool::WorkerPool(std::vector<std::string> arguments, std::size_t workers)
    : platform_(std::make_unique<Platform>()) {
    platform_->arguments = std::move(arguments);
    platform_->workers.resize(workers);
    if (::pipe2(platform_->interrupts.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        throw RunError(internalError, std::string("cannot make a pipe for the study: ") + std::strerror(errno));
    }
    // Must come before the handlers are installed, as the first signal may arrive at once.
    interruptWriteEnd.store(platform_->interrupts[1]);
    struct sigaction tell {};
    tell.sa_handler = tellInterrupt;
    // Holds other signals back while the handler runs. SA_RESTART is not set, so blocked calls
    // return EINTR and the loops here repeat them.
    sigfillset(&tell.sa_mask);
    for (std::size_t i = 0; i < std::size(interruptingSignals); ++i) {
        ::sigaction(interruptingSignals[i], &tell, &platform_->previousHandlers[i]);
    }
    // A worker that has gone is found by its end, not by a signal to the study.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &platform_->previousBrokenPipe);
}

// Workers go first, then the former handlers return, and only then is the pipe closed; a handler
// still installed would write to a closed descriptor.
WorkerPool::~WorkerPool() {
    stopAll();
    for (std::size_t i = 0; i < std::size(interruptingSignals); ++i) {
        ::sigaction(interruptingSignals[i], &platform_->previousHandlers[i], nullptr);
    }
    ::sigaction(SIGPIPE, &platform_->previousBrokenPipe, nullptr);
    interruptWriteEnd.store(noDescriptor);
    for (int& descriptor : platform_->interrupts) closeDescriptor(descriptor);
}

// The place must be empty: a worker still running there would have its descriptors and process
// number overwritten. The place changes only after the fork has succeeded, so a failure leaves it
// as it was.
void WorkerPool::start(std::size_t index) {
    Worker& worker = platform_->workers[index];
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words{program};
    words.insert(words.end(), platform_->arguments.begin(), platform_->arguments.end());
    std::vector<char*> argv;
    // The pointers lead into words, which must not change from here on.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int requests[2];
    int replies[2];
    // Both pipes close on exec, and only the copies that dup2 makes stay open in the worker.
    // Otherwise later workers would inherit these ends too, and the end of this worker's input or
    // output would go unnoticed.
    if (::pipe2(requests, O_CLOEXEC) != 0) {
        throw RunError(internalError, std::string("cannot make a pipe for a worker: ") + std::strerror(errno));
    }
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(requests[0]);
        ::close(requests[1]);
        throw RunError(internalError, std::string("cannot make a pipe for a worker: ") + std::strerror(error));
    }
    const pid_t child = ::fork();
    if (child == 0) {
#if defined(__linux__)
        // A worker does not outlive a study that was killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        // An ignored SIGPIPE would stay ignored across execv, and until then the study's handler
        // would write the child's signals into the study's pipe.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        for (const int signal : interruptingSignals) ::sigaction(signal, &standard, nullptr);
        ::dup2(requests[0], STDIN_FILENO);
        ::dup2(replies[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(internalError);
    }
    // Kept because close may change errno. The study's copies of the child's ends must be closed,
    // or its own writing end would keep the replies from ever ending.
    const int error = errno;
    ::close(requests[0]);
    ::close(replies[1]);
    if (child < 0) {
        ::close(requests[1]);
        ::close(replies[0]);
        throw RunError(internalError, std::string("cannot start a worker process: ") + std::strerror(error));
    }
    worker = Worker{child, requests[1], replies[0], {}};
}

// Waits while the pipe is full. With SIGPIPE ignored, writing to a worker that has gone fails and
// gives false; the worker may have read part of the request by then.
bool WorkerPool::send(std::size_t index, std::string_view request) {
    const Worker& worker = platform_->workers[index];
    while (!request.empty()) {
        const ssize_t written = ::write(worker.requests, request.data(), request.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        request.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Without a time limit nextEvent does not come back empty, so the result is used unchecked. With
// no worker running, only an interrupt ends the wait.
WorkerEvent WorkerPool::next() { return *platform_->nextEvent(true); }

std::optional<WorkerEvent> WorkerPool::ready() { return platform_->nextEvent(false); }

// Each round looks for an interrupt, then for a whole line already received, then for new bytes.
// New bytes are only stored and the loop turns again: when "a\nb" has arrived, "a" is returned and
// "b" stays until its line end comes.
std::optional<WorkerEvent> WorkerPool::Platform::nextEvent(bool wait) {
    for (;;) {
        std::vector<pollfd> watched{{interrupts[0], POLLIN, 0}};
        for (const Worker& worker : workers) {
            if (worker.replies != noDescriptor) watched.push_back({worker.replies, POLLIN, 0});
        }
        // Replies already received come first, unless an interrupt is waiting.
        const int timeoutForBuffered = 0;
        const int waitForever = -1;
        bool buffered = false;
        for (const Worker& worker : workers) buffered = buffered || worker.received.find('\n') != std::string::npos;
        const int readyCount = ::poll(watched.data(), watched.size(), buffered || !wait ? timeoutForBuffered : waitForever);
        if (readyCount < 0) {
            if (errno == EINTR) continue;
            throw RunError(internalError, std::string("cannot wait for the workers: ") + std::strerror(errno));
        }
        if (readyCount == 0 && !buffered) return std::nullopt;
        if (watched[0].revents != 0) {
            unsigned char signal = 0;
            if (::read(interrupts[0], &signal, 1) == 1) {
                WorkerEvent event;
                event.kind = WorkerEvent::Kind::interrupted;
                event.signal = signal;
                return event;
            }
        }
        for (std::size_t index = 0; index < workers.size(); ++index) {
            Worker& worker = workers[index];
            const std::size_t lineEnd = worker.received.find('\n');
            if (lineEnd != std::string::npos) {
                WorkerEvent event;
                event.worker = index;
                event.reply = worker.received.substr(0, lineEnd);
                worker.received.erase(0, lineEnd + 1);
                return event;
            }
        }
        for (std::size_t slot = 1; slot < watched.size(); ++slot) {
            if (watched[slot].revents == 0) continue;
            // Empty places have no slot, so slot numbers and worker numbers differ and the worker
            // is found by its descriptor.
            std::size_t index = 0;
            while (workers[index].replies != watched[slot].fd) ++index;
            Worker& worker = workers[index];
            char block[4096];
            const ssize_t read = ::read(worker.replies, block, sizeof block);
            if (read < 0 && errno == EINTR) continue;
            if (read > 0) {
                worker.received.append(block, static_cast<std::size_t>(read));
                continue;
            }
            // End of file or a failed read counts as the worker's end. Its whole lines were
            // returned in earlier rounds, so only an unfinished one is dropped. Closing its input
            // first lets a worker still reading there see the end before it is waited for.
            closeDescriptor(worker.requests);
            closeDescriptor(worker.replies);
            WorkerEvent event;
            event.kind = WorkerEvent::Kind::ended;
            event.worker = index;
            event.end = waitFor(worker.process);
            worker = Worker{};
            return event;
        }
    }
}

void WorkerPool::stopAll() {
    // Every worker is told first and waited for after, so that they end side by side.
    for (Worker& worker : platform_->workers) {
        // An empty place holds -1, and kill with -1 would signal every process the user may
        // signal.
        if (worker.process < 0) continue;
        ::kill(worker.process, SIGKILL);
        closeDescriptor(worker.requests);
        closeDescriptor(worker.replies);
    }
    for (Worker& worker : platform_->workers) {
        if (worker.process < 0) continue;
        waitFor(worker.process);
        worker = Worker{};
    }
}

}  // namespace type274run
