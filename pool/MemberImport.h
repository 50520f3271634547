#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/MainState.h"
#include "pool/ImportSetup.h"

namespace zpt {

class Prompts;
class Random;

// What the import window's fields and lists hold; an empty list value means
// that list has no selection.
struct ImportChoices {
    std::string source;
    std::string destination;
    std::string numCallers;
    std::string pitchLimit;
    std::string minSpeed;
    std::string maxSpeed;
    std::string minVolume;
    std::string maxVolume;
};

// The items of the import window's lists, in list order.
const std::vector<std::string>& poolSizeItems();
const std::vector<std::string>& pitchLimitItems();
const std::vector<std::string>& minSpeedItems();
const std::vector<std::string>& maxSpeedItems();
const std::vector<std::string>& minVolumeItems();
const std::vector<std::string>& maxVolumeItems();

// ImportMembersRestart.rst. Reading applies the stored keys over the choices
// (a list value that is not one of its items clears that list); false when the
// file does not exist.
bool readImportChoices(const std::string& path, ImportChoices& choices);
void writeImportChoices(const std::string& path, const ImportChoices& choices);

// The ranges a caller's pitch offset, speed and volume are drawn from; each
// range includes both of its ends.
struct DrawRanges {
    int pitchLimit = 0; // offsets from -pitchLimit to +pitchLimit
    int minSpeed = 0;
    int maxSpeed = 0;
    int minVolume = 0; // percent
    int maxVolume = 0;
};

// The power indicators of the power list; blank lines are not indicators.
std::vector<std::string> readPowerList(const std::string& path);

// One pool line per accepted source line, in source order. Club test lines need
// call, name and member number; ARRL DX CW lines need a call and take "5NN" and
// the power (a third field of digits, else one drawn from the powers). Lines
// holding "(SK)" and "#" comment lines are skipped. Throws FileError when an
// ARRL DX CW caller needs a power and there is none.
std::vector<std::string> composePoolLines(Contest contest, const std::vector<std::string>& sourceLines,
                                          const std::vector<std::string>& powers, const DrawRanges& ranges,
                                          Random& random);

// The import window's behaviour, without the window: the window shows the
// choices and results and forwards its buttons here.
class MemberImport {
public:
    MemberImport(Prompts& prompts, Random& random);

    // Before each showing.
    void setup(const ImportSetup& setup);
    // When the window is shown: no result taken yet, "Use as Callers" off, the
    // stored choices put back, and an empty "Save To" given the caller pool file.
    void activate();

    // "Import": validates the choices, builds the pool lines and saves them.
    // Choices still to make are reported together and nothing changes; a
    // failure to save is reported and leaves "Use as Callers" as it was.
    // Throws when the power list cannot be used.
    void process();
    // The labels of the empty fields and lists, in the window's order.
    std::vector<std::string> missingChoices() const;

    // "Use as Callers": true when the window is to close with the result taken.
    bool useAsCallers();

    ImportChoices& choices() { return choices_; }
    const ImportChoices& choices() const { return choices_; }
    const ImportSetup& currentSetup() const { return setup_; }
    const std::vector<std::string>& results() const { return results_; }
    bool applyEnabled() const { return applyEnabled_; }
    bool poolApplied() const { return poolApplied_; }
    // The result, when the window was closed by "Use as Callers".
    std::optional<ImportOutcome> outcome() const;

private:
    // Writes the results to the destination; "Use as Callers" only when that worked.
    void saveResults();

    Prompts& prompts_;
    Random& random_;
    ImportSetup setup_;
    ImportChoices choices_;
    std::vector<std::string> results_;
    std::string savedPath_; // where the shown results were written
    bool applyEnabled_ = false;
    bool poolApplied_ = false;
};

} // namespace zpt
