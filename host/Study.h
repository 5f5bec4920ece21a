// `type274-run study`: a design study of many cases, each a simulation of its own, run by
// worker processes on every processor, or shard by shard on a cluster and merged after.
#pragma once

#include <span>
#include <string_view>

#include "RunError.h"

namespace type274run {

// Runs the study that the arguments after "study" describe; returns the exit status.
int runStudy(std::span<const std::string_view> arguments);

}  // namespace type274run
