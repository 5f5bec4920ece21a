/*
 * Renders a description of the heat-pump model as a Markdown section, as an HTML section and as
 * two plain help lines. modelText() builds one list of blocks, and markdown() and html() each walk
 * that same list, so both forms carry the same wording. The worked numbers are computed on each
 * call from the model's own functions and the descriptor's start values, while the formulas and
 * the prose are literals that must be changed together with the model. withModelSection() puts the
 * Markdown form into an existing document, in place of an earlier copy if it finds one. Nothing is
 * kept between calls.
 */
#include "HeatPumpModelText.h"

#include <array>
#include <charconv>
#include <string_view>
#include <variant>
#include <vector>

#include "HeatPumpModel.h"
#include "Type274Descriptor.h"

namespace zodira::heatpump {

namespace {

// The text is a list of blocks, each rendered as Markdown or as HTML. Inline, a span between
// backticks is code.
struct Heading {
    // No level is stored: the renderers make the first heading of the list level two and the later
    // ones level three.
    std::string text;
};
struct Paragraph {
    std::string text;
};
struct List {
    std::vector<std::string> items;
};
// The header and each row need as many cells as `numeric` has entries: html() indexes `numeric` by
// cell, and markdown() writes one separator per entry.
struct Table {
    std::vector<std::string> header;
    std::vector<bool> numeric;  // of each column: right-aligned
    std::vector<std::vector<std::string>> rows;
};
using Block = std::variant<Heading, Paragraph, List, Table>;

// The worked example: the heating case at this load, with the descriptor's start values for the
// entering temperature and the parameters; and the cooling fits at a summer temperature.
constexpr double exampleLoad = 3000.0;
constexpr double coolingExampleEntering = 25.0;
// Also printed in the example's introduction, so the stated number of digits follows a change
// here.
constexpr int exampleDigits = 10;

// The fewest digits that read back as the same double, in fixed or exponent form, whichever is
// shorter: 3000 gives "3000", but 100000 gives "1e+05". The longest result has 24 characters, so
// the buffer suffices and the error code is not looked at.
std::string shortest(double value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

// A separate overload because the fewest digits depend on the type: 0.1f gives "0.1" here, but
// widened to double it would give "0.10000000149011612". origin() relies on that difference.
std::string shortest(float value) {
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return std::string(text.data(), end);
}

// Rounds to exampleDigits significant digits and drops trailing zeros: 1.0 / 3 gives
// "0.3333333333" and 3000.0 gives "3000".
std::string significant(double value) {
    std::array<char, 32> text{};
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::general, exampleDigits).ptr;
    return std::string(text.data(), end);
}

std::string code(std::string_view text) {
    // Parentheses, not braces: with braces the 1 would be taken as a character of the string
    // instead of a count.
    std::string span(1, '`');
    span.append(text);
    span += '`';
    return span;
}

struct Coefficient {
    std::string_view name;
    double value;
    std::string_view role;
};

// Values are taken from the model's constants, so the table follows them; the names must match the
// letters used in the formulas of modelText().
constexpr std::array<Coefficient, 11> coefficients{{
    {"a1", a1, "heating capacity: slope"},
    {"a0", a0, "heating capacity: intercept"},
    {"k", k, "divisor of both capacities"},
    {"b1", b1, "heating power: slope"},
    {"b0", b0, "heating power: intercept"},
    {"c0", c0, "cooling capacity: intercept"},
    {"c1", c1, "cooling capacity: slope, subtracted"},
    {"d2", d2, "cooling power: factor"},
    {"d1", d1, "cooling power: slope"},
    {"d0", d0, "cooling power: intercept"},
    {"m", m, "cooling power: multiplier"},
}};

// "single precision 1.68289" for a coefficient fitted in single precision and used widened;
// "exact" for one whose value is its literal.
std::string origin(double value) {
    // A double counts as single precision when it survives the trip through float and the float
    // needs fewer digits. Widened 0.1f survives and reads "0.1" against "0.10000000149011612", so
    // it is single precision. 0.5 survives but reads the same both ways, and the double 0.1 does
    // not survive, so both are "exact".
    const auto narrow = static_cast<float>(value);
    const bool singlePrecision = static_cast<double>(narrow) == value && shortest(narrow) != shortest(value);
    return singlePrecision ? "single precision " + shortest(narrow) : "exact";
}

std::string name(const Variable& variable) { return code(variable.name); }

// Computes the example's numbers first, then appends the blocks in reading order. The first block
// must be the section's title, since its rendered line is what withModelSection() searches for.
std::vector<Block> modelText() {
    const Variable& load = inputs[input::load];
    const Variable& entering = inputs[input::enteringTemperature];
    const Variable& flowRate = parameters[parameter::flowRate];
    const Variable& specificHeat = parameters[parameter::specificHeat];
    const double W = capacityRate(flowRate.start, specificHeat.start);
    const double Tin = entering.start;
    const double A = heatingCapacity(Tin);
    // exampleLoad has to stay at zero or above, because the rows below show the heating formulas
    // next to these results.
    const HeatPumpOutputs heating = heatPumpPerformance(exampleLoad, Tin, W);
    // A load of 0 makes R = 0, so the formula for `Tout` reduces to Tin − A / W: the full capacity
    // is still drawn from the loop.
    const HeatPumpOutputs idle = heatPumpPerformance(0.0, Tin, W);
    // Capacity and power come straight from the fits, as their ratio needs neither a load nor W.
    const double C = coolingCapacity(coolingExampleEntering);
    const double coolingP = coolingPower(coolingExampleEntering);

    std::vector<Block> text;
    text.push_back(Heading{"The model"});
    text.push_back(Paragraph{
        "TYPE274 describes the heat pump by fixed linear fits of its capacity and its power against the "
        "temperature `Tin` of the fluid entering from the ground loop (" + name(entering) + "). The load `L` (" +
        name(load) + ") chooses the branch: zero or more heats, below zero (or not a number) cools. The two "
        "parameters enter only as their product, the heat-capacity rate of the ground-loop fluid, `W = " +
        std::string(flowRate.name) + " × " + std::string(specificHeat.name) + "`. The outputs are " +
        name(outputs[output::partLoadRatio]) + " (`R`), " + name(outputs[output::leavingTemperature]) + " (`Tout`), " +
        name(outputs[output::capacityToPower]) + " (`Q`) and " + name(outputs[output::power]) +
        " (`P`); all arithmetic is in double precision."});
    text.push_back(Paragraph{"Heating, when `L ≥ 0`:"});
    // Each formula is a single code span, which keeps wrapped() from breaking a line inside it.
    text.push_back(List{{"capacity " + code("A = (a1 × Tin + a0) / k"), "power " + code("P = b1 × Tin + b0"),
                         "part-load ratio " + code("R = L / A"),
                         "leaving temperature " + code("Tout = Tin − (A − R × P) / W"),
                         "capacity/power " + code("Q = A / P")}});
    text.push_back(Paragraph{"Cooling, when `L < 0`:"});
    text.push_back(List{{"capacity " + code("C = (c0 − c1 × Tin) / k"), "power " + code("P = d2 × (d1 × Tin + d0) × m"),
                         "part-load ratio " + code("R = |L / C|"),
                         "leaving temperature " + code("Tout = Tin + (R × P + C) / W"),
                         "capacity/power " + code("Q = C / P")}});

    text.push_back(Heading{"Coefficients"});
    // "Six" is written out, while the "Fitted as" column is worked out by origin(); a change to a
    // coefficient's precision needs both to agree.
    text.push_back(Paragraph{
        "Six of the coefficients were fitted as single-precision numbers; the model uses them widened to double "
        "precision, which shows in their last digits and in those of the results."});
    Table table{{"Coefficient", "Value used", "Fitted as", "Role"}, {false, true, false, false}, {}};
    for (const Coefficient& coefficient : coefficients) {
        table.rows.push_back({code(coefficient.name), shortest(coefficient.value), origin(coefficient.value),
                              std::string(coefficient.role)});
    }
    text.push_back(std::move(table));

    text.push_back(Heading{"A worked example"});
    text.push_back(Paragraph{"Heating at a load of " + shortest(exampleLoad) + " and an entering temperature of " +
                             shortest(Tin) + ", with " + name(flowRate) + " " + shortest(flowRate.start) + " and " +
                             name(specificHeat) + " " + shortest(specificHeat.start) + " (to " +
                             std::to_string(exampleDigits) + " significant digits):"});
    // The middle column is assembled from the same values that went into the calculation. Where a
    // row shows A, R, P or W by letter, it refers to the result in another row.
    text.push_back(Table{
        {"Quantity", "Computed as", "Value"},
        {false, false, true},
        {
            {"`W`", code(shortest(flowRate.start) + " × " + shortest(specificHeat.start)), significant(W)},
            {"`A`", code("(" + shortest(a1) + " × " + shortest(Tin) + " + " + shortest(a0) + ") / " + shortest(k)),
             significant(A)},
            {"`P`", code(shortest(b1) + " × " + shortest(Tin) + " + " + shortest(b0)), significant(heating.power)},
            {"`R`", code(shortest(exampleLoad) + " / A"), significant(heating.partLoadRatio)},
            {"`Tout`", code(shortest(Tin) + " − (A − R × P) / W"), significant(heating.leavingTemperature)},
            {"`Q`", code("A / P"), significant(heating.capacityToPower)},
        }});

    text.push_back(Heading{"What the outputs are"});
    text.push_back(Paragraph{
        "The outputs are the fits' own numbers, in whatever units the fits were made in; the model names none. A "
        "load means what it should only in the unit of the fits' capacity, and an entering temperature only in the "
        "unit that the fits were made against."});
    // The numbers here are computed but the conclusion is fixed text: it holds only while both
    // ratios lie outside the range from lowestRealCapacityToPower to highestRealCapacityToPower,
    // so check it when a coefficient or example temperature changes.
    text.push_back(Paragraph{
        name(outputs[output::capacityToPower]) +
        " is a coefficient of performance only when capacity and power are in one unit. At an entering "
        "temperature of " + shortest(Tin) + " the heating fits give a capacity of " + significant(A) +
        " and a power of " + significant(heating.power) + ", a ratio of " + significant(heating.capacityToPower) +
        "; at " + shortest(coolingExampleEntering) + " the cooling fits give " + significant(C) + " and " +
        significant(coolingP) + ", a ratio of " + significant(C / coolingP) + ". Real heat pumps have ratios from " +
        shortest(lowestRealCapacityToPower) + " to " + shortest(highestRealCapacityToPower) +
        ", so these fits' capacity and power are not in one unit: read the ratio as that of the fits' two numbers. "
        "The run's findings count the steps whose ratio lies outside that range."});
    // Both identities are the `Tout` formulas solved for the heat: Tout = Tin − (A − R × P) / W
    // gives W × (Tin − Tout) = A − R × P.
    text.push_back(Paragraph{
        "The heat exchanged with the ground loop is the full capacity corrected by the part-load share of the "
        "power: `W × (Tin − Tout) = A − R × P` drawn from the loop when heating, `W × (Tout − Tin) = C + R × P` "
        "rejected to it when cooling. It does not follow the load: at a load of 0 and an entering temperature of " +
        shortest(Tin) + " the fluid still leaves at " + significant(idle.leavingTemperature) + ", " +
        significant(Tin - idle.leavingTemperature) + " colder than it entered."});
    return text;
}

// The words of a paragraph in lines of at most markdownWidth characters after `lead` (the
// first line's) or `indent` (the others'); a code span is never broken.
constexpr std::size_t markdownWidth = 95;
// Lengths are counted in bytes, `lead` and `indent` included, so in UTF-8 a "×" counts as two and
// a "−" as three, and lines holding them break earlier. A word too long for a line is put on one
// whole.
std::string wrapped(std::string_view text, std::string_view lead, std::string_view indent) {
    std::string out(lead);
    std::size_t lineStart = 0;
    bool lineHasWords = false;
    bool inCode = false;
    std::size_t wordStart = 0;
    const auto addWord = [&](std::string_view word) {
        // The 1 is the space before the word: after 90 bytes a word of 4 still fits (95), one of 5
        // starts a new line. The first word never breaks, so `lead` is not left alone on its line.
        if (lineHasWords && out.size() - lineStart + 1 + word.size() > markdownWidth) {
            out += '\n';
            lineStart = out.size();
            out += indent;
        } else if (lineHasWords) {
            out += ' ';
        }
        out += word;
        lineHasWords = true;
    };
    // Runs one step past the end to add the last word; the end test comes first so that text[i] is
    // not read there.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || (text[i] == ' ' && !inCode)) {
            // Skips the empty word between two spaces in a row.
            if (i > wordStart) addWord(text.substr(wordStart, i - wordStart));
            wordStart = i + 1;
        } else if (text[i] == '`') {
            // The backtick stays part of the word, so a span keeps the punctuation that touches
            // it.
            inCode = !inCode;
        }
    }
    return out + '\n';
}

