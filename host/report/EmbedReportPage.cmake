# Makes one of the tool's pages from its template, its scripts and styles, and the chart
# library's script, style and licence, and writes it as the bytes of a C++ source that defines
# the page's text as VARIABLE, declared in HEADER. Scripts and styles are lists joined by "|".
# Usage: cmake -DTEMPLATE= -DPAGE_SCRIPTS= -DPAGE_STYLES= -DCHART_DIR= -DHEADER= -DVARIABLE= -DOUTPUT=
#              -P EmbedReportPage.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${TEMPLATE}" page)
file(READ "${CHART_DIR}/package.json" chart_package)
string(JSON chart_name GET "${chart_package}" name)
string(JSON chart_version GET "${chart_package}" version)
file(READ "${CHART_DIR}/LICENSE" chart_licence)
string(REPLACE "&" "&amp;" chart_licence "${chart_licence}")
string(REPLACE "<" "&lt;" chart_licence "${chart_licence}")
string(REPLACE ">" "&gt;" chart_licence "${chart_licence}")
file(READ "${CHART_DIR}/dist/uPlot.min.css" chart_style)
file(READ "${CHART_DIR}/dist/uPlot.iife.min.js" chart_script)
# The files of a list, one after the other.
function(read_joined variable joined_files)
  string(REPLACE "|" ";" files "${joined_files}")
  set(text "")
  foreach(file IN LISTS files)
    file(READ "${file}" part)
    string(APPEND text "${part}")
  endforeach()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
read_joined(page_style "${PAGE_STYLES}")
read_joined(page_script "${PAGE_SCRIPTS}")

# The display name of the package: its own spelling, not the registry's lower case.
if(chart_name STREQUAL "uplot")
  set(chart_name "uPlot")
endif()

# The short texts first, the scripts last, so that no inserted text is searched for a marker.
string(REPLACE "@@CHART_NAME@@" "${chart_name}" page "${page}")
string(REPLACE "@@CHART_VERSION@@" "${chart_version}" page "${page}")
string(REPLACE "@@CHART_LICENCE@@" "${chart_licence}" page "${page}")
string(REPLACE "@@PAGE_STYLE@@" "${page_style}" page "${page}")
string(REPLACE "@@CHART_STYLE@@" "${chart_style}" page "${page}")
string(REPLACE "@@PAGE_SCRIPT@@" "${page_script}" page "${page}")
string(REPLACE "@@CHART_SCRIPT@@" "${chart_script}" page "${page}")
string(REPLACE "\r\n" "\n" page "${page}")

file(WRITE "${OUTPUT}.html" "${page}")
file(READ "${OUTPUT}.html" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
"// Made at build time by EmbedReportPage.cmake; do not edit.
#include \"${HEADER}\"

namespace type274run {

namespace {
const unsigned char pageBytes[${byte_count}] = {
${bytes}};
}  // namespace

const std::string_view ${VARIABLE}(reinterpret_cast<const char*>(pageBytes), sizeof pageBytes);

}  // namespace type274run
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
