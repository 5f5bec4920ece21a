// Text written into the report's page as JSON: a file streamed in pieces reads as the whole
// file escaped at once, whatever the pieces cut.
#include <gtest/gtest.h>

#include <sstream>

#include "JsonText.h"

namespace {

using type274run::appendJsonStringContent;
using type274run::writeJsonStringContent;

// Runs the text through the streaming writer in pieces of `piece` bytes, up to `largest` bytes in
// all, and joins what comes out. `cut`, where given, receives whether the writer stopped at that
// size.
std::string streamed(const std::string& text, std::uint64_t largest, std::size_t piece, bool* cut = nullptr) {
    std::istringstream in(text);
    std::string out;
    const bool stopped = writeJsonStringContent(in, largest, piece, [&out](std::string_view part) { out += part; });
    if (cut != nullptr) *cut = stopped;
    return out;
}

std::string escapedWhole(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    std::string out;
    appendJsonStringContent(out, text);
    return out;
}

TEST(JsonStringText, EscapesWhatAPageScriptCannotHoldAndKeepsTheRest) {
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"", ""},
        {"plain text, 1.5 kW", "plain text, 1.5 kW"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"a\\b", "a\\\\b"},
        {"</script>", "\\u003c/script>"},
        {"one\ntwo\r\tend", "one\\ntwo\\u000d\\u0009end"},
        {std::string("nul\0del\x7F", 8), "nul\\u0000del\\u007f"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
        {"bad \xFF byte, cut \xE2\x82", "bad \\ufffd byte, cut \\ufffd\\ufffd"},
    };
    for (const auto& c : cases) {
        // The bracket shows that the text is appended and does not replace what the string already
        // holds.
        std::string out = "[";
        appendJsonStringContent(out, c.text);
        EXPECT_EQ(out, "[" + c.escaped) << c.text;
    }
}

TEST(JsonFileText, PiecesOfEverySizeCutNoCharacterAndNoLineEnd) {
    // Two-, three- and four-byte characters, CR LF and lone CR, a quote and a '<', a byte that
    // is not UTF-8.
    const std::string text =
        "first line\r\n\xC3\xA9t\xC3\xA9 \xE2\x82\xAC 20\r\n\xF0\x9F\x8C\xA1 \"hot\" <warm>\r\rlast\xFF\r\n\r\n";
    const std::string expected = escapedWhole(text);
    // The last size is one byte more than the text, so the file also comes as a single piece. A
    // limit equal to the file's size does not count as a cut.
    for (std::size_t piece = 8; piece <= text.size() + 1; ++piece) {
        bool cut = true;
        EXPECT_EQ(streamed(text, text.size(), piece, &cut), expected) << "pieces of " << piece;
        EXPECT_FALSE(cut) << piece;
    }
}

TEST(JsonFileText, StopsAtTheLargestSizeAndSaysSo) {
    const std::string text = "0123456789\r\nabcdefghij\r\n";
    for (const std::size_t piece : {8u, 9u, 64u}) {
        bool cut = false;
        // The limit counts bytes of the file, CR included: 15 bytes are the ten digits, CR, LF and
        // abc.
        EXPECT_EQ(streamed(text, 15, piece, &cut), escapedWhole(text.substr(0, 15))) << piece;
        EXPECT_TRUE(cut) << piece;
    }
    bool cut = true;
    EXPECT_EQ(streamed("", 15, 8, &cut), "");
    EXPECT_FALSE(cut);
}

}  // namespace
