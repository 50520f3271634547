#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zpt {

// The fields of one line of a comma-separated file as spreadsheet programs
// write it: a field may stand in double quotes, and then holds commas and
// doubled quotes ("" for one "); outside quotes a quote is an ordinary letter.
// A quote left open runs to the end of the line. Each line is read on its own,
// so a stray quote never swallows the lines after it. A CR left at the end by
// a CR LF file is not part of the last field. Empty fields are kept.
std::vector<std::string> csvFields(std::string_view line);

// The first line of a file without the UTF-8 byte-order mark that spreadsheet
// programs put before it.
std::string_view withoutByteOrderMark(std::string_view line);

} // namespace zpt