// Markdown: headings from "##", lists with "-", tables with a separator row.
std::string markdown(const std::vector<Block>& text) {
    std::string out;
    bool firstHeading = true;
    // Each block ends in a line break, so one more makes the blank line between blocks; none goes
    // before the first.
    const auto separate = [&out] {
        if (!out.empty()) out += '\n';
    };
    for (const Block& block : text) {
        separate();
        if (const auto* heading = std::get_if<Heading>(&block)) {
            // Only the title may be level two: withModelSection() takes the next "## " line as the
            // end of the section, and "### " does not match that.
            out += (firstHeading ? "## " : "### ") + heading->text + '\n';
            firstHeading = false;
        } else if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            out += wrapped(paragraph->text, "", "");
        } else if (const auto* list = std::get_if<List>(&block)) {
            // Continuation lines are indented by two spaces to stay inside their list item.
            for (const std::string& item : list->items) out += wrapped(item, "- ", "  ");
        } else if (const auto* table = std::get_if<Table>(&block)) {
            const auto row = [&out](const std::vector<std::string>& cells) {
                // Cells are written as they are, so their text must not hold a "|", which would
                // begin another column.
                for (const std::string& cell : cells) out += "| " + cell + ' ';
                out += "|\n";
            };
            row(table->header);
            for (const bool numeric : table->numeric) out += numeric ? "|---:" : "|---";
            out += "|\n";
            for (const auto& cells : table->rows) row(cells);
        }
    }
    return out;
}

