// fmu-files: writes the model description and the documentation page of the FMU of one FMI
// version, from the model's own description (FmuModel.h).
//
//   fmu-files 2|3 OUTPUT_DIRECTORY
//
// The generation date is the present time, or SOURCE_DATE_EPOCH when that is set, so that a
// build can be reproduced.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "FmuModel.h"
#include "HeatPumpModelText.h"
#include "PageStyle.h"

namespace {

using fmu::Causality;
using fmu::ModelVariable;
using fmu::Variability;

// The code below tests for two and takes anything else as three, so a further version would need
// each of those choices looked at again.
enum class FmiVersion { two, three };

// Goes character by character and does not recognise text that is escaped already: a second pass
// would turn the ampersand of an entity into another entity. Each text must therefore pass through
// here exactly once. The double quote is covered because attribute() encloses values in it; the
// single quote passes unchanged.
std::string escaped(std::string_view text) {
    std::string result;
    for (const char c : text) {
        switch (c) {
            case '&': result += "&amp;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            case '"': result += "&quot;"; break;
            default: result += c;
        }
    }
    return result;
}

// The shortest text that reads back as the same double.
std::string number(double value) {
    // The longest shortest form of a double has 24 characters, so the buffer always suffices and
    // the error code needs no test. to_chars writes no terminating null, hence the end pointer,
    // and ignores the locale, so the decimal separator is always a point. 8760.0 becomes 8760.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The leading space lets calls be chained straight after an element's name. Only the value is
// escaped; the name is written as given and must be a valid attribute name.
std::string attribute(std::string_view name, std::string_view value) {
    std::string text(" ");
    text.append(name).append("=\"").append(escaped(value)).append("\"");
    return text;
}

std::string generationDate() {
    std::time_t now = std::time(nullptr);
    // The variable counts seconds since the start of 1970. Text that does not begin with a number
    // reads as 0 and so gives 1970-01-01T00:00:00Z.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    // The size of the pattern literal includes its terminating null: 20 characters and one more.
    // The closing Z states UTC, which is why the time is split with gmtime and not with the local
    // time.
    char text[sizeof "YYYY-MM-DDTHH:MM:SSZ"];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}

// These words go into the XML as attribute values, so they must keep the standards' spelling; the
// page's table shows the same ones. With no default case, a compiler can warn when a new
// enumerator is missing here.
std::string_view causalityName(Causality causality) {
    switch (causality) {
        case Causality::independent: return "independent";
        case Causality::parameter: return "parameter";
        case Causality::input: return "input";
        case Causality::output: return "output";
    }
    return "";
}

std::string_view variabilityName(Variability variability) {
    // Everything but fixed is written as continuous, which holds while the enumeration has just
    // these two values.
    return variability == Variability::fixed ? "fixed" : "continuous";
}

// "2 3" and "dependent dependent": the dependencies as value references (FMI 3.0) or as
// positions in the list of variables, numbered from 1 (FMI 2.0).
std::string dependencies(std::span<const fmu::ValueReference> references, FmiVersion version, bool kinds) {
    std::string list;
    for (const fmu::ValueReference reference : references) {
        if (!list.empty()) list += ' ';
        // With kinds set, one word is written for each reference, so both lists have the same
        // length and order and can be matched by position. Value reference 1 is written as 2 for
        // FMI 2.0 and as 1 for FMI 3.0.
        list += kinds ? "dependent" : std::to_string(version == FmiVersion::two ? reference + 1 : reference);
    }
    return list;
}

std::string unknown(std::string_view element, const ModelVariable& variable,
                    std::span<const fmu::ValueReference> dependsOn, FmiVersion version) {
    // The index for FMI 2.0 is the position in the list of variables counted from 1. Adding one to
    // the value reference gives it only because variable i has reference i and the list is written
    // in that order.
    const std::string reference = version == FmiVersion::two
                                      ? attribute("index", std::to_string(variable.valueReference + 1))
                                      : attribute("valueReference", std::to_string(variable.valueReference));
    return "    <" + std::string(element) + reference + attribute("dependencies", dependencies(dependsOn, version, false)) +
           attribute("dependenciesKind", dependencies(dependsOn, version, true)) + "/>\n";
}

// The variable's meaning and, for one that takes only positive finite values, that rule.
std::string describedWithItsRule(const ModelVariable& variable) {
    // The rule comes from the same constant that the refusal of a value uses, so the description
    // and the message cannot drift apart. The documentation page's table shows the bare
    // description without it.
    std::string text(variable.description);
    if (variable.positive) text.append("; ").append(fmu::positiveRule).append(": other values are refused");
    return text;
}

// Holds only what both versions write on the variable's own element. The start value is left to
// the caller, since FMI 2.0 puts it on the nested Real element and FMI 3.0 on the variable itself.
std::string variableAttributes(const ModelVariable& variable) {
    std::string text = attribute("name", variable.name) + attribute("valueReference", std::to_string(variable.valueReference)) +
                       attribute("description", describedWithItsRule(variable)) +
                       attribute("causality", causalityName(variable.causality)) +
                       attribute("variability", variabilityName(variable.variability));
    return text;
}

// Appends the elements in the order in which the schemas of both versions expect them; moving a
// block can make the file invalid even though each element is right by itself.
std::string modelDescription(FmiVersion version) {
    const fmu::ModelDescription& model = fmu::model;
    const bool two = version == FmiVersion::two;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fmiModelDescription";
    xml += attribute("fmiVersion", two ? "2.0" : "3.0");
    xml += attribute("modelName", model.modelName);
    // Both versions carry the same token under different names. An importer passes it back at
    // instantiation, so it must be the one the binary was built with.
    xml += attribute(two ? "guid" : "instantiationToken", model.instantiationToken);
    xml += attribute("description", model.description);
    xml += attribute("generationTool", model.generationTool);
    xml += attribute("generationDateAndTime", generationDate());
    xml += attribute("variableNamingConvention", "flat");
    if (two) xml += attribute("numberOfEventIndicators", "0");
    xml += ">\n";

    const std::string identifier = attribute("modelIdentifier", model.modelIdentifier);
    // The two versions state the same fact with opposite senses: "not needed" is true in FMI 2.0
    // where "needs" is false in FMI 3.0. Event mode in co-simulation exists only in FMI 3.0, so
    // only that branch declares it.
    if (two) {
        xml += "  <ModelExchange" + identifier + attribute("completedIntegratorStepNotNeeded", "true") + "/>\n";
        xml += "  <CoSimulation" + identifier + attribute("canHandleVariableCommunicationStepSize", "true") + "/>\n";
    } else {
        xml += "  <ModelExchange" + identifier + attribute("needsCompletedIntegratorStep", "false") + "/>\n";
        xml += "  <CoSimulation" + identifier + attribute("canHandleVariableCommunicationStepSize", "true") +
               attribute("hasEventMode", "true") + "/>\n";
    }
    // The category's name must stay equal to errorCategory in FmuInstance.h, which is a separate
    // literal.
    xml += "  <LogCategories>\n    <Category" + attribute("name", "logStatusError") +
           attribute("description", "why a call failed") + "/>\n  </LogCategories>\n";
    const fmu::DefaultExperiment& experiment = model.defaultExperiment;
    xml += "  <DefaultExperiment" + attribute("startTime", number(experiment.startTime)) +
           attribute("stopTime", number(experiment.stopTime)) + attribute("stepSize", number(experiment.stepSize)) +
           "/>\n";

    xml += "  <ModelVariables>\n";
    // The order of this loop fixes the FMI 2.0 indices that the model structure refers to, so
    // variables must not be skipped or sorted here.
    for (const ModelVariable& variable : model.variables) {
        // Empty for the time and the outputs, which have no start value, so that the attribute is
        // left out altogether and not written as an empty one.
        std::string start = variable.start ? attribute("start", number(*variable.start)) : std::string();
        if (two) {
            // FMI 2.0 does not allow the attribute for inputs and the independent variable, so it
            // stays empty for them.
            std::string initial;
            if (variable.causality == Causality::parameter) initial = attribute("initial", "exact");
            if (variable.causality == Causality::output) initial = attribute("initial", "calculated");
            xml += "    <!-- index " + std::to_string(variable.valueReference + 1) + " -->\n";
            xml += "    <ScalarVariable" + variableAttributes(variable) + initial + ">\n      <Real" + start +
                   "/>\n    </ScalarVariable>\n";
        } else {
            xml += "    <Float64" + variableAttributes(variable) + start + "/>\n";
        }
    }
    xml += "  </ModelVariables>\n";

    xml += "  <ModelStructure>\n";
    // FMI 2.0 wraps the outputs in an element of their own, while FMI 3.0 lists them directly in
    // the model structure. The two extra spaces in the loops only keep the deeper nesting
    // indented.
    if (two) xml += "    <Outputs>\n";
    for (const ModelVariable& variable : model.variables) {
        if (variable.causality == Causality::output) {
            xml += (two ? "  " : "") + unknown(two ? "Unknown" : "Output", variable, model.outputDependencies, version);
        }
    }
    if (two) xml += "    </Outputs>\n    <InitialUnknowns>\n";
    // The same outputs again, now with the longer dependency list: until initialisation ends the
    // parameters can still change, so they count besides the inputs.
    for (const ModelVariable& variable : model.variables) {
        if (variable.causality == Causality::output) {
            xml += (two ? "  " : "") +
                   unknown(two ? "Unknown" : "InitialUnknown", variable, model.initialDependencies, version);
        }
    }
    if (two) xml += "    </InitialUnknowns>\n";
    xml += "  </ModelStructure>\n</fmiModelDescription>\n";
    return xml;
}

// The names of one FMI version's calls that a co-simulation master makes at a communication point.
struct StepCalls {
    // Filled by position in coSimulationNote, so the order set, get, step must stay.
    std::string_view set, get, step;
};

std::string coSimulationNote(FmiVersion version) {
    const StepCalls calls = version == FmiVersion::two ? StepCalls{"fmi2SetReal", "fmi2GetReal", "fmi2DoStep"}
                                                       : StepCalls{"fmi3SetFloat64", "fmi3GetFloat64", "fmi3DoStep"};
    const auto codeName = [](std::string_view name) { return "<code>" + escaped(name) + "</code>"; };
    // Collects the inputs' names from the model, joined with "and", so the text follows a change
    // of the variables. Each name is escaped and marked up by codeName, so the result goes into
    // the page without another escape.
    std::string inputs;
    for (const ModelVariable& variable : fmu::model.variables) {
        if (variable.causality != Causality::input) continue;
        if (!inputs.empty()) inputs += " and ";
        inputs += codeName(variable.name);
    }
    // With hourly steps, for example, inputs set at hour 1 and a step to hour 2 leave outputs of
    // the hour 1 inputs; reading them before the hour 2 inputs are set gives that lag of one step.
    return "<section id=\"co-simulation\">\n<h2>Co-simulation</h2>\n"
           "<p>Every output depends directly on the inputs " + inputs +
           " (direct feedthrough: the model structure names them as what each output depends on), with no state "
           "in between. A master that reads the outputs right after " + codeName(calls.step) +
           ", before it sets the inputs of the new communication point, reads the outputs of the inputs it set at "
           "the point before: they lag the inputs by one communication step.</p>\n"
           "<p>To read outputs that follow the inputs of the same point, set the inputs at the communication point "
           "and read the outputs before the next step: " + codeName(calls.set) + " of the inputs at time t, then " +
           codeName(calls.get) + " of the outputs, which the FMU computes then from the inputs just set, then " +
           codeName(calls.step) + " from t. FMI " + (version == FmiVersion::two ? "2.0" : "3.0") +
           " allows a master to read outputs after setting inputs at a communication point; a master that solves "
           "its algebraic loops through direct feedthrough does the same. The outputs are then those that TYPE274 "
           "gives in the host for that step.</p>\n</section>\n";
}

// Texts from the model are escaped on their way into the page, whereas pageStyle and the result of
// modelSectionHtml go in unchanged and must be finished style and markup.
std::string documentationPage(FmiVersion version) {
    const fmu::ModelDescription& model = fmu::model;
    const std::string fmiVersion = version == FmiVersion::two ? "2.0" : "3.0";
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                       escaped(model.modelName) + " (FMI " + fmiVersion + ")</title>\n<style>" +
                       std::string(pageStyle) + "</style>\n</head>\n<body>\n";
    // The full stop is added here, so the model's description must not end with one.
    html += "<header>\n<h1>" + escaped(model.modelName) + " (FMI " + fmiVersion + ")</h1>\n<p>" +
            escaped(model.description) + ".</p>\n</header>\n<main>\n";
    html += "<section id=\"fmu\">\n<h2>The FMU</h2>\n<p>An FMU for FMI " + fmiVersion +
            " with both interfaces, model exchange and co-simulation.</p>\n";
    for (const std::string_view paragraph : model.documentation) html += "<p>" + escaped(paragraph) + "</p>\n";
    html += "</section>\n";
    html += "<section id=\"variables\">\n<h2>Variables</h2>\n<table>\n<tr><th class=\"text\">Name</th>"
            "<th class=\"text\">Causality</th><th class=\"text\">Variability</th><th>Start</th>"
            "<th>Value reference</th><th class=\"text\">Meaning</th></tr>\n";
    // The rows come straight from the table that modelDescription reads, so the page and the XML
    // list the same variables with the same references. A variable without a start value gets an
    // empty cell.
    for (const ModelVariable& variable : model.variables) {
        html += "<tr><td class=\"text\"><code>" + escaped(variable.name) + "</code></td><td class=\"text\">" +
                std::string(causalityName(variable.causality)) + "</td><td class=\"text\">" +
                std::string(variabilityName(variable.variability)) + "</td><td>" +
                (variable.start ? number(*variable.start) : std::string()) + "</td><td>" +
                std::to_string(variable.valueReference) + "</td><td class=\"text\">" + escaped(variable.description) +
                "</td></tr>\n";
    }
    html += "</table>\n</section>\n";
    html += zodira::heatpump::modelSectionHtml();
    html += coSimulationNote(version);
    // The numbers go through the same conversion as in the XML, so the sentence reads from time 0
    // to 8760 in steps of 1.
    const fmu::DefaultExperiment& experiment = model.defaultExperiment;
    html += "<section id=\"running\">\n<h2>Running it</h2>\n<p>Any FMI " + fmiVersion +
            " importer runs it. The default experiment is the host's built-in year: from time " +
            number(experiment.startTime) + " to " + number(experiment.stopTime) + " in steps of " +
            number(experiment.stepSize) +
            ". The parameters are fixed: set them before the end of initialisation. Errors are reported through "
            "the log callback, in the category logStatusError, when logging is on.</p>\n</section>\n"
            "</main>\n</body>\n</html>\n";
    return html;
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps the line ends as they are in the text, so that the file has the same bytes
    // on every platform.
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closed before the test because buffered text may reach the disk only now, and a failure then
    // shows in the stream's state. A file that could not be opened leaves the stream failed from
    // the start, so one test covers opening, writing and closing.
    file.close();
    if (!file) std::cerr << "fmu-files: cannot write " << path.string() << '\n';
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view usage = "usage: fmu-files 2|3 OUTPUT_DIRECTORY\n";
    // The count is tested first, so that argv[1] is read only when it is there. Wrong usage ends
    // with 2, a failure to create or write with 1, success with 0.
    if (argc != 3 || (std::string_view(argv[1]) != "2" && std::string_view(argv[1]) != "3")) {
        std::cerr << usage;
        return 2;
    }
    const FmiVersion version = std::string_view(argv[1]) == "2" ? FmiVersion::two : FmiVersion::three;
    const std::filesystem::path directory = argv[2];
    std::error_code error;
    // Creates the output directory along with its subdirectory. One that exists already is no
    // error, so a repeated run overwrites the files in place. The error code takes the place of an
    // exception, so that the failure can be reported below.
    std::filesystem::create_directories(directory / "documentation", error);
    if (error) {
        std::cerr << "fmu-files: cannot create " << directory.string() << ": " << error.message() << '\n';
        return 1;
    }
    // The page is not attempted when the model description could not be written. writeFile has
    // reported the failure by then, so only the exit status is left to set.
    const bool written = writeFile(directory / "modelDescription.xml", modelDescription(version)) &&
                         writeFile(directory / "documentation" / "index.html", documentationPage(version));
    return written ? 0 : 1;
}
