#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeSeams.h"
#include "keyer/Calibration.h"
#include "keyer/KeyerCommand.h"

namespace zpt::test {

// The maximum calibration as the keyer test window runs it: its timer ticks
// once a second and the steps keep the program's own pauses. The user presses
// Start at 0 ms and Stop at stopMs. What went out, each command with the
// moment it was written, and the level the window shows at the end.
struct CalibrationRun {
    struct Timed {
        double ms;
        std::string command;
    };
    std::vector<Timed> commands;
    int shownLevel = 0;   // the level of the slider's position after Stop

    static CalibrationRun upTo(int stopMs)
    {
        FakeWorld world;
        world.sequencer.holding = true;
        Calibration calibration(world.keyer, world.sequencer, world.prompts);
        CalibrationRun run;
        std::size_t recorded = 0;
        std::optional<int> waitSince;
        const auto record = [&](int now) {
            for (; recorded < world.keyer.sent.size(); ++recorded)
                run.commands.push_back({static_cast<double>(now), world.keyer.sent[recorded].command});
            if (world.sequencer.pending() && !waitSince)
                waitSince = now;
        };
        calibration.startMaximum();
        for (int now = 0; now <= stopMs + 5000; now += 10) {
            const auto pending = world.sequencer.pending();
            if (pending && waitSince && now - *waitSince >= pending->count()) {
                waitSince.reset();
                world.sequencer.elapse();
                record(now);
            }
            if (now == stopMs)
                calibration.stopMaximum();
            if (now > 0 && now % 1000 == 0) {
                calibration.maximumTick();
                record(now);
            }
        }
        run.shownLevel = keyer::levelFromPercent(calibration.state().maxVolume);
        return run;
    }

    // The level of the last maximum level command: what the keyer keeps.
    int lastLevelSent() const
    {
        int level = -1;
        for (const Timed& t : commands)
            if (t.command.rfind("<V,", 0) == 0)
                level = std::stoi(t.command.substr(3));
        return level;
    }
};

} // namespace zpt::test
