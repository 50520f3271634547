/*
 * Turns a member list or super check partial file into caller pool lines, and carries the import
 * window's behaviour behind its buttons. MemberImport keeps the choices, the results, where they
 * were saved and two flags. process validates the choices, builds the lines and saves them; a good
 * save enables "Use as Callers". useAsCallers then stores the choices and marks the pool applied,
 * and outcome reports it. A file-defined contest builds its lines through composeContestPool, and
 * the built-in contests through composePoolLines. setup must run before activate, which resets
 * both flags and reloads the stored choices from the settings path setup gave.
 */
#include "pool/MemberImport.h"

#include <stdexcept>
#include <string_view>

#include "contest/ContestDefinition.h"
#include "core/CsvLine.h"
#include "core/Prompts.h"
#include "core/Random.h"
#include "core/TextFile.h"
#include "core/Utility.h"
#include "keyer/KeyerCommand.h"
#include "pool/CallHistory.h"
#include "settings/SettingsFile.h"

namespace zpt {
namespace {

// Every byte up to the space character counts as blank, including tab, CR and NUL. Bytes of 128
// and up are above it because the char is taken as unsigned first.
bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    // When the text is all blanks, begin reaches end in the first loop, so this loop does nothing
    // and the result is empty.
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

bool allDigits(std::string_view text)
{
    // An empty text is not a number, so a blank member number or list value fails every check that
    // uses this.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The first pieces of a member list line, read as a spreadsheet writes it
// (quoted fields, doubled quotes); empty pieces are dropped, so a run of commas
// counts as one separator. A comma a quoted field held would split the pool
// line, so it becomes a blank.
std::vector<std::string> commaPieces(std::string_view line, std::size_t wanted)
{
    std::vector<std::string> pieces;
    for (std::string& field : csvFields(line)) {
        // Stops once the wanted count is kept, so fields after the third of a member line are
        // never looked at.
        if (pieces.size() == wanted)
            break;
        // Empty fields are skipped before they are counted. For "K1ABC,,Ann,12" the three pieces
        // are K1ABC, Ann and 12.
        if (field.empty())
            continue;
        for (char& c : field)
            if (c == ',')
                c = ' ';
        pieces.push_back(std::move(field));
    }
    return pieces;
}

bool isCommentLine(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && isBlankOrControl(line[i]))
        ++i;
    // A line of only blanks is not a comment, because i reaches the end before any "#" is tested.
    return i < line.size() && line[i] == '#';
}

// A list value as the number it names; a list without a selection cannot be used.
int listNumber(const std::string& value, const char* listName)
{
    // An empty value and a value of more than nine digits are both refused. Ten digits could
    // exceed the range of an int in stoi, while nine never can.
    if (!allDigits(value) || value.size() > 9)
        throw std::invalid_argument(std::string("No value is chosen in \"") + listName +
                                    "\": choose one and try again.");
    return std::stoi(value);
}

std::string noCallerAcceptedText(Contest contest, const std::string& source)
{
    // The hint depends on the contest. ARRL DX CW is read as a super check partial file, and every
    // other built-in contest as the club's member list.
    const bool arrl = contest == Contest::ArrlDxCw;
    std::string text = "ERROR: No line of \"" + source + "\" was accepted as a caller for " +
                       (arrl ? arrlContestName : vexilContestName) + ", so nothing was saved. ";
    text += arrl ? "Each caller needs a line that begins with a call sign (a super check partial file)."
                 : "Each caller needs a line with call, name and member number separated by commas "
                   "(the club's member list).";
    return text;
}

void applyListValue(std::string& target, const std::vector<std::string>& items, const std::string& value)
{
    const auto index = selectListItem(items, value);
    // A stored value that matches none of the list's items leaves the choice empty, which means
    // that list has no selection. A match takes the list's own item at the index found.
    target = index ? items[*index] : std::string();
}

} // namespace

const std::vector<std::string>& poolSizeItems()
{
    // Each list is a function-local static, built once on first use; every later call returns the
    // same vector.
    static const std::vector<std::string> items{"5",   "10",  "20",  "30",  "40",  "50",  "60",  "70",
                                                "80",  "90",  "100", "150", "200", "250", "300", "350",
                                                "400", "450", "500", "600", "700", "800", "900", "1000"};
    return items;
}

const std::vector<std::string>& pitchLimitItems()
{
    static const std::vector<std::string> items{"50", "100", "150", "200"};
    return items;
}

const std::vector<std::string>& minSpeedItems()
{
    static const std::vector<std::string> items = [] {
        // The minimum speeds start with 10, 15 and 20. Then come the items numberItems gives for
        // 21 to 30 in steps of one, and for 32 to 40 in steps of two.
        std::vector<std::string> v{"10", "15", "20"};
        for (const auto& s : numberItems(21, 30, 1))
            v.push_back(s);
        for (const auto& s : numberItems(32, 40, 2))
            v.push_back(s);
        return v;
    }();
    return items;
}

const std::vector<std::string>& maxSpeedItems()
{
    static const std::vector<std::string> items = numberItems(15, 40, 1);
    return items;
}

const std::vector<std::string>& minVolumeItems()
{
    static const std::vector<std::string> items = numberItems(5, 100, 5);
    return items;
}

const std::vector<std::string>& maxVolumeItems()
{
    static const std::vector<std::string> items = numberItems(10, 100, 5);
    return items;
}

bool readImportChoices(const std::string& path, ImportChoices& c)
{
    // Each stored key has its own setter. The six list keys go through applyListValue, so a value
    // that is no longer among a list's items leaves that list unselected. Source and destination
    // are taken exactly as stored.
    return readSettingsFile(
        path, {
                  {"MEMBERS_SOURCE", [&c](const std::string& v) { c.source = v; }},
                  {"SAVE_IMPORT_TO", [&c](const std::string& v) { c.destination = v; }},
                  {"NUM_CALLERS", [&c](const std::string& v) { applyListValue(c.numCallers, poolSizeItems(), v); }},
                  {"CALLERS_PITCH_LIMIT",
                   [&c](const std::string& v) { applyListValue(c.pitchLimit, pitchLimitItems(), v); }},
                  {"CALLERS_MIN_SPEED", [&c](const std::string& v) { applyListValue(c.minSpeed, minSpeedItems(), v); }},
                  {"CALLERS_MAX_SPEED", [&c](const std::string& v) { applyListValue(c.maxSpeed, maxSpeedItems(), v); }},
                  {"CALLERS_MIN_VOLUME",
                   [&c](const std::string& v) { applyListValue(c.minVolume, minVolumeItems(), v); }},
                  {"CALLERS_MAX_VOLUME",
                   [&c](const std::string& v) { applyListValue(c.maxVolume, maxVolumeItems(), v); }},
              });
}

void writeImportChoices(const std::string& path, const ImportChoices& c)
{
    // Writes the same eight keys that readImportChoices reads, each value as the choice holds it.
    // A list without a selection is written as its empty value.
    writeSettingsFile(path, {{"MEMBERS_SOURCE", c.source},
                             {"SAVE_IMPORT_TO", c.destination},
                             {"NUM_CALLERS", c.numCallers},
                             {"CALLERS_PITCH_LIMIT", c.pitchLimit},
                             {"CALLERS_MIN_SPEED", c.minSpeed},
                             {"CALLERS_MAX_SPEED", c.maxSpeed},
                             {"CALLERS_MIN_VOLUME", c.minVolume},
                             {"CALLERS_MAX_VOLUME", c.maxVolume}});
}

std::vector<std::string> readPowerList(const std::string& path)
{
    std::vector<std::string> powers;
    const auto lines = readLines(path);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // A pool line needs a power it can send; an empty one would break the line,
        // and so would a comma, which would shift every field after it. A list
        // saved from a spreadsheet gives its first column.
        const std::string_view line = index == 0 ? withoutByteOrderMark(lines[index]) : std::string_view(lines[index]);
        // Only the first CSV column is kept. It is trimmed, cut to five characters and trimmed
        // again, so a cut that ends on a blank leaves none behind: "1500 W" is cut to "1500 " and
        // kept as "1500".
        std::string power = trimmed(boundedCopy(trimmed(csvFields(line).front()), 5));
        if (!power.empty())
            powers.push_back(std::move(power));
    }
    return powers;
}

