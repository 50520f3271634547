/*
 * Turns the lines of a station list into the caller pool for one contest: each usable station
 * becomes a "<D,...>" keyer command holding its call, two exchange columns and a drawn pitch
 * offset, speed and volume. readCallSource first decides the list's kind from its first
 * non-comment line and splits every row into columns. composeContestPool then maps each contest
 * field to a column, a fixed text or a random draw, and assembles the two exchange columns per
 * station. Stations lacking a required column are counted, and the summary message reports the
 * pool size, the skipped lines and the fields that had to be drawn.
 */
#include "pool/CallHistory.h"

#include <algorithm>
#include <string_view>

#include "contest/ContestRules.h"
#include "core/Random.h"
#include "core/Utility.h"
#include "keyer/KeyerCommand.h"
#include "pool/MemberImport.h"

namespace zpt {
namespace {

using contest::ContestDefinition;
using contest::ContestField;
using contest::FieldDraw;
using contest::FieldKind;

// Every comma-separated piece, empty ones kept: a call history leaves a column
// empty with two commas in a row, and the columns after it keep their places.
std::vector<std::string> allPieces(std::string_view line)
{
    // For example "K1AB,,MA," gives four pieces: "K1AB", "", "MA" and "", each trimmed.
    std::vector<std::string> pieces;
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = line.find(',', begin);
        const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        pieces.push_back(trimmedText(line.substr(begin, end - begin)));
        if (comma == std::string_view::npos)
            break;
        begin = comma + 1;
    }
    return pieces;
}

bool isComment(const std::string& trimmed)
{
    // Blank lines count as comments too, so they never decide the source's kind.
    return trimmed.empty() || trimmed.front() == '#';
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const auto& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

int columnIndex(const CallSource& source, const std::string& name)
{
    // The stored column names are already upper case, so upper-casing the name makes the lookup
    // case-blind; -1 when the column is absent.
    const std::string wanted = toUpperAscii(name);
    for (std::size_t i = 0; i < source.columns.size(); ++i)
        if (source.columns[i] == wanted)
            return static_cast<int>(i);
    return -1;
}

std::string drawn(const ContestField& field, Random& random, int minutesIntoContest)
{
    const FieldDraw& d = field.draw;
    switch (d.kind) {
    case FieldDraw::Kind::Values:
        // The index draw treats uniform's upper bound as inclusive, so every listed value can come
        // up.
        return d.values[static_cast<std::size_t>(random.uniform(0, static_cast<int>(d.values.size()) - 1))];
    case FieldDraw::Kind::Range: return std::to_string(random.uniform(d.low, d.high));
    case FieldDraw::Kind::Serial: {
        // Each caller works at a rate of its own; near the start everyone is low.
        const int rate = random.uniform(d.low, d.high);
        // A rate of 120 an hour at 90 minutes expects 180; the spread is 18, so the serial falls
        // between 162 and 198, and never below 1.
        const int expected = rate * minutesIntoContest / 60;
        const int spread = std::max(1, expected / 10);
        return std::to_string(std::max(1, expected + random.uniform(-spread, spread)));
    }
    case FieldDraw::Kind::None: break;
    }
    // Kind None, or a draw that falls through, takes one of the field's own values; with none it
    // stays empty.
    if (!field.values.empty())
        return field.values[static_cast<std::size_t>(random.uniform(0, static_cast<int>(field.values.size()) - 1))];
    return {};
}

std::string poolLine(const std::string& call, const std::string& exchange1, const std::string& exchange2,
                     const DrawRanges& ranges, Random& random)
{
    // The pitch is an offset of up to pitchLimit either way; the volume is drawn in percent and
    // converted to the keyer's level.
    const int offset = random.uniform(-ranges.pitchLimit, ranges.pitchLimit);
    const int speed = random.uniform(ranges.minSpeed, ranges.maxSpeed);
    const int volume = random.uniform(ranges.minVolume, ranges.maxVolume);
    return boundedCopy("<D," + call + "," + exchange1 + "," + exchange2 + "," + std::to_string(offset) + "," +
                           std::to_string(speed) + "," + std::to_string(keyer::levelFromPercent(volume)) + ",>",
                       width::callerLine);
}

} // namespace

CallSource readCallSource(const std::vector<std::string>& lines)
{
    CallSource source;
    bool first = true;
    for (const auto& raw : lines) {
        const std::string line = trimmedText(raw);
        if (isComment(line))
            continue;
        // A call history names its columns on its first line after the marker; that line is a
        // header, not a station.
        if (first && line.rfind("!!Order!!", 0) == 0) {
            source.kind = CallSource::Kind::CallHistory;
            auto pieces = allPieces(line);
            for (std::size_t i = 1; i < pieces.size(); ++i)
                source.columns.push_back(toUpperAscii(pieces[i]));
            first = false;
            continue;
        }
        // Without the marker, the first line is a station too: with commas it is a member list,
        // otherwise a list of bare calls.
        if (first && line.find(',') != std::string::npos) {
            source.kind = CallSource::Kind::MemberList;
            source.columns = {"CALL", "NAME", "EXCH1"};
        } else if (first) {
            source.kind = CallSource::Kind::SuperCheckPartial;
            source.columns = {"CALL"};
        }
        first = false;
        // Silent keys stay out of the pool, as with the other sources.
        if (line.find("(SK)") != std::string::npos)
            continue;
        // A bare call list keeps the whole line as the one CALL column, commas and all.
        source.rows.push_back(source.kind == CallSource::Kind::SuperCheckPartial ? std::vector<std::string>{line}
                                                                                  : allPieces(line));
    }
    return source;
}

ContestPool composeContestPool(const ContestDefinition& contest, const std::vector<std::string>& lines,
                               const DrawRanges& ranges, Random& random)
{
    ContestPool pool;
    const CallSource source = readCallSource(lines);
    // Without a "Call" column, the first column serves as the call.
    const int callColumn = std::max(0, columnIndex(source, "Call"));
    // The contest clock is at least 30 minutes in, so serial numbers are rarely near zero.
    const int minutesIntoContest = random.uniform(30, static_cast<int>(contest.hours * 60));

    // Where each field comes from: its column, or a draw.
    std::vector<int> columnOf(contest.fields.size(), -1);
    for (std::size_t f = 0; f < contest.fields.size(); ++f) {
        const ContestField& field = contest.fields[f];
        // Calls, reports and fixed texts never need a column; every other field without a matching
        // column is drawn and named in the message.
        if (field.kind == FieldKind::Call || field.kind == FieldKind::Report || !field.fixed.empty())
            continue;
        columnOf[f] = field.from.empty() ? -1 : columnIndex(source, field.from);
        if (columnOf[f] < 0)
            pool.drawnFields.push_back(field.id);
    }

    for (const auto& row : source.rows) {
        const auto piece = [&row](int column) {
            return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)]
                                                                                : std::string{};
        };
        // A call with a blank inside would not stay one field, so such rows are dropped without
        // being counted as skipped.
        const std::string call = boundedCopy(toUpperAscii(piece(callColumn)), width::call);
        if (call.empty() || call.find(' ') != std::string::npos)
            continue;
        const bool northAmerican = contest::isNorthAmerican(call);
        std::vector<std::string> texts[2];
        bool lacking = false;
        for (std::size_t f = 0; f < contest.fields.size() && !lacking; ++f) {
            const ContestField& field = contest.fields[f];
            std::string value;
            if (field.kind == FieldKind::Call)
                value = call;
            else if (!field.fixed.empty())
                value = field.fixed;
            else if (field.kind == FieldKind::Report)
                value = "5NN";
            else if (field.outsideNorthAmerica && !northAmerican)
                value = *field.outsideNorthAmerica;
            else if (columnOf[f] >= 0) {
                value = toUpperAscii(piece(columnOf[f]));
                // A blank inside would split the field in two when it is read back.
                std::replace(value.begin(), value.end(), ' ', '-');
                // An empty required column drops the whole station; each missing column name is
                // listed once.
                if (value.empty() && !field.optional) {
                    lacking = true;
                    if (std::find(pool.missingColumns.begin(), pool.missingColumns.end(), field.from) ==
                        pool.missingColumns.end())
                        pool.missingColumns.push_back(field.from);
                }
            } else
                value = drawn(field, random, minutesIntoContest);
            const bool number = field.kind == FieldKind::Cut || field.kind == FieldKind::Number;
            // With uniform inclusive, one number in four sounds in cut form.
            if (field.cutSometimes && number && random.uniform(0, 3) == 0)
                value = contest::cutNumberText(value);
            // The field's column, 1 or 2, chooses which exchange it joins.
            if (!value.empty())
                texts[field.column - 1].push_back(value);
        }
        if (lacking) {
            ++pool.skipped;
            continue;
        }
        std::string columns[2];
        for (int c = 0; c < 2; ++c) {
            for (const auto& t : texts[c])
                columns[c] += (columns[c].empty() ? "" : " ") + t;
            // An empty exchange column is sent as a single blank rather than as nothing.
            if (columns[c].empty())
                columns[c] = " ";
        }
        pool.lines.push_back(poolLine(call, columns[0], columns[1], ranges, random));
    }

    pool.message = std::to_string(pool.lines.size()) + " callers for " + contest.name + ".";
    // The skip count and missing columns are reported only when a station was actually dropped.
    if (pool.skipped > 0)
        pool.message += " " + std::to_string(pool.skipped) + " station lines were skipped: they lack " +
                        joined(pool.missingColumns) + ".";
    if (!pool.drawnFields.empty())
        pool.message += " The source gives no " + joined(pool.drawnFields) +
                        ", so plausible values were drawn for every caller.";
    return pool;
}

} // namespace zpt
