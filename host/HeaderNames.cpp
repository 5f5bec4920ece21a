/*
 * Picks apart what a header line may carry besides plain names: units, a declared separator, signs
 * of UTF-16. splitUnit parts a field into name and unit, and unitHint builds on it to word advice
 * about a name the header lacks. No state is kept, and the views returned point into the caller's
 * text, which must outlive them.
 */
#include "HeaderNames.h"

#include "CsvLines.h"
#include "TextExcerpt.h"

namespace type274run {

namespace {

constexpr std::string_view brackets[][2] = {{"[", "]"}, {"(", ")"}};
constexpr std::string_view separatorLead = "sep=";
constexpr std::string_view unitJoiningMarks = " _-.";
constexpr std::string_view unitJoiningWord = "in ";
constexpr std::string_view utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view utf16BigEndianMark = "\xFE\xFF";

bool startsIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && sameIgnoringCase(text.substr(0, start.size()), start);
}

}  // namespace

NamedColumn splitUnit(std::string_view field) {
    const std::string_view text = trimmed(field);
    for (const auto& [open, close] : brackets) {
        if (!text.ends_with(close)) continue;
        // The last opening bracket counts, so "load (net) [W]" gives the name "load (net)" and the
        // unit "W". With nothing before the bracket, the field stays whole.
        const std::size_t opened = text.rfind(open);
        if (opened == std::string_view::npos || opened == 0) continue;
        const std::string_view name = trimmed(text.substr(0, opened));
        // For "load [W]" the size is 8 and opened is 5, so one character is taken from position 6.
        const std::string_view unit = trimmed(text.substr(opened + 1, text.size() - opened - 2));
        if (!name.empty() && !unit.empty()) return {name, unit};
    }
    return {text, {}};
}

std::string unitHint(const std::vector<std::string_view>& fields, std::string_view lacking) {
    for (const std::string_view field : fields) {
        const std::string_view name = splitUnit(field).name;
        // Only a strictly longer name passes, which keeps the index lacking.size() below within
        // the name.
        if (name.size() <= lacking.size() || !startsIgnoringCase(name, lacking)) continue;
        // "load_W" and "load in W" may name a unit; "loads", "load2" or "load;time" do not.
        if (unitJoiningMarks.find(name[lacking.size()]) == std::string_view::npos) continue;
        // The rest, past the marks and the word that join it to the name, is the unit meant.
        std::string_view unit = name.substr(lacking.size());
        while (!unit.empty() && unitJoiningMarks.find(unit.front()) != std::string_view::npos) unit.remove_prefix(1);
        // "load in W" has been cut to "in W" by now and becomes "W"; "load_" leaves nothing, and
        // the hint then shows the word "unit".
        if (startsIgnoringCase(unit, unitJoiningWord)) unit.remove_prefix(unitJoiningWord.size());
        const std::string shown = escapedExcerpt(unit.empty() ? std::string_view("unit") : trimmed(unit));
        return "; " + quotedExcerpt(field) + " is not '" + std::string(lacking) +
               "': a unit goes after the name in brackets or parentheses, as '" + std::string(lacking) + " [" + shown +
               "]' or '" + std::string(lacking) + " (" + shown + ")'";
    }
    return {};
}

std::optional<std::string_view> declaredSeparator(std::string_view line) {
    const std::string_view text = trimmed(line);
    // A bare "sep=" names no separator and counts as an ordinary line.
    if (!startsIgnoringCase(text, separatorLead) || text.size() == separatorLead.size()) return std::nullopt;
    return text.substr(separatorLead.size());
}

bool looksLikeUtf16(std::string_view firstLine) {
    // UTF-16 without a mark still shows itself, as its ASCII characters each hold a zero byte.
    return firstLine.starts_with(utf16LittleEndianMark) || firstLine.starts_with(utf16BigEndianMark) ||
           firstLine.find('\0') != std::string_view::npos;
}

}  // namespace type274run
