#pragma once

#include <array>
#include <optional>
#include <string>

namespace zpt::softkeyer {

// The simulated station the trainer loaded with its last caller command.
struct Caller {
    std::string call;
    std::string exchange1;
    std::string exchange2;
    int pitch = 600;
    int wpm = 25;
    int level = 128;
    std::string lastSent;   // for the again command
};

// A caller of the pileup the trainer loaded into a slot with its P command.
struct PileupCaller {
    std::string call;
    int pitch = 600;
    int wpm = 25;
    int level = 128;
};

// What the keyer remembers: the current caller, and the top and bottom of its
// volume range. Like the potentiometer settings of the hardware keyer, the range
// and the edge length survive a restart, in a small file of the keyer's own
// ("SoftKeyerRestart.rst" beside the program).
class KeyerState {
public:
    static constexpr const char* fileName = "SoftKeyerRestart.rst";
    static constexpr int defaultEdgeMs = 5;

    // Reads the file when there is one; an empty path keeps nothing.
    explicit KeyerState(std::string path = {});

    int top() const { return top_; }
    int bottom() const { return bottom_; }
    int edgeMs() const { return edgeMs_; }
    // Each stores the file at once; false when it could not be written (the
    // keyer keeps the value for this run).
    bool setTop(int level);
    bool setBottom(int level);
    bool setEdgeMs(int ms);

    // The level placed linearly between bottom and top, as a fraction of full
    // scale: the amplitude follows the wiper position.
    double amplitudeFor(int level) const;

    std::optional<Caller> caller;
    std::array<std::optional<PileupCaller>, 8> pileup;

private:
    bool save() const;

    std::string path_;
    int top_ = 255;
    int bottom_ = 0;
    int edgeMs_ = defaultEdgeMs;
};

} // namespace zpt::softkeyer
