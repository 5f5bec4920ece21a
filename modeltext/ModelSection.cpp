// model-section: puts the section "The model", written from the model's constants, where it
// is shown. `readme FILE` rewrites the section of a Markdown file (the README) in place;
// `page TEMPLATE OUTPUT` writes an HTML template with its marker @@MODEL@@ replaced by the
// section (the run report's page, at build time).
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "HeatPumpModelText.h"

namespace {

constexpr std::string_view modelMarker = "@@MODEL@@";

std::optional<std::string> readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        std::cerr << "model-section: cannot read " << name << '\n';
        return std::nullopt;
    }
    return text;
}

bool writeFile(const char* name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
    out.close();
    if (!out) std::cerr << "model-section: cannot write " << name << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "readme" && argc == 3) {
        const auto text = readFile(argv[2]);
        return text && writeFile(argv[2], zodira::heatpump::withModelSection(*text)) ? 0 : 1;
    }
    if (mode == "page" && argc == 4) {
        auto text = readFile(argv[2]);
        if (!text) return 1;
        const std::size_t at = text->find(modelMarker);
        if (at == std::string::npos) {
            std::cerr << "model-section: " << argv[2] << " has no " << modelMarker << '\n';
            return 1;
        }
        text->replace(at, modelMarker.size(), zodira::heatpump::modelSectionHtml());
        return writeFile(argv[3], *text) ? 0 : 1;
    }
    std::cerr << "usage: model-section readme FILE\n       model-section page TEMPLATE OUTPUT\n";
    return 2;
}
