// The floor of the main job: the least any host must do to run a series from CSV through the
// library and write the outputs CSV. It reads the file in large blocks, converts the three
// numbers of each row with the host's own reader of numbers, makes the library's calls (headers,
// version query, initialisation, one call per row, closing summary), converts the row's seven
// numbers with the host's own writer of numbers and writes the same bytes as type274-run, in
// large blocks. It checks nothing.
// Usage: main_job_floor LIBRARY SERIES.csv OUTPUTS.csv
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "Type274Descriptor.h"
#include "NumberText.h"
#include "type274.h"

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;
constexpr std::size_t longestNumber = type274run::longestRoundTrip;
constexpr std::size_t columns = 7;
constexpr char header[] =
    "time,load,entering_temperature,part_load_ratio,leaving_temperature,capacity_to_power,power\n";

// Each pointer takes its type from the library's own header declaration, so a changed signature
// there shows up here at compile time, although the functions are looked up by name at run time.
struct Library {
    decltype(&TYPE274) type274;
    decltype(&MESSAGES) messages;
    decltype(&ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS) numberOfErrors;
    decltype(&ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS) numberOfWarnings;
};

// Makes a MESSAGES call that carries only a code: both texts are a single blank, whose lengths are
// the two trailing ones, and the unit and type numbers are zero.
void special(const Library& library, std::int32_t code) {
    const std::int32_t none = 0;
    library.messages(&code, " ", " ", &none, &none, 1, 1);
}

// One write may take fewer bytes than asked, so the loop goes on from the first unwritten byte
// until none are left. A count of zero succeeds without a system call.
bool writeAll(int file, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(file, bytes, count);
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status tells the failures apart: 2 for the argument count, 3 for reading the
    // series, 4 for loading the library, 5 for opening, writing or closing a file.
    if (argc != 4) return 2;
    void* handle = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return 4;
    const Library library{reinterpret_cast<decltype(&TYPE274)>(::dlsym(handle, "TYPE274")),
                          reinterpret_cast<decltype(&MESSAGES)>(::dlsym(handle, "MESSAGES")),
                          reinterpret_cast<decltype(&ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS)>(
                              ::dlsym(handle, "ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS")),
                          reinterpret_cast<decltype(&ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS)>(
                              ::dlsym(handle, "ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS"))};
    const int in = ::open(argv[2], O_RDONLY);
    const int out = ::open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) return 5;

    std::array<std::int32_t, ZODIRA_INFO_LENGTH> elements{};
    const zodira::InfoRecord info(elements.data());
    namespace heatpump = zodira::heatpump;
    info[ZODIRA_INFO_UNIT_NUMBER] = 1;
    info[ZODIRA_INFO_TYPE_NUMBER] = heatpump::typeNumber;
    info[ZODIRA_INFO_INPUTS] = heatpump::inputs.size();
    info[ZODIRA_INFO_PARAMETERS] = heatpump::parameters.size();
    const std::array<double, heatpump::parameters.size()> parameters{heatpump::parameters[0].start,
                                                                     heatpump::parameters[1].start};
    std::array<double, heatpump::inputs.size()> inputs{};
    std::array<double, heatpump::outputs.size()> outputs{};
    const std::array<double, 1> unread{};
    double time = 0.0;
    // Captures by reference, so a call sees whatever time, inputs and call kind were stored last.
    // The row loop relies on this: it parses straight into these variables and then calls.
    const auto call = [&] {
        library.type274(&time, inputs.data(), outputs.data(), unread.data(), unread.data(), parameters.data(),
                        info.data());
    };
    // The call kind must be set before each of these calls. It stays ordinary from here on, so the
    // row loop need not touch it.
    info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_VERSION_QUERY;
    call();
    special(library, ZODIRA_MESSAGES_HEADERS);
    info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_INITIALISATION;
    call();
    info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;

    std::vector<char> input(blockSize);
    std::vector<char> output(blockSize);
    // The size less one leaves out the terminating zero, which must not reach the CSV.
    std::memcpy(output.data(), header, sizeof header - 1);
    std::size_t used = sizeof header - 1;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool headerSkipped = false;
    for (;;) {
        // Moves the unfinished row at the end of the block to the front, so that the next read
        // completes it. With begin at 1,048,550 and end at 1,048,576, 26 bytes move and the read
        // asks for 1,048,550 more. The ranges may overlap, hence memmove.
        std::memmove(input.data(), input.data() + begin, end - begin);
        end -= begin;
        begin = 0;
        const ssize_t read = ::read(in, input.data() + end, input.size() - end);
        if (read < 0) return 3;
        // Only rows closed by a newline have been converted by now, so the series must end with
        // one.
        if (read == 0) break;
        end += static_cast<std::size_t>(read);
        for (;;) {
            const char* line = input.data() + begin;
            const auto* newline = static_cast<const char*>(std::memchr(line, '\n', end - begin));
            if (newline == nullptr) break;
            begin = static_cast<std::size_t>(newline - input.data()) + 1;
            // The flag lives outside both loops, so only the first line of the file is skipped,
            // not the first of each block.
            if (!headerSkipped) {
                headerSkipped = true;
                continue;
            }
            // The reader's end pointer stands on the comma, and one more is the start of the next
            // number.
            const char* at = type274run::readNumber(line, newline, time).ptr + 1;
            at = type274run::readNumber(at, newline, inputs[0]).ptr + 1;
            type274run::readNumber(at, newline, inputs[1]);
            call();
            // Room for a whole row at its longest, seven numbers each with a separator, is secured
            // before the row is begun, so the appends below need no checks of their own.
            if (output.size() - used < columns * (longestNumber + 1)) {
                if (!writeAll(out, output.data(), used)) return 5;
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
    if (!writeAll(out, output.data(), used)) return 5;
    special(library, library.numberOfErrors() > 0 ? ZODIRA_MESSAGES_ENDED_WITH_ERRORS : ZODIRA_MESSAGES_ENDED_NORMALLY);
    static_cast<void>(library.numberOfWarnings());
    ::close(in);
    // Closing can report a write error that came late, so its result decides the exit status.
    return ::close(out) == 0 ? 0 : 5;
}
