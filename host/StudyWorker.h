// A study's worker process: it runs the cases that the study sends on its standard input, one
// at a time, each with the library loaded for it alone and in the case's own folder, and tells
// the study when each case's folder is complete.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "RunError.h"
#include "StudyCases.h"
#include "StudyWorkers.h"

namespace type274run {

// What a worker does with every case, from the study's options.
struct WorkerSettings {
    std::filesystem::path library;
    bool keepOutputs = false;
    bool caseReports = false;
};

// A case sent to a worker: the case's folder and its definition, as fields that end with a
// zero byte, which neither a path nor a name holds.
struct CaseRequest {
    std::filesystem::path folder;
    StudyCase definition;
};
std::string caseRequestText(const CaseRequest& request);
// The next request from the stream, or nothing at its end. Throws RunError with internalError
// for a request that is not well formed.
std::optional<CaseRequest> readCaseRequest(std::FILE* stream);

// The line with which a worker tells that a case's folder is complete: this word, a blank and
// the case's row of the study's table as one line of JSON, made from the summary.json it wrote
// there as the study makes it from the file, so that the study need not read the file back.
inline constexpr std::string_view caseDoneReply = "done";
std::string caseDoneReplyText(std::string_view rowJson);
// The row that a reply carries; nothing when the reply does not tell a case done.
std::optional<std::string_view> rowOfReply(std::string_view reply);

// Runs cases from standard input until it ends, replying on standard output.
ExitStatus runStudyWorker(const WorkerSettings& settings);

// Why the worker that ran a case ended without finishing it, in the words of a case's reason.
std::string crashedWorkerReason(const WorkerEnd& end);

// Empties a case's folder but for its listing and log, what a person needs to see why it failed.
void keepOnlyListingAndLog(const std::filesystem::path& folder);

}  // namespace type274run
