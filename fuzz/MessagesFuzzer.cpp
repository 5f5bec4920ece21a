// MESSAGES through its export, over many calls: any code (catalogue rows, free text, the header
// and summary codes), message and severity texts of any length (negative stated lengths, texts
// past the 1000 characters of a line, trailing and leading blanks, the accepted words and near
// misses), any unit and type numbers, runs of warnings past the limit, any simulation time, any
// deck name once the log is open, an ini file that is missing, a directory, a FIFO, a link to
// /dev/zero, binary, with lines of 100 000 characters, CRLF endings or no final newline, and now
// and then a full disk that tears the writes. Properties: every line of both
// files is exactly what the calls must write (the catalogue rows and developer lines only by
// their form), none ends in a blank or passes 1000 characters, the counters equal the totals of
// the calls and so only grow, "Stop" and only "Stop" raises the abort, and the release shown is
// the one the ini file gives.
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "FuzzSupport.h"
#include "Messages.h"
#include "ReporterModel.h"
#include "ZodiraData.h"
#include "type274.h"

namespace {

namespace fs = std::filesystem;

fuzzing::ReporterModel model;
const fs::path iniFile = fs::path("NotSet") / "Zodira.ini";
constexpr std::string_view releaseKey = "ZodiraRelease = ";

constexpr std::string_view severityWords[] = {
    "Notice", "notice", "NOTICE", "Warning", "warning", "WARNING", "Fatal", "fatal", "FATAL", "Stop", "stop",
    "STOP", "Warning   ", " Warning", "WarNing", "Warn", "", "Fatal\t", "NOTICE ", "Stopp",
};

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The release that the header must show after reading `content` as the ini file, starting from
// the release shown before: the value after the key on the last line (of 1000 characters,
// padded with blanks) that holds the key, taken from character 17 and cut to 25 characters.
std::string releaseFrom(std::string_view content, std::string release) {
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string line(content.substr(start, std::min<std::size_t>(end - start, 1000)));
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.resize(1000, ' ');
        if (line.find(releaseKey) != std::string::npos) {
            release = std::string(trimmed(trimmed(std::string_view(line).substr(16)).substr(0, 25)));
        }
    }
    return release;
}

// Lays out the ini file for this input: missing, a directory, a FIFO, a link to a device that
// never ends, or lines made of raw bytes, key
// lines, a key not at the start and long lines, with LF or CRLF endings and perhaps no final
// newline. Returns its content, or nothing when no line can be read from it.
std::optional<std::string> layOutIniFile(FuzzedDataProvider& input) {
    std::error_code ignored;
    fs::remove_all(iniFile, ignored);
    // Missing, or there but no regular file: nothing can be read from it, and nothing waits.
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0: return std::nullopt;
        case 1: fs::create_directory(iniFile); return std::nullopt;
        case 2: mkfifo(iniFile.c_str(), 0666); return std::nullopt;
        case 3: fs::create_symlink("/dev/zero", iniFile); return std::nullopt;
        default: break;
    }
    std::string content;
    const std::string ending = input.ConsumeBool() ? "\n" : "\r\n";
    for (int lines = input.ConsumeIntegralInRange(0, 4); lines > 0; --lines) {
        switch (input.ConsumeIntegralInRange(0, 4)) {
            case 0: content += input.ConsumeRandomLengthString(64); break;
            case 1: content += std::string(releaseKey) + input.ConsumeRandomLengthString(40); break;
            case 2: content += "  " + std::string(releaseKey) + input.ConsumeRandomLengthString(8); break;
            case 3: {
                const auto length = input.ConsumeIntegralInRange<std::size_t>(900, 120000);
                std::string longLine(length, static_cast<char>(input.ConsumeIntegralInRange(32, 126)));
                const auto keyAt = input.ConsumeIntegralInRange<std::size_t>(0, length);
                if (input.ConsumeBool()) longLine.replace(std::min(keyAt, length), releaseKey.size(), releaseKey);
                content += longLine;
                break;
            }
            default: content += input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 32)); break;
        }
        content += ending;
    }
    if (input.ConsumeBool() && !content.empty()) content.resize(content.size() - ending.size());
    std::ofstream(iniFile, std::ios::binary) << content;
    return content;
}