std::vector<std::string> composePoolLines(Contest contest, const std::vector<std::string>& sourceLines,
                                          const std::vector<std::string>& powers, const DrawRanges& ranges,
                                          Random& random)
{
    const bool arrl = contest == Contest::ArrlDxCw;
    std::vector<std::string> lines;
    // No source line gives more than one pool line.
    lines.reserve(sourceLines.size());
    // One buffer serves every line; it is cleared before each line is built.
    std::string line;
    for (std::size_t index = 0; index < sourceLines.size(); ++index) {
        // A spreadsheet may begin its file with a byte-order mark.
        const std::string_view source =
            index == 0 ? withoutByteOrderMark(sourceLines[index]) : std::string_view(sourceLines[index]);
        // Silent keys stay out of the pool; "#" lines are the release and author
        // notes at the top of a super check partial file, not stations.
        if (source.find("(SK)") != std::string::npos || isCommentLine(source))
            continue;
        // Only the first three non-empty pieces are read. For the club these are call, name and
        // member number; for ARRL DX CW they are the call and a possible power.
        const auto pieces = commaPieces(source, 3);
        if (pieces.empty())
            continue;
        // The call is trimmed and cut to width::call, and a line whose call comes out blank is
        // skipped.
        const std::string call = boundedCopy(trimmed(pieces[0]), width::call);
        if (call.empty())
            continue;
        // An ARRL DX CW caller sends "5NN" as its first exchange and needs only a call. A club
        // caller must give a non-blank name in the second piece, or the line is skipped.
        std::string exchange1 = "5NN";
        if (!arrl) {
            if (pieces.size() < 2)
                continue;
            exchange1 = boundedCopy(trimmed(pieces[1]), width::name);
            if (exchange1.empty())
                continue;
        }
        std::string exchange2;
        if (pieces.size() >= 3) {
            // A third piece counts only when it is all digits after being cut to width::number.
            // Otherwise it is treated as absent, so a club line with a bad member number is
            // skipped.
            std::string number = boundedCopy(trimmed(pieces[2]), width::number);
            if (allDigits(number))
                exchange2 = std::move(number);
        }
        if (exchange2.empty()) {
            if (!arrl)
                continue;
            // The power list is checked only when a caller has to draw a power. An empty list does
            // no harm when every ARRL DX CW line carries digits. The throw ends the whole import
            // and leaves results_ unchanged.
            if (powers.empty())
                throw FileError("The power list holds no power indicators, so no caller can be given a power. "
                                "Add indicators such as 100 or KW, one per line, and import again.");
            // The index is drawn from 0 to the last entry of the power list.
            exchange2 = powers[static_cast<std::size_t>(random.uniform(0, static_cast<int>(powers.size()) - 1))];
        }
        // Every caller draws its own pitch offset, speed and volume. With Bandwidth 100, the
        // offset lies between -100 and 100.
        const int offset = random.uniform(-ranges.pitchLimit, ranges.pitchLimit);
        const int speed = random.uniform(ranges.minSpeed, ranges.maxSpeed);
        const int volume = random.uniform(ranges.minVolume, ranges.maxVolume);

        line.clear();
        line += "<D,";
        line += call;
        line += ',';
        line += exchange1;
        line += ',';
        line += exchange2;
        line += ',';
        line += std::to_string(offset);
        line += ',';
        line += std::to_string(speed);
        line += ',';
        // The volume is drawn in percent and written as the keyer level that levelFromPercent
        // gives for it.
        line += std::to_string(keyer::levelFromPercent(volume));
        // The comma before ">" makes ">" its own piece. A finished line therefore splits into
        // eight pieces: "<D", call, two exchanges, offset, speed, level and ">". That is the count
        // pool::readPoolLine requires.
        line += ",>";
        lines.push_back(boundedCopy(line, width::callerLine));
    }
    return lines;
}

