// The study report's page as written: the table read from its CSV text, carried into the page
// as data that no name or reason can break out of, and the errors a caller gets.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "RunError.h"
#include "ScratchDirectory.h"
#include "StudyPage.h"
#include "StudyReport.h"

using type274run::RunError;
using type274run::writeStudyReport;
using Records = std::vector<std::vector<std::string>>;

namespace {

// Reads in binary, so line endings are kept as written. A file that does not open gives an empty
// text, which the comparisons then show as a difference.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every record of the text, read one at a time as the page writer reads them.
Records csvRecords(std::string_view text) {
    Records records;
    type274run::CsvRecordReader reader(text);
    // The same vector is handed to each call and copied into the result, so a record must not keep
    // fields of the one before it.
    for (std::vector<std::string> fields; reader.next(fields);) records.push_back(fields);
    return records;
}

constexpr std::string_view dataStart = "<script type=\"application/json\" id=\"study-data\">";

// The text of the page's data element.
std::string studyData(const std::string& page) {
    // The data ends at the first closing tag, as it does for a browser. If a name brought its own
    // closing tag into the page unescaped, the text returned here would be cut short and the
    // comparison would fail.
    const std::size_t from = page.find(dataStart) + dataStart.size();
    return page.substr(from, page.find("</script>", from) - from);
}

}  // namespace

TEST(StudyCsv, RecordsAreReadAsWritten) {
    // The cases fix these rules: LF and CRLF both end a record, and the last one needs neither; a
    // trailing comma means one more empty field, so "a,," has three; inside quotes a doubled quote
    // stands for one and line breaks are kept as they are. Blank lines are skipped, but a line
    // holding just "" is a record with one empty field.
    const struct {
        std::string_view text;
        Records records;
    } cases[] = {
        {"name,status\na,ok\n", {{"name", "status"}, {"a", "ok"}}},
        {"name,status\r\na,ok\r\n", {{"name", "status"}, {"a", "ok"}}},
        {"name,status\na,ok", {{"name", "status"}, {"a", "ok"}}},
        {"a,,\n", {{"a", "", ""}}},
        {"\"x, y\",\"say \"\"no\"\"\"\n", {{"x, y", "say \"no\""}}},
        {"\"two\nlines\",\"cr\r\nlf\"\n", {{"two\nlines", "cr\r\nlf"}}},
        {"a\n\n\nb\n", {{"a"}, {"b"}}},
        {"\"\"\n", {{""}}},
        {"", {}},
    };
    for (const auto& [text, records] : cases) {
        EXPECT_EQ(csvRecords(text), records) << text;
    }
}

TEST(StudyReport, PageHoldsTheTableAsDataThatNoTextBreaksOutOf) {
    ScratchDirectory scratch;
    // Holds what matters to an HTML parser inside a script element: a closing tag, a new opening
    // tag and the start of a comment.
    const std::string hostile = "</script><script>window.injected = 1</script><!--";
    const std::string table = "name,flow_rate,status,reason\n"
                              "\"" + hostile + "\",1000,failed,\"bad, \"\"really\"\" <b>bad</b>\"\n"
                              "plain,2000,ok,\n";
    const std::vector<std::string> swept{"flow_rate"};
    writeStudyReport(scratch.path() / "study.html", table, swept);
    const std::string page = fileText(scratch.path() / "study.html");

    EXPECT_EQ(page.find(hostile), std::string::npos);
    // This covers the whole page, so it also needs the built page to have no such tag of its own.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    const std::string data = studyData(page);
    EXPECT_EQ(data,
              "{\"columns\":[\"name\",\"flow_rate\",\"status\",\"reason\"],"
              "\"rows\":[[\"\\u003c/script>\\u003cscript>window.injected = 1\\u003c/script>\\u003c!--\",\"1000\","
              "\"failed\",\"bad, \\\"really\\\" \\u003cb>bad\\u003c/b>\"],[\"plain\",\"2000\",\"ok\",\"\"]],"
              "\"swept\":[\"flow_rate\"]}");
    // Around the data, the page is the built page itself.
    const std::size_t markerAt = type274run::studyPage.find(type274run::studyMarker);
    EXPECT_EQ(page.substr(0, markerAt), type274run::studyPage.substr(0, markerAt));
    // The data takes the marker's place, so the rest starts after the data's length in the written
    // page but after the marker's length in the built one.
    EXPECT_EQ(page.substr(markerAt + data.size()),
              type274run::studyPage.substr(markerAt + type274run::studyMarker.size()));
}

// A table larger than the blocks the page is written in reaches the page whole, row for row.
TEST(StudyReport, ALargeTableIsCarriedWhole) {
    ScratchDirectory scratch;
    // Most rows take 28 characters with their comma, as in ["case 79999","80499","ok"], which
    // makes about 2.2 million in all. The assertion below needs more than 2097152, so a noticeably
    // smaller count would trip it.
    constexpr int cases = 80000;
    std::string table = "name,flow_rate,status\n";
    std::string rows;
    for (int i = 0; i < cases; ++i) {
        const std::string name = "case " + std::to_string(i);
        const std::string flowRate = std::to_string(500 + i);
        table += name + "," + flowRate + ",ok\n";
        // Builds the expected JSON alongside the CSV, with a comma before each row but the first.
        if (i > 0) rows += ',';
        rows += "[\"" + name + "\",\"" + flowRate + "\",\"ok\"]";
    }
    ASSERT_GT(rows.size(), std::size_t{2} << 20);  // over two blocks of the writer
    const std::vector<std::string> swept{"flow_rate"};
    writeStudyReport(scratch.path() / "study.html", table, swept);
    EXPECT_EQ(studyData(fileText(scratch.path() / "study.html")),
              "{\"columns\":[\"name\",\"flow_rate\",\"status\"],\"rows\":[" + rows + "],\"swept\":[\"flow_rate\"]}");
}

TEST(StudyReport, CallersGetTheStatusOfWhatWentWrong) {
    ScratchDirectory scratch;
    // This table is sound, so each case that uses it has just one thing wrong, and the status can
    // come from that alone.
    const std::string table = "name,flow_rate,status\na,1000,ok\n";
    const struct {
        std::string what;
        std::filesystem::path page;
        std::string table;
        std::vector<std::string> swept;
        type274run::ExitStatus status;
    } cases[] = {
        {"a folder that does not exist", scratch.path() / "missing" / "study.html", table, {"flow_rate"},
         type274run::fileError},
        {"a page that is a folder", scratch.path(), table, {"flow_rate"}, type274run::fileError},
        {"a swept parameter that is no column", scratch.path() / "study.html", table, {"specific_heat"},
         type274run::internalError},
        {"an empty table", scratch.path() / "study.html", "", {}, type274run::internalError},
    };
    for (const auto& [what, page, text, swept, status] : cases) {
        try {
            // The call has to throw, as the next line is reached only if it returns. An exception
            // of another type is not caught here and fails the test through the framework. The
            // cases share one folder, so the check at the end also covers a page begun before its
            // error was found.
            writeStudyReport(page, text, swept);
            ADD_FAILURE() << what << ": no error";
        } catch (const RunError& error) {
            EXPECT_EQ(error.status(), status) << what << ": " << error.what();
        }
    }
    // Nothing is left behind by the refused pages.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}
