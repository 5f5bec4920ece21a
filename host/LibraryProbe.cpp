#include "LibraryProbe.h"

#include <limits>

namespace type274run {

std::array<double, zodira::heatpump::outputs.size()> LibraryProbe::outputsAt(
    double time, const std::array<double, zodira::heatpump::inputs.size()>& inputs) {
    std::array<std::int32_t, ZODIRA_INFO_LENGTH> elements{};
    const zodira::InfoRecord info(elements.data());
    info[ZODIRA_INFO_UNIT_NUMBER] = deck_.unit;
    info[ZODIRA_INFO_TYPE_NUMBER] = zodira::heatpump::typeNumber;
    info[ZODIRA_INFO_INPUTS] = deck_.inputs;
    info[ZODIRA_INFO_PARAMETERS] = deck_.parameters;
    info[ZODIRA_INFO_DERIVATIVES] = deck_.derivatives;
    info[ZODIRA_INFO_CALL_KIND] = ZODIRA_CALL_ORDINARY;
    std::array<double, zodira::heatpump::outputs.size()> outputs;
    // An output the component left unwritten shows as NaN.
    outputs.fill(std::numeric_limits<double>::quiet_NaN());
    // The component reads no states or derivatives; the host still passes their arrays.
    std::array<double, 1> states{};
    std::array<double, 1> derivatives{};
    library_.type274(&time, inputs.data(), outputs.data(), states.data(), derivatives.data(),
                     deck_.parameterValues.data(), elements.data());
    return outputs;
}

}  // namespace type274run