MemberImport::MemberImport(Prompts& prompts, Random& random) : prompts_(prompts), random_(random)
{
    // Without stored choices the speed range starts as wide as the lists allow.
    choices_.minSpeed = minSpeedItems().front();
    choices_.maxSpeed = maxSpeedItems().back();
}

void MemberImport::setup(const ImportSetup& setup)
{
    // The whole setup is replaced here. activate then reads the settings path and pool path from
    // it, so setup has to come first.
    setup_ = setup;
    if (setup_.clearSource)
        choices_.source.clear();
}

void MemberImport::activate()
{
    // Both flags are cleared so that a result from an earlier showing can neither be applied nor
    // reported by outcome.
    poolApplied_ = false;
    applyEnabled_ = false;
    // The stored keys are applied over the choices already held. A key the file holds overrides
    // what the window last showed.
    if (fileExists(setup_.settingsPath))
        readImportChoices(setup_.settingsPath, choices_);
    // Nowhere to save yet: the caller pool file the program reads is proposed.
    if (choices_.destination.empty())
        choices_.destination = setup_.poolPath;
}

std::vector<std::string> MemberImport::missingChoices() const
{
    // The pairs point into choices_ in the window's order. A value of only spaces counts as
    // missing, just like an empty one.
    const std::pair<const std::string*, const char*> fields[] = {
        {&choices_.source, "Source"},          {&choices_.destination, "Save To"},
        {&choices_.numCallers, "Pool Size"},   {&choices_.pitchLimit, "Bandwidth"},
        {&choices_.minSpeed, "Code Speed Min"}, {&choices_.maxSpeed, "Code Speed Max"},
        {&choices_.minVolume, "Volume Min"},   {&choices_.maxVolume, "Volume Max"},
    };
    std::vector<std::string> missing;
    for (const auto& [value, label] : fields)
        if (value->find_first_not_of(' ') == std::string::npos)
            missing.emplace_back(label);
    return missing;
}

