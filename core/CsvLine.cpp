/*
 * Splits one CSV text line into fields, with double-quoted fields and doubled quotes inside them,
 * and strips a leading UTF-8 byte order mark.
 */
#include "core/CsvLine.h"

namespace zpt {

std::vector<std::string> csvFields(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // Starts with one field, so an empty line gives one empty field and n commas give n + 1
    // fields.
    std::vector<std::string> fields(1);
    bool quoted = false;
    bool fieldStart = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Inside quotes commas are plain text, and an opening quote that is never closed takes the
        // rest of the line.
        if (quoted) {
            if (c != '"') {
                fields.back().push_back(c);
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                fields.back().push_back('"');
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == ',') {
            fields.emplace_back();
            fieldStart = true;
            continue;
        }
        // A quote opens a quoted field only at its start, after blanks at most; elsewhere it is
        // kept as text. Text after the closing quote is appended, so "ab"c gives abc.
        if (c == '"' && fieldStart) {
            // Blanks before an opening quote (, "Bob") are not part of the field.
            fields.back().clear();
            quoted = true;
            fieldStart = false;
            continue;
        }
        fields.back().push_back(c);
        if (c != ' ')
            fieldStart = false;
    }
    return fields;
}

std::string_view withoutByteOrderMark(std::string_view line)
{
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    return line;
}

} // namespace zpt
