/*
 * Reads contest definition files of "key = value" lines into ContestDefinition. Parser takes the
 * text line by line: blank and "#" lines are skipped, a "field" line starts a new field, contest
 * keys set the contest, and every other known key applies to the most recent field. The first
 * fault stops parsing and becomes the single error message. Once every line is read, finish checks
 * the rules that need the whole file. Loading gathers the "*.txt" files of the shipped and user
 * folders into one map by file name, so a user's file replaces a shipped one of the same name.
 * Each file is then parsed in name order, and unreadable, faulty or duplicate-named files are
 * reported and skipped.
 */
#include "contest/ContestDefinition.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "core/MainState.h"
#include "core/TextFile.h"
#include "core/Utility.h"

namespace zpt::contest {
namespace {

// Matches the 1 to 20 characters the name error message states.
constexpr std::size_t contestNameWidth = 20;

// Casts to unsigned char so bytes above 127 are not passed to tolower as negative values.
std::string lowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits on spaces and tabs, and a run of them counts as one break. "serial  20-120" gives
// {"serial", "20-120"}, and a blank text gives an empty vector.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t begin = 0;
    while (begin < text.size()) {
        if (text[begin] == ' ' || text[begin] == '\t') {
            ++begin;
            continue;
        }
        std::size_t end = begin;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        out.emplace_back(text.substr(begin, end - begin));
        begin = end;
    }
    return out;
}

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number within lo..hi, or nothing.
std::optional<int> boundedNumber(std::string_view text, int lo, int hi)
{
    // Texts of more than 6 digits are refused before conversion, so decimalToInt sees at most
    // 999999. Leading zeros count toward the six: "007" is 7, but "0000007" is refused. Signs are
    // not digits, so "-5" is refused.
    if (!allDigits(text) || text.size() > 6)
        return std::nullopt;
    const int value = decimalToInt(text);
    if (value < lo || value > hi)
        return std::nullopt;
    return value;
}

std::optional<bool> yesNo(std::string_view text)
{
    // Any letter case of "yes" or "no" is accepted. Any other text, empty included, gives nothing.
    const std::string v = lowerAscii(text);
    if (v == "yes")
        return true;
    if (v == "no")
        return false;
    return std::nullopt;
}

// "low-high" with low <= high.
std::optional<std::pair<int, int>> numberRange(std::string_view text)
{
    // Splits at the first dash. "7-7" is accepted, while "5-3" fails the order check. "-5" has an
    // empty low part and "1-2-3" has a high part "2-3", and both fail as not being all digits.
    const auto dash = text.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const auto low = boundedNumber(text.substr(0, dash), 0, 999999);
    const auto high = boundedNumber(text.substr(dash + 1), 0, 999999);
    if (!low || !high || *low > *high)
        return std::nullopt;
    return std::pair{*low, *high};
}

// Builds one ContestDefinition from one file. It remembers the line of each field, of the name and
// of the multiplier, so faults found only at the end are reported where they arose. error_ holds
// the first fault only.
class Parser {
public:
    explicit Parser(std::string fileName) { contest_.fileName = std::move(fileName); }

    ParsedContest run(std::string_view text)
    {
        std::size_t begin = 0;
        int lineNumber = 0;
        int lastUsed = 1; // what the whole file lacks is told at its last line
        // Using <= lets a last line without a newline be read. After a trailing newline it also
        // reads one empty segment: for "a\n" the lines are "a" and "". The loop stops after the
        // first line that fails.
        while (begin <= text.size() && error_.empty()) {
            std::size_t end = text.find('\n', begin);
            if (end == std::string_view::npos)
                end = text.size();
            ++lineNumber;
            // Trimmed first, so a line of spaces counts as empty and an indented "#" line is still
            // a comment.
            const std::string content = trimmedText(text.substr(begin, end - begin));
            if (!content.empty())
                lastUsed = lineNumber;
            line(content, lineNumber);
            begin = end + 1;
        }
        // finish runs only after a clean read. error_ is checked again afterwards because finish
        // can fail too.
        if (error_.empty())
            finish(lastUsed);
        if (!error_.empty())
            return {std::nullopt, error_};
        return {std::move(contest_), {}};
    }

private:
    // Only the first fault is kept and later calls do nothing. Values stored after a fault do not
    // matter, since run then returns no contest.
    void fail(int lineNumber, const std::string& what)
    {
        if (error_.empty())
            error_ = "ERROR: " + contest_.fileName + " line " + std::to_string(lineNumber) + ": " + what;
    }