void MemberImport::process()
{
    // Every choice still to make is named at once, in the window's order.
    if (const auto missing = missingChoices(); !missing.empty()) {
        std::string text = "ERROR: Choose before Import: ";
        for (std::size_t i = 0; i < missing.size(); ++i)
            text += (i ? ", " : "") + missing[i];
        prompts_.message(text + ". Nothing was imported.");
        return;
    }
    if (!fileExists(choices_.source)) {
        prompts_.message("ERROR: The specified source file does not exist");
        return;
    }
    // Saving the pool over its own source would replace the member list with pool lines.
    if (sameFile(choices_.source, choices_.destination)) {
        prompts_.message("ERROR: \"Save To\" names the source file \"" + choices_.source +
                         "\" itself. Choose another file for the caller pool; nothing was written.");
        return;
    }
    DrawRanges ranges;
    // listNumber throws invalid_argument for a value that is not a usable number. process does not
    // catch that, so the exception reaches the window's handler.
    ranges.minSpeed = listNumber(choices_.minSpeed, "Code Speed Min");
    ranges.maxSpeed = listNumber(choices_.maxSpeed, "Code Speed Max");
    // Equal ends are refused too: a minimum of 20 with a maximum of 20 stops here.
    if (ranges.minSpeed >= ranges.maxSpeed) {
        prompts_.notice("Error in speed range", "ERROR: Min speed must be less than Max speed", NoticeIcon::Warning);
        return;
    }
    ranges.minVolume = listNumber(choices_.minVolume, "Volume Min");
    ranges.maxVolume = listNumber(choices_.maxVolume, "Volume Max");
    if (ranges.minVolume >= ranges.maxVolume) {
        prompts_.notice("Error in volume range", "ERROR: Min volume must be less than Max volume",
                        NoticeIcon::Warning);
        return;
    }
    ranges.pitchLimit = listNumber(choices_.pitchLimit, "Bandwidth");

    // A contest defined by a file gets its pool from composeContestPool, which reads the source by
    // its kind and draws the fields the source lacks. The built-in contests continue below.
    if (const auto* defined = contest::definedContest(setup_.contestName)) {
        auto pool = composeContestPool(*defined, readLines(choices_.source), ranges, random_);
        // pool.message is added so the error also carries what the import found, such as skipped
        // lines or missing columns.
        if (pool.lines.empty()) {
            prompts_.message("ERROR: No line of \"" + choices_.source + "\" was accepted as a caller for " +
                             defined->name + ", so nothing was saved. " + pool.message);
            return;
        }
        // results_ is replaced only when lines were accepted, so an empty import keeps the earlier
        // results on screen.
        results_ = std::move(pool.lines);
        saveResults();
        // saveResults sets applyEnabled_ only after a successful write, so the notice appears only
        // for a pool that was saved.
        if (applyEnabled_)
            prompts_.notice("Import", pool.message, NoticeIcon::Information);
        return;
    }

    std::vector<std::string> powers;
    // Only ARRL DX CW reads the power list. Other contests pass an empty list, which is never
    // used, because a club line without a digit number is skipped before a power would be drawn.
    if (setup_.contest == Contest::ArrlDxCw)
        powers = readPowerList(setup_.powerListPath);

    // Built aside, so a failure part way leaves the last results as they were.
    results_ = composePoolLines(setup_.contest, readLines(choices_.source), powers, ranges, random_);
    if (results_.empty()) {
        // An empty pool would only wipe out whatever pool the file holds now.
        prompts_.message(noCallerAcceptedText(setup_.contest, choices_.source));
        return;
    }
    saveResults();
}

