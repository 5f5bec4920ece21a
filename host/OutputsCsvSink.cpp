#include "OutputsCsvSink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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

void OutputsCsvSink::step(const StepResult& result) {
    if (buffer_.size() - used_ < longestRow) flush();
    char* at = buffer_.data() + used_;
    at = appendRoundTrip(at, result.time);
    for (const double input : result.inputs) {
        *at++ = ',';
        at = appendRoundTrip(at, input);
    }
    for (const double output : result.outputs) {
        *at++ = ',';
        at = appendRoundTrip(at, output);
    }
    *at++ = '\n';
    used_ = static_cast<std::size_t>(at - buffer_.data());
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