void setSimulationTime(FuzzedDataProvider& input) {
    static constexpr double times[] = {0.0, 8760.0, 0.5, -1.5, 999999999.999999, 1.0e9, -99999999.9999994,
                                       1.0e300, -0.0, 5.0e-7, 4.9e-7};
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: zodira::SIMULATION_TIME = 0.0; break;
        case 1: zodira::SIMULATION_TIME = input.PickValueInArray(times); break;
        case 2: zodira::SIMULATION_TIME = input.ConsumeFloatingPoint<double>(); break;
        default: break;
    }
}

// A deck name of any content; the log file is named after the deck only on the first call, so
// the name is changed only once the log is open.
void setDeckName(FuzzedDataProvider& input) {
    if (!zodira::LOG_OPENED || !input.ConsumeBool()) return;
    zodira::DECKFILENAME.assign(fuzzing::consumeLineText(input, zodira::maxPathLength));
}

fuzzing::CallerText consumeSeverity(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 3) > 0) return fuzzing::CallerText(input.PickValueInArray(severityWords));
    return fuzzing::consumeCallerText(input, 24);
}

std::int32_t consumeCode(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: return input.ConsumeIntegralInRange(2, 999);
        case 1: return input.PickValueInArray({-1, 0, 1, 1000, 1001, 450, 451, 103});
        case 2:
            return input.PickValueInArray<std::int32_t>(
                {ZODIRA_MESSAGES_HEADERS, ZODIRA_MESSAGES_ENDED_NORMALLY, ZODIRA_MESSAGES_ENDED_WITH_ERRORS});
        default: return fuzzing::consumeNumber(input);
    }
}

void report(std::int32_t code, const fuzzing::CallerText& message, const fuzzing::CallerText& severity,
            std::int32_t unitNo, std::int32_t typeNo, const std::optional<std::string>& iniContent) {
    model.beforeCall();
    bool mustAbort = false;
    std::string release;
    if (code == ZODIRA_MESSAGES_HEADERS) {
        release = std::string(zodira::ZODIRA_RELEASE.view());
        if (iniContent) release = releaseFrom(*iniContent, release);
        model.expectHeader(release);
    } else if (code == ZODIRA_MESSAGES_ENDED_NORMALLY || code == ZODIRA_MESSAGES_ENDED_WITH_ERRORS) {
        model.expectSummary(code);
    } else {
        mustAbort = model.expectReport(code, message.visible(), severity.visible(), unitNo, typeNo);
    }
    bool aborted = false;
    try {
        MESSAGES(&code, message.address(), severity.address(), &unitNo, &typeNo, message.length(), severity.length());
    } catch (const zodira::SimulationAborted& abort) {
        aborted = true;
        FUZZ_EXPECT(abort.code() == zodira::simulationAbortCode, "the abort carries the code 0x%x", abort.code());
    }
    FUZZ_EXPECT(aborted == mustAbort, "MESSAGES with severity \"%.*s\" %s", static_cast<int>(severity.visible().size()),
                severity.visible().data(), aborted ? "raised the abort" : "did not raise the abort");
    if (code == ZODIRA_MESSAGES_HEADERS) {
        FUZZ_EXPECT(zodira::ZODIRA_RELEASE.view() == release, "the release is \"%.*s\", the ini file gives \"%s\"",
                    static_cast<int>(zodira::ZODIRA_RELEASE.view().size()), zodira::ZODIRA_RELEASE.view().data(),
                    release.c_str());
    }
    model.afterCall("MESSAGES");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::enterScratchDirectory();
    fs::create_directory("NotSet");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::optional<std::string> iniContent = layOutIniFile(input);
    setSimulationTime(input);
    setDeckName(input);
    model.beginInput(input);
    for (int calls = 0; calls < 48 && input.remaining_bytes() > 0; ++calls) {
        if (input.ConsumeIntegralInRange(0, 15) == 0) {
            const fuzzing::CallerText warning("a warning of a run");
            const fuzzing::CallerText severity("Warning");
            for (int run = input.ConsumeIntegralInRange(1, 60); run > 0; --run) report(-1, warning, severity, 1, 274, iniContent);
            continue;
        }
        const std::int32_t code = consumeCode(input);
        const fuzzing::CallerText message = fuzzing::consumeCallerText(input, 1200);
        const fuzzing::CallerText severity = consumeSeverity(input);
        const std::int32_t unitNo = fuzzing::consumeNumber(input);
        const std::int32_t typeNo = fuzzing::consumeNumber(input);
        report(code, message, severity, unitNo, typeNo, iniContent);
    }
    model.endInput();
    return 0;
}