void MemberImport::saveResults()
{
    try {
        // An empty destination is raised as a FileError so that it takes the same path as a failed
        // write.
        if (choices_.destination.empty())
            throw FileError("No file is named under \"Save To\", so the caller pool was not saved.");
        writeLines(choices_.destination, results_);
    } catch (const FileError& e) {
        // The pool on disk is not what is shown, so it must not be taken into use.
        savedPath_.clear();
        applyEnabled_ = false;
        prompts_.error(e.what());
        return;
    }
    // savedPath_ records where the shown results went, and outcome reports it.
    savedPath_ = choices_.destination;
    if (!results_.empty())
        applyEnabled_ = true;
}

bool MemberImport::useAsCallers()
{
    if (results_.empty()) {
        prompts_.message("ERROR:No results have been generated");
        return false;
    }
    if (!applyEnabled_)
        return false;
    // The number itself is not used. The call is there only so that a pool size without a usable
    // selection throws before anything is stored or applied.
    listNumber(choices_.numCallers, "Pool Size");
    // The choices are stored first: when that fails the window stays open and
    // the pool is not taken into use behind the user's back.
    writeImportChoices(setup_.settingsPath, choices_);
    poolApplied_ = true;
    return true;
}

std::optional<ImportOutcome> MemberImport::outcome() const
{
    if (!poolApplied_)
        return std::nullopt;
    ImportOutcome out;
    // The typed destination is the fallback when no save path was recorded.
    out.poolPath = savedPath_.empty() ? choices_.destination : savedPath_;
    out.poolSize = static_cast<int>(results_.size());
    // drawCount is the chosen pool size and can differ from poolSize, the number of lines written:
    // for example, 50 chosen with only 30 lines accepted.
    out.drawCount = decimalToInt(choices_.numCallers);
    return out;
}

} // namespace zpt