    void line(const std::string& text, int n)
    {
        if (text.empty() || text.front() == '#')
            return;
        // Splits at the first '=', so a value may itself contain '=' characters.
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            fail(n, "\"" + text + "\" is not of the form key = value");
            return;
        }
        // The key is lowered so keys match in any case, while the value keeps the case it was
        // written in.
        const std::string key = lowerAscii(trimmedText(std::string_view(text).substr(0, equals)));
        const std::string value = trimmedText(std::string_view(text).substr(equals + 1));
        if (key == "field") {
            if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
                })) {
                fail(n, "a field needs a name of letters and digits, not \"" + value + "\"");
                return;
            }
            // field() compares ids ignoring case, so "Zone" and "zone" count as the same field.
            if (contest_.field(value) != nullptr) {
                fail(n, "the field \"" + value + "\" is defined twice");
                return;
            }
            // The new field receives every field key that follows until the next "field" line.
            // fieldLines_ stays parallel to fields, one line number per field.
            contest_.fields.push_back(ContestField{});
            contest_.fields.back().id = value;
            fieldLines_.push_back(n);
            return;
        }
        // Contest keys are tried first. Any other key must be a known field key, and it needs a
        // field already started.
        if (contestKey(key, value, n))
            return;
        if (fieldKeyNames().count(key) == 0) {
            fail(n, "unknown key \"" + key + "\"");
            return;
        }
        if (contest_.fields.empty()) {
            fail(n, "\"" + key + "\" belongs to a field: put \"field = ...\" before it");
            return;
        }
        fieldKey(contest_.fields.back(), key, value, n);
    }

    // Used only as a set of names: the int values are never read.
    static const std::map<std::string, int>& fieldKeyNames()
    {
        static const std::map<std::string, int> names{{"column", 0}, {"kind", 0},          {"values", 0},
                                                      {"cut letters", 0}, {"optional", 0}, {"from", 0},
                                                      {"draw", 0},   {"outside north america", 0},
                                                      {"cut sometimes", 0}, {"sends", 0}};
        return names;
    }

    bool contestKey(const std::string& key, const std::string& value, int n)
    {
        // A name that fails is still stored, but the contest is dropped anyway. nameLine_ is where
        // finish reports a missing exchange.
        if (key == "name") {
            if (value.empty() || value.size() > contestNameWidth)
                fail(n, "a contest name has 1 to 20 characters");
            else if (equalsIgnoreCase(value, vexilContestName) || equalsIgnoreCase(value, arrlContestName))
                fail(n, "\"" + value + "\" is a built-in contest: give the contest another name");
            contest_.name = value;
            nameLine_ = n;
        } else if (key == "log folder") {
            // The folder must be a single path component: not empty, "." or "..", and without
            // either slash.
            if (value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos ||
                value.find('\\') != std::string::npos)
                fail(n, "the log folder is one folder name, without \"/\"");
            contest_.logFolder = value;
        } else if (key == "points") {
            // The rule is reset to Fixed first, so the last "points" line wins. A later "points =
            // 3" cancels an earlier "continent".
            contest_.pointsRule = PointsRule::Fixed;
            if (lowerAscii(value) == "continent")
                contest_.pointsRule = PointsRule::Continent;
            else if (const auto p = boundedNumber(value, 0, 99))
                contest_.points = *p;
            else
                fail(n, "points are a whole number from 0 to 99 or \"continent\", not \"" + value + "\"");
        } else if (key == "multiplier") {
            // Any word other than none, call or prefix is taken as a field id in its written case.
            // It is checked only in finish, because the field may be defined further down the
            // file.
            const std::string v = lowerAscii(value);
            if (v == "none")
                contest_.multiplier = MultiplierKind::None;
            else if (v == "call")
                contest_.multiplier = MultiplierKind::Call;
            else if (v == "prefix")
                contest_.multiplier = MultiplierKind::Prefix;
            else {
                contest_.multiplier = MultiplierKind::Field;
                contest_.multiplierField = value;
                multiplierLine_ = n;
            }
        } else if (key == "exchange 1") {
            contest_.exchange1 = value;
        } else if (key == "exchange 2") {
            contest_.exchange2 = value;
        } else if (key == "caption 1") {
            contest_.caption1 = value;
        } else if (key == "caption 2") {
            contest_.caption2 = value;
        } else if (key == "instruction") {
            contest_.instruction = value;
        } else if (key == "hours") {
            // Only whole hours from 1 to 240 are accepted, stored in the double hours.
            if (const auto h = boundedNumber(value, 1, 240))
                contest_.hours = *h;
            else
                fail(n, "hours are a whole number from 1 to 240, not \"" + value + "\"");
        } else {
            // Returning false lets line() try the key as a field key.
            return false;
        }
        return true;
    }

    void fieldKey(ContestField& f, const std::string& key, const std::string& value, int n)
    {
        if (key == "column") {
            // Only the exact texts "1" and "2" are accepted; "01" is refused.
            if (value == "1" || value == "2")
                f.column = value == "1" ? 1 : 2;
            else
                fail(n, "the column is 1 or 2, not \"" + value + "\"");
        } else if (key == "kind") {
            kind(f, value, n);
        } else if (key == "values") {
            // Cleared first, so a repeated "values" line replaces the list rather than extending
            // it.
            f.values.clear();
            for (const auto& w : words(value))
                f.values.push_back(toUpperAscii(w));
            if (f.values.empty())
                fail(n, "\"values\" lists at least one value");
        } else if (key == "cut letters") {
            // Upper-cased before the check, so "tn" becomes "TN".
            const std::string letters = toUpperAscii(value);
            if (letters.empty() || !std::all_of(letters.begin(), letters.end(), [](char c) {
                    return c == 'T' || c == 'N' || c == 'A' || c == 'O';
                }))
                fail(n, "cut letters are some of T, N, A and O, not \"" + value + "\"");
            f.cutLetters = letters;
        } else if (key == "optional" || key == "cut sometimes") {
            const auto v = yesNo(value);
            if (!v)
                fail(n, "\"" + key + "\" is yes or no, not \"" + value + "\"");
            else
                (key == "optional" ? f.optional : f.cutSometimes) = *v;
        } else if (key == "from") {
            f.from = value;
        } else if (key == "draw") {
            draw(f, value, n);
        } else if (key == "outside north america") {
            // Even an empty value engages the optional, as an empty string.
            f.outsideNorthAmerica = toUpperAscii(value);
        } else if (key == "sends") {
            // Upper-cased into fixed, which finish counts as something a caller can send.
            if (value.empty() || value.find(',') != std::string::npos)
                fail(n, "\"sends\" is a text without commas");
            f.fixed = toUpperAscii(value);
        }
    }

    // Keys apply in file order. A report kind sets optional, but a later "optional = no" clears it
    // again, and a kind line after "optional = no" sets it back.
    void kind(ContestField& f, const std::string& value, int n)
    {
        static const std::map<std::string, FieldKind> kinds{
            {"text", FieldKind::Text},   {"number", FieldKind::Number}, {"cut", FieldKind::Cut},
            {"list", FieldKind::List},   {"class", FieldKind::Class},   {"report", FieldKind::Report},
            {"call", FieldKind::Call}};
        const std::string v = lowerAscii(value);
        if (v == "list or number" || v == "number or list") {
            f.kind = FieldKind::List;
            f.alsoNumber = true;
            return;
        }
        const auto found = kinds.find(v);
        if (found == kinds.end()) {
            fail(n, "the kind is text, number, cut, list, list or number, class, report or call, not \"" + value +
                        "\"");
            return;
        }
        f.kind = found->second;
        if (f.kind == FieldKind::Report)
            f.optional = true;
    }

    // Recognises three shapes. "serial low-high" needs low ≥ 1. A single word such as "1-99" is a
    // range. Any other words are a value list, so "draw = serial" on its own becomes the one value
    // "SERIAL". The draw is reset first, so the last "draw" line wins.
    void draw(ContestField& f, const std::string& value, int n)
    {
        const auto w = words(value);
        f.draw = FieldDraw{};
        if (w.size() == 2 && lowerAscii(w[0]) == "serial") {
            const auto range = numberRange(w[1]);
            if (!range || range->first == 0) {
                fail(n, "a serial draw gives QSOs an hour as \"serial low-high\", such as \"serial 20-120\"");
                return;
            }
            f.draw = {FieldDraw::Kind::Serial, {}, range->first, range->second};
        } else if (w.size() == 1 && numberRange(w[0])) {
            const auto range = numberRange(w[0]);
            f.draw = {FieldDraw::Kind::Range, {}, range->first, range->second};
        } else if (!w.empty()) {
            f.draw.kind = FieldDraw::Kind::Values;
            for (const auto& word : w)
                f.draw.values.push_back(toUpperAscii(word));
        } else {
            fail(n, "\"draw\" gives values, a range such as 1-99, or \"serial 20-120\"");
        }
    }

    void finish(int lastLine)
    {
        // Faults of the whole file are reported at the last non-blank line. Because fail keeps
        // only the first message, the order of these checks decides which fault is shown.
        if (contest_.name.empty())
            fail(lastLine, "the file names no contest (\"name = ...\")");
        if (contest_.logFolder.empty())
            fail(lastLine, "the file names no log folder (\"log folder = ...\")");
        for (std::size_t i = 0; i < contest_.fields.size(); ++i) {
            const ContestField& f = contest_.fields[i];
            const int n = fieldLines_[i];
            if (f.kind == FieldKind::List && f.values.empty())
                fail(n, "the list field \"" + f.id + "\" has no \"values\"");
            // A field counts as sendable if it is a call or report kind, or has fixed text, a draw
            // or list values.
            const bool drawable = f.kind == FieldKind::Call || f.kind == FieldKind::Report || !f.fixed.empty() ||
                                  f.draw.kind != FieldDraw::Kind::None || !f.values.empty();
            if (!drawable)
                fail(n, "the field \"" + f.id + "\" has nothing a caller can send: give it \"draw\" or \"sends\"");
        }
        // Each column needs at least one field, so a file with no fields at all fails here.
        for (int column : {1, 2})
            if (contest_.columnFields(column).empty())
                fail(lastLine, "no field is logged in column " + std::to_string(column));
        // A field multiplier must name a field of this file, compared ignoring case.
        if (contest_.multiplier == MultiplierKind::Field && contest_.field(contest_.multiplierField) == nullptr)
            fail(multiplierLine_, "the multiplier is none, call, prefix or a field of this file, not \"" +
                                      contest_.multiplierField + "\"");
        if (contest_.exchange1.empty() && contest_.exchange2.empty())
            fail(nameLine_ > 0 ? nameLine_ : lastLine, "the operator's exchange (\"exchange 1 = ...\") is missing");
    }

    ContestDefinition contest_;
    std::vector<int> fieldLines_;
    int nameLine_ = 0;
    int multiplierLine_ = 0;
    std::string error_;
};

} // namespace

