/*
 * Searches the model description as text with regular expressions, loads the FMU's binary and
 * parses the reference series. The constructor does all the loading: it reads the XML, collects
 * the value references, takes the model identifier and builds the library's path from it, and
 * throws if a stage fails. Later lookups use the stored text, map and handle. The destructor
 * releases the handle, so function addresses must not be used after the object is gone.
 */
#include "UnpackedFmu.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace fs = std::filesystem;

namespace {

// Binary mode leaves line endings as they are, which is why `readReferenceRun` strips a '\r'
// itself.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The leading `\s` keeps the name from matching the tail of a longer attribute name.
std::string attributeOf(const std::string& element, const std::string& name) {
    const std::regex pattern("\\s" + name + "=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(element, match, pattern) ? match[1].str() : std::string();
}

}  // namespace

UnpackedFmu::UnpackedFmu(const fs::path& folder, const std::string& platform)
    : folder_(fs::absolute(folder)), description_(readFile(folder_ / "modelDescription.xml")) {
    // Variables are ScalarVariable elements (FMI 2.0) or elements named after their type (FMI 3.0).
    const std::regex variable("<(ScalarVariable|Float64)\\s[^>]*>");
    for (auto it = std::sregex_iterator(description_.begin(), description_.end(), variable);
         it != std::sregex_iterator(); ++it) {
        const std::string element = it->str();
        const std::string name = attributeOf(element, "name");
        // Without a valueReference the text is empty, and std::stoul throws std::invalid_argument.
        const std::uint32_t reference = static_cast<std::uint32_t>(std::stoul(attributeOf(element, "valueReference")));
        if (!references_.emplace(name, reference).second) throw std::runtime_error("variable named twice: " + name);
    }
    const std::string identifier = [&] {
        // The first interface element found names the binary, whichever of the two it is.
        const std::regex interfaceElement("<(CoSimulation|ModelExchange)\\s[^>]*>");
        std::smatch match;
        if (!std::regex_search(description_, match, interfaceElement)) throw std::runtime_error("no interface element");
        return attributeOf(match.str(), "modelIdentifier");
    }();
#if defined(_WIN32)
    const fs::path binary = folder_ / "binaries" / platform / (identifier + ".dll");
    handle_ = LoadLibraryW(binary.wstring().c_str());
#else
    const fs::path binary = folder_ / "binaries" / platform / (identifier + ".so");
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // exported names out of the lookup of libraries loaded afterwards.
    handle_ = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + binary.string());
}

UnpackedFmu::~UnpackedFmu() {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

std::string UnpackedFmu::rootAttribute(const std::string& name) const {
    const std::regex root("<fmiModelDescription\\s[^>]*>");
    std::smatch match;
    return std::regex_search(description_, match, root) ? attributeOf(match.str(), name) : std::string();
}

std::uint32_t UnpackedFmu::valueReference(const std::string& name) const {
    const auto found = references_.find(name);
    if (found == references_.end()) throw std::runtime_error("no variable named " + name);
    return found->second;
}

void* UnpackedFmu::address(const char* name) const {
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

std::vector<ReferenceStep> readReferenceRun(const fs::path& csv) {
    std::istringstream text(readFile(csv));
    std::string line;
    std::getline(text, line);
    // Only the start of the header is compared, so a '\r' at its end does no harm.
    if (line.rfind("time,load,entering_temperature,", 0) != 0) throw std::runtime_error("unexpected header: " + line);
    std::vector<ReferenceStep> steps;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<double> fields;
        std::istringstream row(line);
        std::string field;
        // strtod reads the shortest round-trip texts back to the same doubles.
        while (std::getline(row, field, ',')) fields.push_back(std::strtod(field.c_str(), nullptr));
        // The time, two inputs and four outputs.
        if (fields.size() != 7) throw std::runtime_error("unexpected row: " + line);
        steps.push_back({fields[0], fields[1], fields[2], {fields[3], fields[4], fields[5], fields[6]}});
    }
    return steps;
}

std::uint64_t bits(double value) {
    std::uint64_t pattern;
    // Copies the bytes, since reading a double through an integer pointer would break the aliasing
    // rules.
    std::memcpy(&pattern, &value, sizeof pattern);
    return pattern;
}
