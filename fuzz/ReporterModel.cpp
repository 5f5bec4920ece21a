/*
 * Predicts the lines that the listing and the log must hold after a series of reporter calls, then
 * checks both files against that prediction. An input starts with beginInput; each call is then
 * framed by beforeCall and afterCall, with one of the expect methods in between to append the
 * lines and raise the counters; endInput compares the files. The expected lines start afresh with
 * each input, but the counters run on across inputs, as afterCall holds them against the library's
 * own totals.
 */
#include "ReporterModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "FileUnits.h"
#include "FuzzSupport.h"
#include "Messages.h"
#include "ZodiraData.h"
#include "type274.h"

namespace fuzzing {

namespace {

constexpr const char* listingFile = "listing";
constexpr const char* logFile = "log";
constexpr std::size_t lineWidth = 1000;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// A line as the reporter writes it: built in a field of 1000 characters, then trimmed.
std::string line(std::string_view prefix, std::string_view text = {}) {
    std::string built(prefix);
    built += text;
    built.resize(std::min(built.size(), lineWidth));
    return std::string(trimmed(built));
}

// A number too wide for its field becomes asterisks, as in Fortran output: in width 5, 42 gives
// three blanks and 42, while 123456 gives *****.
std::string rightJustified(long long value, int width) {
    char digits[32];
    const int length = std::snprintf(digits, sizeof digits, "%*lld", width, value);
    return length > width ? std::string(static_cast<std::size_t>(width), '*') : std::string(digits);
}

// Zero and negative numbers count as no origin, which is why expectNote passes 0.
std::string originLine(std::string_view prefix, std::int32_t number) {
    return number > 0 ? line(prefix, rightJustified(number, 5)) : line(prefix, "Not applicable or not available");
}

// The current simulation time in sixteen characters with six decimals, or nothing when it is
// not a finite number, whose form the checks leave open.
std::optional<std::string> timeField() {
    const double time = zodira::SIMULATION_TIME;
    if (!std::isfinite(time)) return std::nullopt;
    // The largest double needs 309 digits before the point, so 400 characters hold any finite
    // value. 999999999.999999 just fills the sixteen characters; 1.0e9 needs seventeen and turns
    // into asterisks.
    char digits[400];
    const int length = std::snprintf(digits, sizeof digits, "%16.6f", time);
    return length > 16 ? std::string(16, '*') : std::string(digits);
}

// A file that cannot be opened reads as empty, so compare then reports the missing lines unless
// the disk was full.
std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

void ReporterModel::beginInput(FuzzedDataProvider& input) {
    listing_.clear();
    log_.clear();
    // One input in four runs on a full disk. The limit is set before the files are opened, so it
    // covers all their writes; with a limit of 0 both may stay empty.
    diskFull_ = input.ConsumeIntegralInRange(0, 3) == 0;
    if (diskFull_) limitFileSizes(input.ConsumeIntegralInRange<std::uint64_t>(0, 40000));
    listingFile_.emplace(streams::Stream::error, listingFile);
    FUZZ_EXPECT(listingFile_->redirected(), "cannot create the listing file");
    zodira::platform::openUnit(zodira::logFileUnit, logFile, zodira::platform::OpenStatus::unknown);
}

// The redirection ends before the listing is read back. The size limit must be lifted here, since
// beginInput sets one only for a full disk: a leftover limit would cut the files of a later input
// that expects every line.
void ReporterModel::endInput() {
    listingFile_.reset();
    if (diskFull_) liftFileSizeLimit();
    compare(listingFile, listing_);
    compare(logFile, log_);
}

// Must run before the expect method of the same call: afterCall recognises a call that reports by
// the growth of the expected lines past linesBefore_.
void ReporterModel::beforeCall() {
    firstCall_ = !zodira::LOG_OPENED;
    openedBefore_ = zodira::NOPENED_LU;
    linesBefore_ = listing_.size() + log_.size();
}

void ReporterModel::afterCall(const char* call) {
    FUZZ_EXPECT(ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS() == errors_ && zodira::ERROR_COUNT == errors_,
                "after %s: %d errors counted in the store and %d by the reporter, expected %lld", call,
                ZODIRAFUNCTIONS_mp_GETNUMBEROFERRORS(), zodira::ERROR_COUNT, static_cast<long long>(errors_));
    FUZZ_EXPECT(ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS() == warnings_ && zodira::WARNING_COUNT == warnings_,
                "after %s: %d warnings counted in the store and %d by the reporter, expected %lld", call,
                ZODIRAFUNCTIONS_mp_GETNUMBEROFWARNINGS(), zodira::WARNING_COUNT, static_cast<long long>(warnings_));
    FUZZ_EXPECT(zodira::NOTICE_COUNT == notices_, "after %s: %d notices counted, expected %lld", call,
                zodira::NOTICE_COUNT, static_cast<long long>(notices_));
    FUZZ_EXPECT(ZODIRAFUNCTIONS_mp_ERRORFOUND() == (errors_ > 0 ? -1 : 0), "after %s: ERRORFOUND disagrees", call);
    const bool reported = listing_.size() + log_.size() > linesBefore_;
    if (firstCall_ && reported) {
        FUZZ_EXPECT(zodira::LOG_OPENED && zodira::LOG_LU == zodira::logFileUnit,
                    "the first call of the reporter did not open the log unit");
        // With a full unit table there is no next slot, so only the opened log is checked.
        if (openedBefore_ < zodira::nMaxFiles) {
            FUZZ_EXPECT(zodira::NOPENED_LU == openedBefore_ + 1 && zodira::OPENED_LU(zodira::NOPENED_LU) == 4,
                        "the first call of the reporter did not record unit 4 in the next slot");
        }
    } else {
        // One comparison covers two cases: after an earlier report the log must still be open, and
        // after a first call that wrote nothing it must still be closed.
        FUZZ_EXPECT(zodira::LOG_OPENED != firstCall_, "after %s: the log was opened without a report", call);
        FUZZ_EXPECT(zodira::NOPENED_LU == openedBefore_, "after %s: the unit table changed", call);
    }
}

// Only trailing blanks are forgiven: "Warning" followed by blanks is a warning, while a leading
// blank, mixed case such as "WarNing" or an empty word gives unknown.
ReporterModel::Severity ReporterModel::severityOf(std::string_view word) {
    word = trimmed(word);
    const struct {
        std::string_view spellings[3];
        Severity severity;
    } accepted[] = {
        {{"Notice", "notice", "NOTICE"}, Severity::notice},
        {{"Warning", "warning", "WARNING"}, Severity::warning},
        {{"Fatal", "fatal", "FATAL"}, Severity::fatal},
        {{"Stop", "stop", "STOP"}, Severity::stop},
    };
    for (const auto& entry : accepted) {
        for (std::string_view spelling : entry.spellings) {
            if (word == spelling) return entry.severity;
        }
    }
    return Severity::unknown;
}

// The listing gets an empty line before and after the block, the log only one before it. A report
// of five lines thus adds seven lines to the listing and six to the log.
void ReporterModel::expectBlock(std::vector<Line> lines) {
    listing_.push_back({});
    log_.push_back({});
    for (const Line& blockLine : lines) {
        listing_.push_back(blockLine);
        log_.push_back(blockLine);
    }
    listing_.push_back({});
}

// A note that the reporter adds by itself, always in the form of a fatal error without origin. It
// does not count the error; the caller raises errors_ first.
void ReporterModel::expectNote(std::int32_t row, std::string_view reported) {
    const auto time = timeField();
    expectBlock({
        time ? Line{line("*** Fatal Error at time   : ", *time)} : Line{"*** Fatal Error at time   :", Match::prefix},
        {originLine("    Generated by Unit     : ", 0)},
        {originLine("    Generated by Type     : ", 0)},
        {"    ZODIRA Message " + rightJustified(row, 6) + " : ", Match::prefix},
        {line("    Reported information  : ", reported)},
    });
}

bool ReporterModel::expectReport(std::int32_t errorCode, std::optional<std::string_view> message,
                                 std::string_view severityWord, std::int32_t unitNo, std::int32_t typeNo) {
    const Severity severity = severityOf(severityWord);
    std::string_view prefix = "*** Fatal Error at time   : ";
    switch (severity) {
        case Severity::notice:
            ++notices_;
            prefix = "*** Notice at time        : ";
            break;
        case Severity::warning:
            ++warnings_;
            prefix = "*** Warning at time       : ";
            break;
        // Fatal, stop and unknown words all count as an error here and keep the fatal prefix.
        default:
            ++errors_;
            break;
    }

    const auto time = timeField();
    std::vector<Line> block = {
        time ? Line{line(prefix, *time)} : Line{std::string(trimmed(prefix)), Match::prefix},
        {originLine("    Generated by Unit     : ", unitNo)},
        {originLine("    Generated by Type     : ", typeNo)},
    };
    const std::string_view text = message ? trimmed(*message) : std::string_view{};
    if (errorCode >= 2 && errorCode <= 999) {
        // The catalogue text is left open but may not be empty: the prefix ends in a blank, and
        // written lines are trimmed, so something must follow it.
        block.push_back({"    ZODIRA Message " + rightJustified(errorCode, 6) + " : ", Match::prefix});
        // An empty text reads "Not available" only for codes 2 to 999; for other codes the line
        // just ends after the colon. Without a message argument, only the start of the line is
        // checked.
        block.push_back(message ? Line{line("    Reported information  : ", text.empty() ? "Not available" : text)}
                                : Line{"    Reported information  :", Match::prefix});
    } else {
        block.push_back(message ? Line{line("    Message               : ", text)}
                                : Line{"    Message               :", Match::prefix});
    }
    expectBlock(std::move(block));

    // The second error for the same call: a report with the word "Warn" raises errors_ by two. The
    // notes come after the block because compare goes by position.
    if (severity == Severity::unknown) {
        ++errors_;
        expectNote(451, line("Unknown message type = ", trimmed(severityWord)));
    }
    // Equality makes the note appear once, on the first warning past the limit: with a limit of
    // 50, on the 51st. Later warnings are still expected as ordinary blocks.
    if (severity == Severity::warning && warnings_ == ZODIRAFUNCTIONS_mp_GETNMAXWARNINGS() + 1) {
        ++errors_;
        expectNote(450, "Not available");
    }
    // True tells the caller that this call must raise the abort, after the closing lines have gone
    // to both files.
    if (severity != Severity::stop) return false;
    for (std::vector<Line>* file : {&listing_, &log_}) {
        file->push_back({});
        file->push_back({"*** An error has forced ZODIRA to abort"});
        file->push_back({});
    }
    return true;
}

void ReporterModel::expectHeader(std::string_view release) {
    const std::string_view deck = zodira::DECKFILENAME.view();
    std::vector<Line> header = {
        {"            ZODIRA - the DAvUvuzoz ORezad Idiridazoz program"},
        {},
        {"", Match::any, 73},
        {"", Match::any, 73},
        {"", Match::any, 73},
        {"", Match::any, 73},
        {},
        {line("                           Release ", trimmed(release))},
        {},
    };
    for (const Line& headerLine : header) listing_.push_back(headerLine);
    // The closing quote is added before the cut to 1000 characters, so a long enough deck name
    // loses it.
    listing_.push_back({line("Listing file for: \"", std::string(deck) + "\"")});
    for (const Line& headerLine : header) log_.push_back(headerLine);
    log_.push_back({line("Simulation log for: \"", std::string(deck) + "\"")});
}

// The summary goes to the log alone. It shows the totals since the process began, not those of
// this input.
void ReporterModel::expectSummary(std::int32_t errorCode) {
    log_.push_back({});
    log_.push_back({errorCode == ZODIRA_MESSAGES_ENDED_NORMALLY ? "*** End of the simulation" : "*** Simulation stopped with errors"});
    log_.push_back({"    Total Notices         : " + rightJustified(notices_, 9)});
    log_.push_back({"    Total Warnings        : " + rightJustified(warnings_, 9)});
    log_.push_back({"    Total Fatal Errors    : " + rightJustified(errors_, 9)});
}

void ReporterModel::compare(const char* fileName, const std::vector<Line>& expected) const {
    const std::string content = readFile(fileName);
    // This also guarantees that the search for a line end below always finds one.
    FUZZ_EXPECT(content.empty() || content.back() == '\n', "%s: the last line has no line ending", fileName);
    std::size_t start = 0;
    std::size_t number = 0;
    std::size_t next = 0;  // on a full disk: the first expected line that a written one may still be
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        const std::string_view written(content.data() + start, end - start);
        start = end + 1;
        ++number;
        FUZZ_EXPECT(written.size() <= lineWidth, "%s line %zu: %zu characters", fileName, number, written.size());
        FUZZ_EXPECT(written.empty() || written.back() != ' ', "%s line %zu ends in a blank", fileName, number);
        const auto matches = [written](const Line& wanted) {
            return wanted.match == Match::exact    ? written == wanted.text
                   : wanted.match == Match::prefix ? written.substr(0, wanted.text.size()) == wanted.text
                                                   : written.size() <= wanted.maxLength;
        };
        // Lines may be missing on a full disk, but those present must be expected ones in their
        // order. With A, B, C expected, A then C passes, while C then A fails. Taking the earliest
        // match leaves the most lines for the rest.
        if (diskFull_) {
            // The earliest expected line that the written one can be, past the one before it.
            while (next < expected.size() && !matches(expected[next])) ++next;
            FUZZ_EXPECT(next < expected.size(), "%s line %zu on a full disk: \"%.*s\" is no line the calls write",
                        fileName, number, static_cast<int>(std::min<std::size_t>(written.size(), 200)), written.data());
            ++next;
            continue;
        }
        FUZZ_EXPECT(number <= expected.size(), "%s line %zu: more lines than the calls write: \"%.*s\"", fileName,
                    number, static_cast<int>(std::min<std::size_t>(written.size(), 200)), written.data());
        const Line& wanted = expected[number - 1];
        FUZZ_EXPECT(matches(wanted), "%s line %zu: \"%.*s\", expected %s\"%.*s\"", fileName, number,
                    static_cast<int>(std::min<std::size_t>(written.size(), 300)), written.data(),
                    wanted.match == Match::prefix ? "a line beginning " : wanted.match == Match::any ? "at most 73 characters, not " : "",
                    static_cast<int>(std::min<std::size_t>(wanted.text.size(), 300)), wanted.text.data());
    }
    // The loop has already refused surplus lines, so this catches lines missing at the end.
    FUZZ_EXPECT(diskFull_ || number == expected.size(), "%s: %zu lines written, the calls write %zu", fileName, number,
                expected.size());
}

}  // namespace fuzzing
