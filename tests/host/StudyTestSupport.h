// What the study's tests share: the tool run in a fresh folder, a file's bytes, and the rows of
// a study table by column name.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ToolRun.h"

using StudyTest = ToolTest;

// One row of a study table, by column name.
using CsvRow = std::map<std::string, std::string>;

inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The fields of a CSV line; a field in double quotes may hold commas and doubled quotes.
inline std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The rows of a study table; fails the test when a row's fields do not match the header.
inline std::vector<CsvRow> studyRows(const std::filesystem::path& table) {
    const std::vector<std::string> lines = splitLines(readText(table));
    std::vector<CsvRow> rows;
    if (lines.empty()) {
        ADD_FAILURE() << table << " is empty or missing";
        return rows;
    }
    const std::vector<std::string> names = csvFields(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = csvFields(lines[i]);
        EXPECT_EQ(fields.size(), names.size()) << table << ", line " << i + 1 << ": " << lines[i];
        CsvRow row;
        for (std::size_t column = 0; column < names.size() && column < fields.size(); ++column) {
            row[names[column]] = fields[column];
        }
        rows.push_back(row);
    }
    return rows;
}

// An environment variable set for the life of the object, for the tool's runs to inherit.
class ScopedEnvironment {
public:
    ScopedEnvironment(const std::string& name, const std::string& value) : name_(name) {
        if (const char* before = std::getenv(name.c_str())) before_ = before;
        set(value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() { set(before_.value_or("")); }

private:
    void set(const std::string& value) const {
#if defined(_WIN32)
        _putenv_s(name_.c_str(), value.c_str());
#else
        if (value.empty()) {
            unsetenv(name_.c_str());
        } else {
            setenv(name_.c_str(), value.c_str(), 1);
        }
#endif
    }

    std::string name_;
    std::optional<std::string> before_;
};