// HTML with &, < and > escaped and backtick spans as <code>.
std::string inlineHtml(std::string_view text) {
    std::string out;
    bool inCode = false;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '`':
                out += inCode ? "</code>" : "<code>";
                inCode = !inCode;
                break;
            default: out += c;
        }
    }
    return out;
}

std::string html(const std::vector<Block>& text) {
    std::string out = "<section id=\"model\">\n";
    bool firstHeading = true;
    for (const Block& block : text) {
        if (const auto* heading = std::get_if<Heading>(&block)) {
            // The same levels as in markdown().
            const std::string level = firstHeading ? "h2" : "h3";
            out += "<" + level + ">" + inlineHtml(heading->text) + "</" + level + ">\n";
            firstHeading = false;
        } else if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            out += "<p>" + inlineHtml(paragraph->text) + "</p>\n";
        } else if (const auto* list = std::get_if<List>(&block)) {
            out += "<ul class=\"equations\">\n";
            for (const std::string& item : list->items) out += "<li>" + inlineHtml(item) + "</li>\n";
            out += "</ul>\n";
        } else if (const auto* table = std::get_if<Table>(&block)) {
            const auto row = [&](const std::vector<std::string>& cells, std::string_view tag) {
                out += "<tr>";
                for (std::size_t i = 0; i < cells.size(); ++i) {
                    // Marks the text columns with a class, where markdown() marks the numeric
                    // ones.
                    out.append("<").append(tag).append(table->numeric[i] ? "" : " class=\"text\"").append(">");
                    out.append(inlineHtml(cells[i])).append("</").append(tag).append(">");
                }
                out += "</tr>\n";
            };
            out += "<table>\n";
            row(table->header, "th");
            for (const auto& cells : table->rows) row(cells, "td");
            out += "</table>\n";
        }
    }
    return out + "</section>\n";
}

}  // namespace

