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

namespace {

using fmu::Causality;
using fmu::ModelVariable;
using fmu::Variability;

enum class FmiVersion { two, three };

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
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::string attribute(std::string_view name, std::string_view value) {
    std::string text(" ");
    text.append(name).append("=\"").append(escaped(value)).append("\"");
    return text;
}

std::string generationDate() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    char text[sizeof "YYYY-MM-DDTHH:MM:SSZ"];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}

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
    return variability == Variability::fixed ? "fixed" : "continuous";
}

// "2 3" and "dependent dependent": the dependencies as value references (FMI 3.0) or as
// positions in the list of variables, numbered from 1 (FMI 2.0).
std::string dependencies(std::span<const fmu::ValueReference> references, FmiVersion version, bool kinds) {
    std::string list;
    for (const fmu::ValueReference reference : references) {
        if (!list.empty()) list += ' ';
        list += kinds ? "dependent" : std::to_string(version == FmiVersion::two ? reference + 1 : reference);
    }
    return list;
}

std::string unknown(std::string_view element, const ModelVariable& variable,
                    std::span<const fmu::ValueReference> dependsOn, FmiVersion version) {
    const std::string reference = version == FmiVersion::two
                                      ? attribute("index", std::to_string(variable.valueReference + 1))
                                      : attribute("valueReference", std::to_string(variable.valueReference));
    return "    <" + std::string(element) + reference + attribute("dependencies", dependencies(dependsOn, version, false)) +
           attribute("dependenciesKind", dependencies(dependsOn, version, true)) + "/>\n";
}

// The variable's meaning and, for one that takes only positive finite values, that rule.
std::string describedWithItsRule(const ModelVariable& variable) {
    std::string text(variable.description);
    if (variable.positive) text.append("; ").append(fmu::positiveRule).append(": other values are refused");
    return text;
}

std::string variableAttributes(const ModelVariable& variable) {
    std::string text = attribute("name", variable.name) + attribute("valueReference", std::to_string(variable.valueReference)) +
                       attribute("description", describedWithItsRule(variable)) +
                       attribute("causality", causalityName(variable.causality)) +
                       attribute("variability", variabilityName(variable.variability));
    return text;
}

std::string modelDescription(FmiVersion version) {
    const fmu::ModelDescription& model = fmu::model;
    const bool two = version == FmiVersion::two;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fmiModelDescription";
    xml += attribute("fmiVersion", two ? "2.0" : "3.0");
    xml += attribute("modelName", model.modelName);
    xml += attribute(two ? "guid" : "instantiationToken", model.instantiationToken);
    xml += attribute("description", model.description);
    xml += attribute("generationTool", model.generationTool);
    xml += attribute("generationDateAndTime", generationDate());
    xml += attribute("variableNamingConvention", "flat");
    if (two) xml += attribute("numberOfEventIndicators", "0");
    xml += ">\n";

    const std::string identifier = attribute("modelIdentifier", model.modelIdentifier);
    if (two) {
        xml += "  <ModelExchange" + identifier + attribute("completedIntegratorStepNotNeeded", "true") + "/>\n";
        xml += "  <CoSimulation" + identifier + attribute("canHandleVariableCommunicationStepSize", "true") + "/>\n";
    } else {
        xml += "  <ModelExchange" + identifier + attribute("needsCompletedIntegratorStep", "false") + "/>\n";
        xml += "  <CoSimulation" + identifier + attribute("canHandleVariableCommunicationStepSize", "true") +
               attribute("hasEventMode", "true") + "/>\n";
    }
    xml += "  <LogCategories>\n    <Category" + attribute("name", "logStatusError") +
           attribute("description", "why a call failed") + "/>\n  </LogCategories>\n";
    const fmu::DefaultExperiment& experiment = model.defaultExperiment;
    xml += "  <DefaultExperiment" + attribute("startTime", number(experiment.startTime)) +
           attribute("stopTime", number(experiment.stopTime)) + attribute("stepSize", number(experiment.stepSize)) +
           "/>\n";

    xml += "  <ModelVariables>\n";
    for (const ModelVariable& variable : model.variables) {
        std::string start = variable.start ? attribute("start", number(*variable.start)) : std::string();
        if (two) {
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
    if (two) xml += "    <Outputs>\n";
    for (const ModelVariable& variable : model.variables) {
        if (variable.causality == Causality::output) {
            xml += (two ? "  " : "") + unknown(two ? "Unknown" : "Output", variable, model.outputDependencies, version);
        }
    }
    if (two) xml += "    </Outputs>\n    <InitialUnknowns>\n";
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

std::string documentationPage(FmiVersion version) {
    const fmu::ModelDescription& model = fmu::model;
    const std::string fmiVersion = version == FmiVersion::two ? "2.0" : "3.0";
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       escaped(model.modelName) + " (FMI " + fmiVersion + ")</title>\n</head>\n<body>\n";
    html += "<h1>" + escaped(model.modelName) + "</h1>\n<p>" + escaped(model.description) + ".</p>\n";
    html += "<p>An FMU for FMI " + fmiVersion + " with both interfaces, model exchange and co-simulation.</p>\n";
    for (const std::string_view paragraph : model.documentation) html += "<p>" + escaped(paragraph) + "</p>\n";
    html += "<h2>Variables</h2>\n<table>\n<tr><th>Name</th><th>Value reference</th><th>Causality</th>"
            "<th>Variability</th><th>Start</th><th>Description</th></tr>\n";
    for (const ModelVariable& variable : model.variables) {
        html += "<tr><td>" + escaped(variable.name) + "</td><td>" + std::to_string(variable.valueReference) + "</td><td>" +
                std::string(causalityName(variable.causality)) + "</td><td>" +
                std::string(variabilityName(variable.variability)) + "</td><td>" +
                (variable.start ? number(*variable.start) : std::string()) + "</td><td>" + escaped(variable.description) +
                "</td></tr>\n";
    }
    html += "</table>\n";
    const fmu::DefaultExperiment& experiment = model.defaultExperiment;
    html += "<h2>Running it</h2>\n<p>Any FMI " + fmiVersion +
            " importer runs it. The default experiment is the host's built-in year: from time " +
            number(experiment.startTime) + " to " + number(experiment.stopTime) + " in steps of " +
            number(experiment.stepSize) +
            ". The parameters are fixed: set them before the end of initialisation. Errors are reported through "
            "the log callback, in the category logStatusError, when logging is on.</p>\n</body>\n</html>\n";
    return html;
}

bool writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    file.close();
    if (!file) std::cerr << "fmu-files: cannot write " << path.string() << '\n';
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view usage = "usage: fmu-files 2|3 OUTPUT_DIRECTORY\n";
    if (argc != 3 || (std::string_view(argv[1]) != "2" && std::string_view(argv[1]) != "3")) {
        std::cerr << usage;
        return 2;
    }
    const FmiVersion version = std::string_view(argv[1]) == "2" ? FmiVersion::two : FmiVersion::three;
    const std::filesystem::path directory = argv[2];
    std::error_code error;
    std::filesystem::create_directories(directory / "documentation", error);
    if (error) {
        std::cerr << "fmu-files: cannot create " << directory.string() << ": " << error.message() << '\n';
        return 1;
    }
    const bool written = writeFile(directory / "modelDescription.xml", modelDescription(version)) &&
                         writeFile(directory / "documentation" / "index.html", documentationPage(version));
    return written ? 0 : 1;
}
