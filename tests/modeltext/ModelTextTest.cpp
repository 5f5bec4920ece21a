// The model's text: written from the model's constants, with the worked example's numbers; the
// README's section is that text, and the FMU's page shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "HeatPumpModelText.h"
#include "ScratchDirectory.h"

namespace {

namespace heatpump = zodira::heatpump;

// Reads in binary so that line endings reach the exact comparisons below unchanged. A file that
// does not open is recorded as a failure but does not stop the test, which goes on with an empty
// string.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModelText, TheReadmesSectionIsTheGeneratedOne) {
    const std::string readme = fileText(README_FILE);
    // Putting the freshly generated section into the README must change nothing. Since a README
    // without the section would get one added at its end, this fails for a missing section as well
    // as for an outdated one.
    EXPECT_EQ(heatpump::withModelSection(readme), readme)
        << "rewrite it: cmake --build build/native --target model-section && build/native/bin/model-section readme README.md";
}

// Each is a row or a line of the Markdown: the coefficients as the model uses them, and the
// heating example at load 3000, entering 10, parameters 1000 and 4.19, to ten digits.
TEST(ModelText, ShowsTheCoefficientsAndTheWorkedExample) {
    // In the example W is 4190 and R × P is 0.4248240756 × 253.0489018, about 107.5013, so Tout is
    // 10 − (7061.746667 − 107.5013) / 4190 = 8.340275561.
    const std::string text = heatpump::modelSectionMarkdown();
    for (const char* line : {
             "| `a1` | 23071 | exact |",
             "| `b1` | 1.6828900575637817 | single precision 1.68289 |",
             "| `c1` | 9158.4130859375 | single precision 9158.413 |",
             "| `d0` | 125.37440490722656 | single precision 125.374405 |",
             "| `m` | 1000 | exact |",
             "| `W` | `1000 × 4.19` | 4190 |",
             "| `A` | `(23071 × 10 + 828552) / 150` | 7061.746667 |",
             "| `P` | `1.6828900575637817 × 10 + 236.22000122070312` | 253.0489018 |",
             "| `R` | `3000 / A` | 0.4248240756 |",
             "| `Tout` | `10 − (A − R × P) / W` | 8.340275561 |",
             "| `Q` | `A / P` | 27.90664815 |",
             "- part-load ratio `R = |L / C|`",
             "- leaving temperature `Tout = Tin + (R × P + C) / W`",
         }) {
        // The line break in front ties each text to the start of a line. The end is left open, so
        // a table row may have further cells after those given here.
        EXPECT_NE(text.find(std::string("\n") + line), std::string::npos) << line;
    }
    // The cooling fits' ratio, the real heat pumps' range and the idle loop's heat, in words.
    for (const char* words : {"6897.127819 and\n56935.4355, a ratio of 0.1211394584", "from 1 to 15",
                              "8.314618934,\n1.685381066 colder"}) {
        // The phrases hold the line breaks of the wrapped text, so wrapping the paragraph
        // differently fails here even if the words stay the same. The last pair is the example
        // without its R × P term: 7061.746667 / 4190 = 1.685381066, and 10 less that is
        // 8.314618934.
        EXPECT_NE(text.find(words), std::string::npos) << words;
    }
}

TEST(ModelText, HtmlEscapesItsTextAndMarksItsCode) {
    const std::string html = heatpump::modelSectionHtml();
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // text begins.
    EXPECT_EQ(html.rfind("<section id=\"model\">\n<h2>The model</h2>\n", 0), 0u) << html.substr(0, 80);
    EXPECT_NE(html.find("Cooling, when <code>L &lt; 0</code>:"), std::string::npos);
    EXPECT_NE(html.find("<li>part-load ratio <code>R = |L / C|</code></li>"), std::string::npos);
    EXPECT_NE(html.find("<tr><td class=\"text\"><code>A</code></td>"), std::string::npos);
    EXPECT_NE(html.find("<td>7061.746667</td>"), std::string::npos);
    // A backtick left over would be a Markdown code mark that was not turned into a code element.
    EXPECT_EQ(html.find('`'), std::string::npos);
}

TEST(ModelText, TheSectionIsReplacedInPlaceOrAddedAtTheEnd) {
    const std::string section = heatpump::modelSectionMarkdown();
    struct Case {
        std::string before, after;
    };
    for (const Case& c : {
             Case{"# Title\n\n## The model\n\nold text\n\n### Old part\n\nmore\n\n## Next\n\nrest\n",
                  "# Title\n\n" + section + "\n## Next\n\nrest\n"},
             Case{"# Title\n\n## The model\nold\n", "# Title\n\n" + section},
             Case{"# Title\n", "# Title\n\n" + section},
             Case{"## The model\n\nold\n\n## Next\n", section + "\n## Next\n"},
         }) {
        // The old section reaches from its heading to the next heading of the same level, or to
        // the end of the text; the deeper "### Old part" goes with it. Without such a heading the
        // section is added after a blank line.
        EXPECT_EQ(heatpump::withModelSection(c.before), c.after) << c.before;
    }
}

#ifdef FMU_FILES
TEST(ModelText, TheFmusPageShowsTheModel) {
    // The command below gets a relative folder name, while the page is read from under this
    // directory, so the test relies on it being the current directory while it lives.
    const ScratchDirectory scratch;
    for (const char* version : {"2", "3"}) {
        const std::string command = std::string("\"") + FMU_FILES + "\" " + version + " fmu" + version;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string page = fileText(scratch.path() / ("fmu" + std::string(version)) / "documentation" / "index.html");
        EXPECT_NE(page.find(heatpump::modelSectionHtml()), std::string::npos) << "FMI " << version;
    }
}
#endif

}  // namespace
