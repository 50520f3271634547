#include "core/CsvLine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zpt {
namespace {

struct CsvCase {
    const char* line;
    std::vector<std::string> fields;
};

TEST(CsvLine, readsFieldsAsSpreadsheetProgramsWriteThem)
{
    const CsvCase cases[] = {
        {"K1ABC,Bob,123", {"K1ABC", "Bob", "123"}},
        {"\"K1ABC\",\"Bob\",\"123\"", {"K1ABC", "Bob", "123"}},
        {"\"K1ABC\",\"Bob\",\"123\"\r", {"K1ABC", "Bob", "123"}},                 // CR LF file
        {"\"K1ABC\",\"Smith, Bob\",123", {"K1ABC", "Smith, Bob", "123"}},        // a comma inside quotes
        {"\"K1ABC\",\"Bob \"\"the Bear\"\"\",1", {"K1ABC", "Bob \"the Bear\"", "1"}},
        {"K1ABC,Bob \"Bear\",1", {"K1ABC", "Bob \"Bear\"", "1"}},                // a quote inside a plain field
        {"K1ABC, \"Bob\" ,1", {"K1ABC", "Bob ", "1"}},                           // blanks around the quotes
        {"K1ABC,,123", {"K1ABC", "", "123"}},
        {"\"\",\"\",", {"", "", ""}},
        {"", {""}},
        {"\"K1ABC,Bob", {"K1ABC,Bob"}},                                          // a quote left open ends with the line
        {"\"\"\"\"", {"\""}},
    };
    for (const CsvCase& c : cases)
        EXPECT_EQ(csvFields(c.line), c.fields) << c.line;
}

TEST(CsvLine, onlyALeadingUtf8ByteOrderMarkIsDropped)
{
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB\xBFK1ABC,Bob,1"), "K1ABC,Bob,1");
    EXPECT_EQ(withoutByteOrderMark("K1ABC\xEF\xBB\xBF"), "K1ABC\xEF\xBB\xBF");
    EXPECT_EQ(withoutByteOrderMark("\xEF\xBB"), "\xEF\xBB");
}

} // namespace
} // namespace zpt
