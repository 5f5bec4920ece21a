#include "OutputsCsvSink.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "NumberText.h"
#include "RunError.h"
#include "Series.h"

namespace type274run {

namespace {

namespace heatpump = zodira::heatpump;

constexpr std::size_t blockSize = std::size_t{256} << 10;
constexpr std::size_t columnCount = 1 + heatpump::inputs.size() + heatpump::outputs.size();
// Every number, its separator and the line ending.
constexpr std::size_t longestRow = columnCount * (longestRoundTrip + 1);

// Each value behind a comma, written out one by one: the arrays are short and their lengths
// known, and a loop over them costs as much as the separators.
template <std::size_t count>
char* appendAfterCommas(char* at, const std::array<double, count>& values) {
    [&]<std::size_t... column>(std::index_sequence<column...>) {
        ((*at++ = ',', at = appendRoundTrip(at, values[column])), ...);
    }(std::make_index_sequence<count>{});
    return at;
}

void failOnStandardOutput() {
    throw RunError(fileError, std::string("cannot write the outputs to standard output: ") + std::strerror(errno));
}

}  // namespace

std::string outputsHeader() {
    std::string header(timeColumn);
    const auto column = [&header](const heatpump::Variable& variable) {
        header += ',';
        header += variable.name;
    };
    for (const heatpump::Variable& input : heatpump::inputs) column(input);
    for (const heatpump::Variable& output : heatpump::outputs) column(output);
    return header;
}

OutputsCsvSink::OutputsCsvSink(PendingOutputFile* file) : file_(file), buffer_(blockSize) {}

void OutputsCsvSink::flush() {
    if (file_) {
        file_->write(buffer_.data(), used_);
    } else if (std::fwrite(buffer_.data(), 1, used_, stdout) != used_) {
        failOnStandardOutput();
    }
    used_ = 0;
}

void OutputsCsvSink::begin(const RunSetting&) {
    const std::string header = outputsHeader() + '\n';
    std::memcpy(buffer_.data() + used_, header.data(), header.size());
    used_ += header.size();
}

void OutputsCsvSink::steps(std::span<const StepResult> block) {
    char* const start = buffer_.data();
    // A row that begins at or before this point fits whatever its numbers.
    const char* const lastRowStart = start + (buffer_.size() - longestRow);
    char* at = start + used_;
    for (const StepResult& result : block) {
        if (at > lastRowStart) {
            used_ = static_cast<std::size_t>(at - start);
            flush();
            at = start;
        }
        at = appendRoundTrip(at, result.time);
        at = appendAfterCommas(at, result.inputs);
        at = appendAfterCommas(at, result.outputs);
        *at++ = '\n';
    }
    used_ = static_cast<std::size_t>(at - start);
}

void OutputsCsvSink::finish(const RunRecord&) {
    flush();
    if (file_) {
        file_->finish();
    } else if (std::fflush(stdout) != 0) {
        failOnStandardOutput();
    }
}

}  // namespace type274run
