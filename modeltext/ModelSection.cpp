// model-section: rewrites the section "The model" of a Markdown file (the README) from the
// model's constants, so that the file shows what the report and the FMU's page show.
//
//   model-section FILE
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "HeatPumpModelText.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: model-section FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        std::cerr << "model-section: cannot read " << argv[1] << '\n';
        return 1;
    }
    in.close();
    std::ofstream out(argv[1], std::ios::binary);
    out << zodira::heatpump::withModelSection(text);
    out.close();
    if (!out) {
        std::cerr << "model-section: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
