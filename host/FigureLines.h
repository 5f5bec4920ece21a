// Figures as a person reads them: a label and its value, in the order they are shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace type274run {

using FigureLines = std::vector<std::pair<std::string, std::string>>;

}  // namespace type274run