std::string modelSectionMarkdown() { return markdown(modelText()); }

std::string modelSectionHtml() { return html(modelText()); }

// Replaces the section if the document has one, otherwise appends it. Everything from its title to
// the next level-two heading is replaced, hand-written additions included. The parameter hides the
// function markdown() in here.
std::string withModelSection(std::string_view markdown) {
    const std::string section = modelSectionMarkdown();
    // The title with its line break, so that a longer heading beginning with the same words does
    // not match.
    const std::string_view heading = std::string_view(section).substr(0, section.find('\n') + 1);
    const std::string_view nextSection = "\n## ";
    // The title counts only at the start of a line: at the very beginning or right after a line
    // break.
    std::size_t start = markdown.starts_with(heading) ? 0 : markdown.find("\n" + std::string(heading));
    if (start == std::string_view::npos) {
        // Adds as many line breaks as it takes to leave a blank line before the section: one if
        // the text already ends in a break, otherwise two.
        return std::string(markdown) + (markdown.empty() || markdown.ends_with('\n') ? "\n" : "\n\n") + section;
    }
    // A position above 0 is that of the line break before the title; stepping past it leaves the
    // break in the part that is kept.
    if (start > 0) ++start;
    // The section's text ends before the blank line that precedes the next heading.
    std::size_t end = markdown.find(nextSection, start + heading.size() - 1);
    // Without a further heading the section runs to the end of the document. Otherwise `end` is at
    // the "#", and the loop moves it back over blank lines: for "text\n\n## Next" by one, so the
    // rest begins with "\n## Next" and one blank line remains after the new section.
    end = end == std::string_view::npos ? markdown.size() : end + 1;
    while (end > start && markdown.substr(end - 2, 2) == "\n\n") --end;
    return std::string(markdown.substr(0, start)) + section + std::string(markdown.substr(end));
}

// Plain text broken by hand, apart from modelText(): a change to what the section says about units
// or the loop's heat has to be repeated here.
std::string modelHelpLines() {
    return "The outputs are the fits' numbers in the fits' units: capacity/power is a coefficient of\n"
           "performance only in one unit; the heat exchanged with the loop does not follow the load.\n";
}

}  // namespace zodira::heatpump
