// The listing and log files as the fuzz targets watch them. For each input, standard error (the
// listing unit as loaded) goes to a fresh file and the log unit is reopened on a fresh log file;
// the model adds the lines that each call must write and keeps the totals it must count, and at
// the end of the input both files are compared with it line by line.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "StandardStreamRedirect.h"

namespace fuzzing {

class ReporterModel {
public:
    // Fresh files and no expected line; call before the input's first call of the library. Now
    // and then the input runs on a full disk: every file may then grow only to a size that the
    // input chooses, so that writes are torn.
    void beginInput(FuzzedDataProvider& input);
    // Gives standard error back and compares both files with the expected lines: every line at
    // most 1000 characters, none ending in a blank, each one as the calls must have written it.
    // On a full disk the files hold whole lines only, each of them one that the calls must have
    // written, in order, with none of the others between them.
    void endInput();

    // Notes the state that a first call of the reporter changes; call before each call that
    // may reach the reporter, and before the expectations of that call.
    void beforeCall();
    // The totals of the reporter and of the store equal the model's; a first call that reported
    // opened the log and recorded its unit, and any other call left both alone.
    void afterCall(const char* call);

    // The block or blocks of one report (codes other than the special ZODIRA_MESSAGES_ ones), with the
    // message as the library may read it, or nothing when only its prefix is known. Returns
    // whether the report ends the simulation.
    bool expectReport(std::int32_t errorCode, std::optional<std::string_view> message, std::string_view severity,
                      std::int32_t unitNo, std::int32_t typeNo);
    // The ten header lines in both files, with the release the header must show.
    void expectHeader(std::string_view release);
    // The closing summary in the log file, of a normal end or of a simulation stopped with errors.
    void expectSummary(std::int32_t errorCode);

private:
    enum class Match { exact, prefix, any };
    struct Line {
        std::string text;
        Match match = Match::exact;
        std::size_t maxLength = 1000;
    };
    enum class Severity { notice, warning, fatal, stop, unknown };

    static Severity severityOf(std::string_view word);
    void expectBlock(std::vector<Line> lines);
    void expectNote(std::int32_t row, std::string_view reported);
    void compare(const char* fileName, const std::vector<Line>& expected) const;

    std::optional<streams::StandardStreamRedirect> listingFile_;
    std::vector<Line> listing_;
    std::vector<Line> log_;
    std::int64_t notices_ = 0;
    std::int64_t warnings_ = 0;
    std::int64_t errors_ = 0;
    bool firstCall_ = false;
    std::int32_t openedBefore_ = 0;
    std::size_t linesBefore_ = 0;
    bool diskFull_ = false;
};

}  // namespace fuzzing
