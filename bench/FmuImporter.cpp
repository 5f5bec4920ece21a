// Our own importer of the FMI 2.0 FMU: a co-simulation master that runs a series from CSV
// through the FMU's binary, as a user who picks the FMU over type274-run does. It reads the
// time and the two inputs from the first three fields of each row after the header (so the
// series files and the outputs CSV of type274-run both serve), and at each communication point
// steps to it from the one before, sets the inputs, reads the outputs and writes the row as
// type274-run writes its outputs CSV.
// Usage: fmu_importer FMU_BINARY SERIES.csv OUTPUTS.csv
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FmuModel.h"
#include "NumberText.h"
#include "fmi2Functions.h"

namespace {

// The size of both the input and the output buffer, 1 MiB. A line is parsed only once its newline
// is in the input buffer, so a whole line must fit in one block.
constexpr std::size_t blockSize = std::size_t{1} << 20;
constexpr std::size_t longestNumber = type274run::longestRoundTrip;
// The time, two inputs and four outputs of a row. It must agree with the header and with the
// numbers written per row, because the check for room in the output buffer relies on it.
constexpr std::size_t columns = 7;
constexpr char header[] =
    "time,load,entering_temperature,part_load_ratio,leaving_temperature,capacity_to_power,power\n";

// The exit codes. Besides main's returns, referenceOf and Fmu::function end the process with them
// directly, so their callers need no check.
enum Failure { usage = 2, unreadable = 3, unloadable = 4, unwritable = 5, refused = 6 };

fmi2ValueReference referenceOf(std::string_view name) {
    for (const fmu::ModelVariable& variable : fmu::model.variables) {
        if (variable.name == name) return variable.valueReference;
    }
    std::exit(unloadable);
}

// The logger handed over in the callbacks: it gives the FMU a real function to call and drops what
// it is told.
void ignoreMessages(fmi2ComponentEnvironment, fmi2String, fmi2Status, fmi2String, fmi2String, ...) {}

// One write may take fewer bytes than it was given, so the rest is offered again: of 1000 bytes
// with 600 taken, the next call offers 400 from byte 600 on. A result of zero or less ends the
// loop as a failure.
bool writeAll(int file, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(file, bytes, count);
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// The FMU's functions that a co-simulation master calls.
struct Fmu {
    explicit Fmu(void* binary) : binary(binary) {}
    template <typename Function>
    Function* function(const char* name) const {
        void* found = ::dlsym(binary, name);
        if (found == nullptr) std::exit(unloadable);
        return reinterpret_cast<Function*>(found);
    }
    void* binary;
};
// Takes the type and the looked-up text from one name, so that the two cannot disagree. decltype
// does not evaluate the function, so the importer need not link against it.
#define FMU_FUNCTION(fmu, name) ((fmu).function<decltype(name)>(#name))

}  // namespace

int main(int argc, char** argv) {
    constexpr int expectedArguments = 4;
    if (argc != expectedArguments) return usage;
    // RTLD_NOW resolves the binary's undefined functions here, so an unmet dependency fails the
    // load and not a later call in the middle of a series.
    void* binary = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (binary == nullptr) return unloadable;
    const Fmu fmu(binary);
    // All functions are looked up before the files are opened, so a binary that lacks one ends the
    // run before an existing outputs file is truncated.
    auto* instantiate = FMU_FUNCTION(fmu, fmi2Instantiate);
    auto* setupExperiment = FMU_FUNCTION(fmu, fmi2SetupExperiment);
    auto* enterInitializationMode = FMU_FUNCTION(fmu, fmi2EnterInitializationMode);
    auto* exitInitializationMode = FMU_FUNCTION(fmu, fmi2ExitInitializationMode);
    auto* setReal = FMU_FUNCTION(fmu, fmi2SetReal);
    auto* getReal = FMU_FUNCTION(fmu, fmi2GetReal);
    auto* doStep = FMU_FUNCTION(fmu, fmi2DoStep);
    auto* terminate = FMU_FUNCTION(fmu, fmi2Terminate);
    auto* freeInstance = FMU_FUNCTION(fmu, fmi2FreeInstance);

    const int in = ::open(argv[2], O_RDONLY);
    const int out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) return unwritable;

