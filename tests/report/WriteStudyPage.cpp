// Writes a study report from a study table, for the browser test of the page:
// write_study_page STUDY.csv PAGE.html [SWEPT_PARAMETER...]
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "RunError.h"
#include "StudyReport.h"

int main(int argc, char** argv) {
    constexpr int firstSwept = 3;
    if (argc < firstSwept) {
        std::cerr << "usage: write_study_page STUDY.csv PAGE.html [SWEPT_PARAMETER...]\n";
        return type274run::usageError;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << '\n';
        return type274run::inputError;
    }
    std::ostringstream table;
    table << in.rdbuf();
    const std::vector<std::string> swept(argv + firstSwept, argv + argc);
    try {
        type274run::writeStudyReport(argv[2], table.str(), swept);
    } catch (const type274run::RunError& error) {
        std::cerr << error.what() << '\n';
        return error.status();
    }
    return type274run::completed;
}
