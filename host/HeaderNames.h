// What a series' header may hold beyond the bare column names: a unit after a name, in
// brackets or parentheses ("load [W]", "time (h)"), and, as spreadsheets write them, a first
// line that names the separator ("sep=,") and text in UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace type274run {

struct NamedColumn {
    std::string_view name;
    std::string_view unit;  // empty when the field names none
};

// "load [W]" is the column load in W; "load" names no unit.
NamedColumn splitUnit(std::string_view field);

// When a field begins with the name the header lacks ("load_W", "load in W"), a hint that a
// unit goes in brackets after the name; empty otherwise.
std::string unitHint(const std::vector<std::string_view>& fields, std::string_view lacking);

// The separator that a line such as "sep=;" names, or none when the line is not of that form.
std::optional<std::string_view> declaredSeparator(std::string_view line);

// Whether the first line read is UTF-16 text: a UTF-16 byte order mark, or NUL bytes between
// its characters.
bool looksLikeUtf16(std::string_view firstLine);

}  // namespace type274run