    // The FMU is given the address of this structure, so it must outlive the instance; as a local
    // of main it does.
    const fmi2CallbackFunctions callbacks{ignoreMessages, std::calloc, std::free, nullptr, nullptr};
    const std::string guid(fmu::model.instantiationToken);
    fmi2Component instance = instantiate("importer", fmi2CoSimulation, guid.c_str(), "", &callbacks, fmi2False,
                                         fmi2False);
    if (instance == nullptr) return refused;
    // Looked up once, before the rows. The order fixes what the arrays mean: inputs[0] is the load
    // and inputs[1] the entering temperature, as in the CSV fields, and the outputs follow the
    // header's last four columns.
    const std::array<fmi2ValueReference, 2> inputReferences{referenceOf("load"), referenceOf("entering_temperature")};
    const std::array<fmi2ValueReference, 4> outputReferences{referenceOf("part_load_ratio"),
                                                             referenceOf("leaving_temperature"),
                                                             referenceOf("capacity_to_power"), referenceOf("power")};
    std::array<double, 2> inputs{};
    std::array<double, 4> outputs{};
    double time = 0.0;
    double previousTime = 0.0;
    bool initialised = false;

    std::vector<char> input(blockSize);
    std::vector<char> output(blockSize);
    // The 1 taken off is the string's terminating null, which must not reach the CSV.
    std::memcpy(output.data(), header, sizeof header - 1);
    std::size_t used = sizeof header - 1;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool headerSkipped = false;
    for (;;) {
        // Moves the unfinished line left by the last block to the front, to be completed by the
        // next read. With begin 1048000 and end 1048576, 576 bytes move and up to 1048000 more are
        // read. The ranges can overlap, hence memmove.
        std::memmove(input.data(), input.data() + begin, end - begin);
        end -= begin;
        begin = 0;
        const ssize_t read = ::read(in, input.data() + end, input.size() - end);
        if (read < 0) return unreadable;
        if (read == 0) break;
        end += static_cast<std::size_t>(read);
        for (;;) {
            const char* line = input.data() + begin;
            const auto* newline = static_cast<const char*>(std::memchr(line, '\n', end - begin));
            // No complete line is left: the bytes from begin to end wait for the next read.
            if (newline == nullptr) break;
            begin = static_cast<std::size_t>(newline - input.data()) + 1;
            if (!headerSkipped) {
                headerSkipped = true;
                continue;
            }
            // from_chars stops at the first character after the number, and the 1 added steps over
            // the comma. In "10,3000,25,0.5" this gives time 10, load 3000 and entering
            // temperature 25; the rest of the line is not looked at. It skips no leading spaces,
            // so the fields must have none.
            const char* at = std::from_chars(line, newline, time).ptr + 1;
            at = std::from_chars(at, newline, inputs[0]).ptr + 1;
            std::from_chars(at, newline, inputs[1]);
            // The experiment starts at the first communication point; every later one is
            // reached by a step from the one before.
            if (!initialised) {
                if (setupExperiment(instance, fmi2False, 0.0, time, fmi2False, 0.0) != fmi2OK ||
                    enterInitializationMode(instance) != fmi2OK || exitInitializationMode(instance) != fmi2OK) {
                    return refused;
                }
                initialised = true;
            } else if (doStep(instance, previousTime, time - previousTime, fmi2True) != fmi2OK) {
                return refused;
            }
            // The next step starts from here: rows at times 0, 0.25 and 1 give an initialisation
            // at 0, then steps of 0.25 and 0.75.
            previousTime = time;
            // The inputs are set after the step has reached this row's time, so the outputs are
            // read with this row's own inputs in place, on the first row too, where no step is
            // made.
            if (setReal(instance, inputReferences.data(), inputReferences.size(), inputs.data()) != fmi2OK ||
                getReal(instance, outputReferences.data(), outputReferences.size(), outputs.data()) != fmi2OK) {
                return refused;
            }
            // Makes room for the longest possible row before formatting it, seven numbers with one
            // separator each, because the appends below do not check the buffer's end.
            if (output.size() - used < columns * (longestNumber + 1)) {
                if (!writeAll(out, output.data(), used)) return unwritable;
                used = 0;
            }
            char* to = output.data() + used;
            for (const double value : {time, inputs[0], inputs[1], outputs[0], outputs[1], outputs[2]}) {
                to = type274run::appendRoundTrip(to, value);
                *to++ = ',';
            }
            to = type274run::appendRoundTrip(to, outputs[3]);
            *to++ = '\n';
            used = static_cast<std::size_t>(to - output.data());
        }
    }
    // Writes what the last full buffer left behind; for a series without rows that is the header
    // alone.
    if (!writeAll(out, output.data(), used)) return unwritable;
    // An instance that saw no row was never initialised, and FMI 2.0 does not allow terminating it
    // in that state; it is only freed.
    if (initialised && terminate(instance) != fmi2OK) return refused;
    freeInstance(instance);
    ::close(in);
    // A close can report a write error that came late, so its result decides the exit code.
    return ::close(out) == 0 ? 0 : unwritable;
}
