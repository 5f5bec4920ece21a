# Writes the report's style sheet as a C++ header, so that the FMU's documentation page looks
# like the run report.
# Usage: cmake -DSTYLE= -DOUTPUT= -P EmbedPageStyle.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${STYLE}" style)
file(WRITE "${OUTPUT}.new" "// Made at build time by EmbedPageStyle.cmake from the report's style; do not edit.
#pragma once
#include <string_view>
inline constexpr std::string_view pageStyle = R\"style(${style})style\";
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
