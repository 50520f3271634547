#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zpt {

class Random;

// The callers answering at once when the session asks for more than one; with
// one, the flow sends a single caller as it always has and none of this runs.
inline constexpr int maxCallersAtOnce = 8;

// The call of a caller command, at most 12 characters.
std::string callerCallOf(const std::string& command);

// Keyer commands of the pileup (they are never sent with one caller at once).
std::string pileupLoadCommand(int slot, const std::string& callerMessage);
std::string pileupCallCommand(int slot, int delayMs, int times);
std::string pileupSilenceCommand();

// The part of the call the user asks with a "?" ("5ZD?", "K5?"): the text
// without its trailing "?" and blanks; a "?" inside stands for any one
// character. Nothing when the entry is not such a question.
std::optional<std::string> partialCallAsked(const std::string& entry);
// Whether the call holds the part, letter case ignored.
bool callMatchesPart(const std::string& call, const std::string& part);

// The stations calling the user: which slot of the keyer each one sits in, how
// many more times it will call before it gives up, and which were worked. It
// decides who calls and hands back the keyer commands; the QSO flow sends them.
class Pileup {
public:
    // How long after the line before them the callers start, and how patient they are.
    static constexpr int delayMinMs = 100;
    static constexpr int delayMaxMs = 1500;
    static constexpr int patienceMin = 2;
    static constexpr int patienceMax = 5;
    // One new caller in this many is a station already worked, calling again.
    static constexpr int dupeOneIn = 8;

    // The next caller command from the callers to send; empty when there is none.
    using DrawCaller = std::function<std::string()>;

    explicit Pileup(Random& random);

    // A new session: nobody calls, nobody has been worked.
    void clear();

    // After a CQ, or a TU that asks for the next one: whoever still calls calls
    // again (a caller out of patience leaves), new callers fill the pileup up to
    // size, each loaded into a free slot, and everybody calls.
    std::vector<std::string> callersUp(int size, const DrawCaller& draw);

    // The callers whose call holds the part call again; all of them for an
    // empty part. A caller out of patience leaves instead.
    std::vector<std::string> callAgain(const std::string& part);

    // The caller the typed call fits best: the same call, or else the one
    // fewest letters off (changed, missing or extra), up to the given number.
    // That caller is being worked from now on; the others stop. Nothing when
    // no caller fits.
    std::optional<std::string> answer(const std::string& typedCall, std::size_t lettersOffAtMost = 1);

    // The caller being worked was logged; it leaves the pileup.
    void logged();

    bool working() const { return working_.has_value(); }
    // Stations calling, the one being worked included.
    int size() const;

private:
    struct Caller {
        std::string message;   // its caller command
        std::string call;
        int slot = 0;
        int patience = 0;      // calls left before it gives up
    };

    int freeSlot() const;
    std::string callCommand(Caller& caller);
    std::vector<std::string> everyoneCalls(const std::function<bool(const Caller&)>& which);

    Random& random_;
    std::vector<Caller> calling_;
    std::optional<Caller> working_;
    std::vector<std::string> worked_;   // caller commands of the stations logged, the last one last
    bool justLogged_ = false;
};

} // namespace zpt
