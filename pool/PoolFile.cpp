/*
 * Splits caller pool lines into callers. Only the first lineReadLimit characters of a line are
 * ever looked at, both for the ">" test and for the pieces.
 */
#include "pool/PoolFile.h"

#include "core/TextFile.h"
#include "core/Utility.h"

namespace zpt::pool {

std::vector<std::string> commaPieces(std::string_view line)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The loop runs while start <= size so that the text after the last comma is also tried. An
    // empty span between two commas, or one at either end, adds no piece.
    while (start <= line.size()) {
        const auto comma = line.find(',', start);
        const auto end = comma == std::string_view::npos ? line.size() : comma;
        if (end > start)
            pieces.emplace_back(line.substr(start, end - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return pieces;
}

std::string_view readablePart(std::string_view line)
{
    return line.substr(0, lineReadLimit);
}

bool isCallerLine(std::string_view line)
{
    return readablePart(line).find('>') != std::string_view::npos;
}

std::optional<PoolCaller> readPoolLine(std::string_view line)
{
    if (!isCallerLine(line))
        return std::nullopt;
    const auto pieces = commaPieces(readablePart(line));
    // For "<D,K1ABC,ANN,12,-40,25,9,>" the pieces run from "<D" to ">", eight in all. The first
    // piece and the eighth are never read.
    if (pieces.size() < 8)
        return std::nullopt;
    PoolCaller caller;
    caller.call = pieces[1];
    caller.exchange1 = pieces[2];
    caller.exchange2 = pieces[3];
    caller.pitchOffset = decimalToInt(pieces[4]);
    caller.speed = pieces[5];
    caller.level = pieces[6];
    return caller;
}

std::vector<std::string> readPoolFile(const std::string& path)
{
    return readLines(path);
}

} // namespace zpt::pool
