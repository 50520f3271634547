/*
 * Simulates stations calling the operator and produces the keyer commands that load them into
 * slots and make them call. Callers enter through callersUp, each with a free slot and a random
 * patience that every call uses up; callAgain repeats some of their calls and drops those out of
 * patience. answer moves the caller that best fits a typed call into working_, and logged moves
 * its command to the end of worked_, from which later rounds may bring it back as a dupe.
 */
#include "engine/Pileup.h"

#include <algorithm>
#include <cstddef>

#include "core/Random.h"
#include "core/Utility.h"

namespace zpt {
namespace {

// The fields of a caller command between "<D," and ">", commas in a row
// counting as one, as the callers to send read them.
std::vector<std::string> callerFields(const std::string& message)
{
    std::vector<std::string> fields;
    std::string field;
    const std::size_t end = message.find('>');
    // Reading starts after the first comma, or not at all when there is none, and stops at the
    // first ">" or the end; "<D,K5ZD,,RANDY,>" yields K5ZD and RANDY.
    for (std::size_t i = message.find(',') == std::string::npos ? message.size() : message.find(',') + 1;
         i < message.size() && i < end; ++i) {
        if (message[i] != ',') {
            field.push_back(message[i]);
        } else if (!field.empty()) {
            fields.push_back(field);
            field.clear();
        }
    }
    // A last field not closed by a comma still counts.
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

// ASCII letters only, with no locale involved.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// How many letters must change, go or come to turn one call into the other.
std::size_t lettersOff(const std::string& a, const std::string& b)
{
    // Edit distance kept in one row: row[j] holds the distance between the first i letters of a
    // and the first j of b, and diagonal keeps the previous row's value at j-1. "K5ZD" against
    // "k5ze" gives 1, against "K5Z" also 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (upper(a[i - 1]) == upper(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::string pileupLoadCommand(int slot, const std::string& callerMessage)
{
    // Slot 3 with "<D,K5ZD,RANDY,>" gives "<P,3,K5ZD,RANDY,>": the caller's fields follow the
    // slot, each closed by a comma.
    std::string command = "<P," + std::to_string(slot) + ",";
    for (const std::string& field : callerFields(callerMessage))
        command += field + ",";
    return command + ">";
}

std::string pileupCallCommand(int slot, int delayMs, int times)
{
    return "<K," + std::to_string(slot) + "," + std::to_string(delayMs) + "," + std::to_string(times) + ",>";
}

std::string pileupSilenceCommand() { return "<Q,>"; }

std::optional<std::string> partialCallAsked(const std::string& entry)
{
    std::string text = entry;
    // Blanks after the "?" are dropped first; "CQ K5?  " gives "K5", the word after the last
    // blank, and a lone "?" gives an empty part.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    if (text.empty() || text.back() != '?')
        return std::nullopt;
    text.pop_back();
    const std::size_t blank = text.find_last_of(" \t");
    return blank == std::string::npos ? text : text.substr(blank + 1);
}

bool callMatchesPart(const std::string& call, const std::string& part)
{
    if (part.size() > call.size())
        return false;
    // Each start position of the part inside the call is tried; an empty part fits any call at
    // once.
    for (std::size_t at = 0; at + part.size() <= call.size(); ++at) {
        std::size_t i = 0;
        while (i < part.size() && (part[i] == '?' || upper(part[i]) == upper(call[at + i])))
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

// Its second field, commas in a row counting as one.
std::string callerCallOf(const std::string& command)
{
    std::size_t pos = command.find(',');
    if (pos == std::string::npos)
        return {};
    // Skips the whole run of commas, so "<D,,K5ZD,RANDY,>" still gives K5ZD; the call runs to the
    // next comma or the end.
    while (pos < command.size() && command[pos] == ',')
        ++pos;
    const std::size_t end = command.find(',', pos);
    return boundedCopy(command.substr(pos, end == std::string::npos ? std::string::npos : end - pos), width::call);
}

// The random source is kept by reference and has to outlive the pileup.
Pileup::Pileup(Random& random) : random_(random) {}

void Pileup::clear()
{
    calling_.clear();
    working_.reset();
    worked_.clear();
    justLogged_ = false;
}

int Pileup::size() const
{
    return static_cast<int>(calling_.size()) + (working_ ? 1 : 0);
}

int Pileup::freeSlot() const
{
    // The lowest slot no calling caller holds, or 0 when all are taken; the worked caller is not
    // looked at, and callersUp puts it back among the calling ones before it asks for slots.
    for (int slot = 1; slot <= maxCallersAtOnce; ++slot) {
        const bool taken = std::any_of(calling_.begin(), calling_.end(), [slot](const Caller& c) { return c.slot == slot; });
        if (!taken)
            return slot;
    }
    return 0;
}

std::string Pileup::callCommand(Caller& caller)
{
    // Each call uses up one patience; the delay is drawn between delayMinMs and delayMaxMs.
    --caller.patience;
    const int delay = random_.uniform(delayMinMs, delayMaxMs);
    // Now and then a caller sends its call twice.
    const int times = random_.uniform(1, 3) == 3 ? 2 : 1;
    return pileupCallCommand(caller.slot, delay, times);
}

std::vector<std::string> Pileup::everyoneCalls(const std::function<bool(const Caller&)>& which)
{
    // A caller that has called as often as its patience allows gives up.
    std::erase_if(calling_, [&which](const Caller& c) { return which(c) && c.patience <= 0; });
    std::vector<std::string> commands;
    // Callers the filter leaves out keep their place, however low their patience.
    for (Caller& caller : calling_) {
        if (which(caller))
            commands.push_back(callCommand(caller));
    }
    return commands;
}

std::vector<std::string> Pileup::callersUp(int size, const DrawCaller& draw)
{
    // A CQ in the middle of a QSO lets that caller go back to calling.
    if (working_) {
        calling_.push_back(*working_);
        working_.reset();
    }
    // Whoever already calls gets its call command first; newcomers are then added until the pileup
    // holds size callers, clamped to 1..maxCallersAtOnce.
    std::vector<std::string> commands = everyoneCalls([](const Caller&) { return true; });
    const int wanted = std::clamp(size, 1, maxCallersAtOnce);
    std::vector<std::string> newcomers;
    while (static_cast<int>(calling_.size()) < wanted) {
        std::string message;
        std::vector<std::string> dupes;
        // Dupe candidates are logged stations not calling now; one that joins calling_ cannot be
        // picked again in this round.
        for (const std::string& m : worked_) {
            const std::string call = callerCallOf(m);
            // The station just logged heard its TU; it does not call straight back.
            if (justLogged_ && m == worked_.back())
                continue;
            if (std::none_of(calling_.begin(), calling_.end(), [&call](const Caller& c) { return c.call == call; }))
                dupes.push_back(m);
        }
        // When the draw from 1 to dupeOneIn lands on dupeOneIn, a worked station comes back;
        // otherwise the pool supplies the next caller.
        if (!dupes.empty() && random_.uniform(1, dupeOneIn) == dupeOneIn)
            message = dupes[static_cast<std::size_t>(random_.uniform(0, static_cast<int>(dupes.size()) - 1))];
        else
            message = draw();
        const std::string call = callerCallOf(message);
        // The pool may be smaller than the pileup: a station calls only once at a time.
        if (call.empty() ||
            std::any_of(calling_.begin(), calling_.end(), [&call](const Caller& c) { return c.call == call; }))
            break;
        Caller caller{message, call, freeSlot(), random_.uniform(patienceMin, patienceMax)};
        // Load commands go to the front in newcomer order and call commands to the back, so every
        // slot is loaded before any call: with A and B calling and C, D new, load C, load D, call
        // A, call B, call C, call D.
        commands.insert(commands.begin() + static_cast<std::ptrdiff_t>(newcomers.size()),
                        pileupLoadCommand(caller.slot, message));
        newcomers.push_back(message);
        calling_.push_back(caller);
        commands.push_back(callCommand(calling_.back()));
    }
    // Only the first round after a log keeps the logged station away.
    justLogged_ = false;
    return commands;
}

std::vector<std::string> Pileup::callAgain(const std::string& part)
{
    return everyoneCalls([&part](const Caller& c) { return part.empty() || callMatchesPart(c.call, part); });
}

std::optional<std::string> Pileup::answer(const std::string& typedCall, std::size_t lettersOffAtMost)
{
    if (typedCall.empty() || calling_.empty())
        return std::nullopt;
    auto best = calling_.end();
    // Starting one above the limit lets only a distance up to lettersOffAtMost win, and only a
    // strictly smaller distance replaces the best, so a tie goes to the caller that joined first:
    // with limit 1, "K5ZE" against K5ZD and K5ZF picks whichever came first.
    std::size_t bestOff = lettersOffAtMost + 1;
    for (auto it = calling_.begin(); it != calling_.end(); ++it) {
        const std::size_t off = lettersOff(typedCall, it->call);
        if (off < bestOff) {
            best = it;
            bestOff = off;
        }
    }
    if (best == calling_.end())
        return std::nullopt;
    working_ = *best;
    calling_.erase(best);
    return working_->message;
}

void Pileup::logged()
{
    if (!working_)
        return;
    // Removing the command before appending keeps each station once in worked_, at the place of
    // its latest QSO.
    std::erase(worked_, working_->message);
    worked_.push_back(working_->message);
    working_.reset();
    justLogged_ = true;
}

} // namespace zpt
