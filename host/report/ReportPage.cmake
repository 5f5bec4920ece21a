# The report's page, with the chart library pinned in the package-lock.json at the top of the
# source tree, made into a C++ source at build time. The library is installed with
# `npm ci --omit=dev`; when it is missing, configuring installs it.
include(Type274NodePackages)
type274_need_node_packages(RUNTIME uplot/dist/uPlot.iife.min.js uplot/dist/uPlot.min.css)
set(chart_dir ${PROJECT_SOURCE_DIR}/node_modules/uplot)

set(report_page_inputs
  ${CMAKE_CURRENT_SOURCE_DIR}/report/Report.html
  ${CMAKE_CURRENT_SOURCE_DIR}/report/Report.js
  ${CMAKE_CURRENT_SOURCE_DIR}/report/Report.css
  ${chart_dir}/package.json
  ${chart_dir}/LICENSE
  ${chart_dir}/dist/uPlot.iife.min.js
  ${chart_dir}/dist/uPlot.min.css)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ReportPage.cpp
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/report/Report.html
          -DPAGE_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/report/Report.js
          -DPAGE_STYLE=${CMAKE_CURRENT_SOURCE_DIR}/report/Report.css
          -DCHART_DIR=${chart_dir} -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/ReportPage.cpp
          -P ${CMAKE_CURRENT_SOURCE_DIR}/report/EmbedReportPage.cmake
  DEPENDS ${report_page_inputs} ${CMAKE_CURRENT_SOURCE_DIR}/report/EmbedReportPage.cmake
  COMMENT "Making the report's page")
