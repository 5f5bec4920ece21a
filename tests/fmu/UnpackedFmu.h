// An FMU unpacked into a folder, as an importer sees it: the attributes and variables of its
// model description, and its binary for this platform loaded and searched by function name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class UnpackedFmu {
public:
    // `platform` is the binaries folder of this platform in the FMU's FMI version.
    UnpackedFmu(const std::filesystem::path& folder, const std::string& platform);
    UnpackedFmu(const UnpackedFmu&) = delete;
    UnpackedFmu& operator=(const UnpackedFmu&) = delete;
    ~UnpackedFmu();

    const std::string& modelDescription() const { return description_; }
    // An attribute of the root element fmiModelDescription, or "" when it has none.
    std::string rootAttribute(const std::string& name) const;
    // Value references by variable name, in the order of the model description.
    const std::map<std::string, std::uint32_t>& valueReferences() const { return references_; }
    std::uint32_t valueReference(const std::string& name) const;
    const std::filesystem::path& folder() const { return folder_; }

    // The exported function `name`, typed like the declaration `Function`.
    template <typename Function>
    Function* function(const char* name) const {
        void* found = address(name);
        if (found == nullptr) throw std::runtime_error(std::string("the FMU binary does not export ") + name);
        return reinterpret_cast<Function*>(found);
    }

private:
    void* address(const char* name) const;

    std::filesystem::path folder_;
    std::string description_;
    std::map<std::string, std::uint32_t> references_;
    void* handle_ = nullptr;
};

// Resolves the FMU's function of the same name as the declaration: FMU_FUNCTION(fmu, fmi2DoStep).
#define FMU_FUNCTION(fmu, name) ((fmu).function<decltype(name)>(#name))

// The outputs of TYPE274 over a series, as the stand-in host wrote them: its inputs and outputs
// at each time step, read back exactly.
struct ReferenceStep {
    double time;
    double load;
    double enteringTemperature;
    double outputs[4];
};

std::vector<ReferenceStep> readReferenceRun(const std::filesystem::path& csv);

// Bit patterns, so that a comparison tells -0.0 from 0.0 and matches NaN with NaN.
std::uint64_t bits(double value);