// The pointers point into fields and stay valid only while fields is not changed.
std::vector<const ContestField*> ContestDefinition::columnFields(int column) const
{
    std::vector<const ContestField*> out;
    for (const auto& f : fields)
        if (f.column == column)
            out.push_back(&f);
    return out;
}

// Compares ignoring case and returns the first match, or null.
const ContestField* ContestDefinition::field(std::string_view id) const
{
    for (const auto& f : fields)
        if (equalsIgnoreCase(f.id, id))
            return &f;
    return nullptr;
}

std::vector<std::string> ContestDefinition::neededColumns() const
{
    std::vector<std::string> out;
    // Lists the "from" columns in field order; a column named by two fields appears twice.
    for (const auto& f : fields)
        if (!f.from.empty())
            out.push_back(f.from);
    return out;
}

ParsedContest parseContestFile(std::string_view text, const std::string& fileName)
{
    // A fresh Parser for each call, so no state carries over between files.
    return Parser(fileName).run(text);
}

namespace {

namespace fs = std::filesystem;

// The "*.txt" files of a folder by file name; nothing for a missing folder.
void addContestFiles(const std::string& folder, std::map<std::string, fs::path>& files)
{
    std::error_code ec;
    // The error_code overloads stop quietly on a missing folder or an iteration error instead of
    // throwing. Keying by file name makes a later folder's file replace an earlier one of the same
    // name, and the map keeps files in name order.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".txt" && it->is_regular_file(ec))
            files[it->path().filename().string()] = it->path();
}

LoadedContests loadContestFiles(const std::map<std::string, fs::path>& files)
{
    LoadedContests loaded;
    for (const auto& [name, path] : files) {
        // The message always shows the Contests folder name, whichever folder the file came from.
        const std::string shown = std::string(contestsFolderName) + "/" + name;
        std::string text;
        try {
            text = readWholeFile(path.string());
        } catch (const FileError& e) {
            loaded.errors.push_back("ERROR: " + shown + " cannot be read: " + e.what());
            continue;
        }
        auto parsed = parseContestFile(text, shown);
        if (!parsed.contest) {
            loaded.errors.push_back(parsed.error);
            continue;
        }
        // Contest names are compared ignoring case. The file that comes first in file-name order
        // keeps the name, and later files with that name are reported and left out.
        const bool taken = std::any_of(loaded.contests.begin(), loaded.contests.end(), [&](const auto& c) {
            return equalsIgnoreCase(c.name, parsed.contest->name);
        });
        if (taken) {
            loaded.errors.push_back("ERROR: " + shown + ": the contest name \"" + parsed.contest->name +
                                    "\" is already taken by another file; this file was left out");
            continue;
        }
        loaded.contests.push_back(std::move(*parsed.contest));
    }
    return loaded;
}

} // namespace

LoadedContests loadContestFolder(const std::string& folder)
{
    return loadContestFolders({}, folder);
}

LoadedContests loadContestFolders(const std::string& shippedFolder, const std::string& userFolder)
{
    std::map<std::string, fs::path> files;
    // The shipped folder is read first so that user files of the same name overwrite its entries
    // in the map.
    if (!shippedFolder.empty())
        addContestFiles(shippedFolder, files);
    addContestFiles(userFolder, files);
    return loadContestFiles(files);
}

const ContestDefinition* ContestCatalogue::find(std::string_view name) const
{
    // A linear search ignoring case; built-in contests are not in contests_, so they give null.
    for (const auto& c : contests_)
        if (equalsIgnoreCase(c.name, name))
            return &c;
    return nullptr;
}

ContestCatalogue& catalogue()
{
    // A function-local static, created on the first call and shared by every caller afterwards.
    static ContestCatalogue shared;
    return shared;
}

const ContestDefinition* definedContest(std::string_view name)
{
    return catalogue().find(name);
}

} // namespace zpt::contest
