# The tool's pages, each with the chart library pinned in the package-lock.json at the top of
# the source tree, made into C++ sources at build time. The library is installed with
# `npm ci --omit=dev`; when it is missing, configuring installs it.
include(Type274NodePackages)
type274_need_node_packages(RUNTIME uplot/dist/uPlot.iife.min.js uplot/dist/uPlot.min.css)
set(chart_dir ${PROJECT_SOURCE_DIR}/node_modules/uplot)
set(chart_files ${chart_dir}/package.json ${chart_dir}/LICENSE ${chart_dir}/dist/uPlot.iife.min.js
                ${chart_dir}/dist/uPlot.min.css)

# type274_embed_page(TARGET NAME TEMPLATE file SCRIPTS files... STYLES files...): the page
# made from its files into NAME.cpp of the build folder, defining the text `name` declared in
# NAME.h (the name with a lower-case first letter), and added to TARGET's sources.
function(type274_embed_page target name)
  cmake_parse_arguments(PARSE_ARGV 2 page "" "TEMPLATE" "SCRIPTS;STYLES")
  string(SUBSTRING ${name} 0 1 first_letter)
  string(SUBSTRING ${name} 1 -1 rest)
  string(TOLOWER ${first_letter} first_letter)
  list(JOIN page_SCRIPTS "|" scripts)
  list(JOIN page_STYLES "|" styles)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${page_TEMPLATE} -DPAGE_SCRIPTS=${scripts} -DPAGE_STYLES=${styles}
            -DCHART_DIR=${chart_dir} -DHEADER=${name}.h -DVARIABLE=${first_letter}${rest} -DOUTPUT=${source}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/report/EmbedReportPage.cmake
    DEPENDS ${page_TEMPLATE} ${page_SCRIPTS} ${page_STYLES} ${chart_files}
            ${CMAKE_CURRENT_SOURCE_DIR}/report/EmbedReportPage.cmake
    COMMENT "Making the page ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
