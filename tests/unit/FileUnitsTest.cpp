#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FileUnits.h"
#include "ScratchDirectory.h"

namespace fs = std::filesystem;
using namespace zodira::platform;

namespace {

class FileUnits : public ::testing::Test {
protected:
    ScratchDirectory scratch;

    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    // Every line of the unit, as the reader sees them through the end-of-file test.
    static std::vector<std::string> readAll(std::int32_t unit, std::size_t width) {
        std::vector<std::string> lines;
        while (!atEndOfFile(unit)) {
            std::string field(width, '#');
            readLine(unit, field);
            lines.push_back(field);
        }
        return lines;
    }
};

TEST_F(FileUnits, WrittenLinesAreOnDiskWhenTheCallReturns) {
    openUnit(4, "out.log", OpenStatus::unknown);
    writeLine(4, "first");
    writeEmptyLine(4);
    EXPECT_EQ(contents("out.log"), "first\n\n");
    writeLine(4, "  second");
    EXPECT_EQ(contents("out.log"), "first\n\n  second\n");
}

TEST_F(FileUnits, StatusUnknownRewritesAnExistingFile) {
    write("out.log", "old content that must go\n");
    openUnit(4, "out.log", OpenStatus::unknown);
    writeLine(4, "new");
    EXPECT_EQ(contents("out.log"), "new\n");
}

TEST_F(FileUnits, AnUnopenedUnitWritesToFortN) {
    writeLine(17, "to a file of its own");
    EXPECT_EQ(contents("fort.17"), "to a file of its own\n");
}

TEST_F(FileUnits, ReadsLinesPaddedOrCutWithoutTheirEndings) {
    write("in.txt", "short\r\nexactly10c\nlonger than ten\nlast without newline");
    openUnit(9, "in.txt", OpenStatus::old);
    EXPECT_EQ(readAll(9, 10),
              (std::vector<std::string>{"short     ", "exactly10c", "longer tha", "last witho"}));
    closeUnit(9);
    EXPECT_TRUE(atEndOfFile(9)) << "a closed unit reads nothing";
}

TEST_F(FileUnits, EmptyMissingAndHugeFiles) {
    write("empty.txt", "");
    openUnit(9, "empty.txt", OpenStatus::old);
    EXPECT_TRUE(atEndOfFile(9));
    closeUnit(9);

    openUnit(9, "missing.txt", OpenStatus::old);
    EXPECT_TRUE(atEndOfFile(9));
    EXPECT_FALSE(fileExists("missing.txt"));
    EXPECT_TRUE(fileExists("empty.txt"));

    write("huge.txt", std::string(100000, 'x') + "\nsecond\n");
    openUnit(9, "huge.txt", OpenStatus::old);
    EXPECT_EQ(readAll(9, 1000), (std::vector<std::string>{std::string(1000, 'x'), "second" + std::string(994, ' ')}));
    closeUnit(9);
}

// A unit whose open failed is a unit never opened: its lines go to "fort.N".
TEST_F(FileUnits, ADirectoryReadsAsEmptyAndCannotBeWritten) {
    fs::create_directory("adir");
    openUnit(9, "adir", OpenStatus::old);
    EXPECT_TRUE(atEndOfFile(9));
    closeUnit(9);
    openUnit(4, "adir", OpenStatus::unknown);
    writeLine(4, "not lost");
    EXPECT_TRUE(fs::is_directory("adir"));
    EXPECT_EQ(contents("fort.4"), "not lost\n");
}

}  // namespace
