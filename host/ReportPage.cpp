#include "ReportPage.h"

#include <string>

#include "HeatPumpModelText.h"

namespace type274run {

namespace {

std::string pageWithModel() {
    std::string page(reportTemplate());
    page.replace(page.find(modelMarker), modelMarker.size(), zodira::heatpump::modelSectionHtml());
    return page;
}

// Made once, when the program starts: the model's section is the same for every run.
const std::string page = pageWithModel();

}  // namespace

const std::string_view reportPage = page;

}  // namespace type274run
