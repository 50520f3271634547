#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/Trainer.h"
#include "fakes/FakeSeams.h"
#include "fakes/TempFolder.h"

namespace zpt::test {

// Gives a created trainer an operator whose prepared messages are plain names,
// so a test reads which message went out, and three callers to send.
inline void givePlainOperator(Trainer& trainer)
{
    OperatorProfile& p = trainer.state().profile;
    p.operatorCall = "QX0Z";
    p.operatorSpeed = "25";
    p.preparedCq = "<M,CQ,>";
    p.preparedQrl = "<M,QRL?,>";
    p.preparedExchange = "<M,@ 5NN,>";
    p.preparedTu = "<M,TU,>";
    p.preparedCallRequest = "<M,CL?,>";
    p.preparedNameRequest = "<M,NAME?,>";
    p.preparedNumberRequest = "<M,NR?,>";
    p.preparedAgn = "<M,AGN,>";
    trainer.state().callersToSend = {"K1ABC,BOB,12,", "W2XYZ,ANN,7,", "G3AAA,TOM,99,"};
    trainer.state().callerMessages = {"<D,K1ABC,BOB,12,600,25,200,>", "<D,W2XYZ,ANN,7,700,28,180,>",
                                      "<D,G3AAA,TOM,99,500,22,160,>"};
}

// A trainer on fake seams in a temporary program folder, with the plain operator.
struct TrainerFixture : ::testing::Test {
    TempFolder folder;
    FakeWorld world;
    Trainer trainer{folder.path(), TrainerSeams{world.view, world.prompts, world.dialogs, world.keyer, world.clock,
                                                world.sequencer, world.random}};

    TrainerFixture()
    {
        trainer.formCreate();
        givePlainOperator(trainer);
    }

    // Starts a session of the given minutes (0: open-ended) and forgets what start sent.
    void startSession(unsigned minutes)
    {
        trainer.state().openEnded = minutes == 0;
        trainer.state().sessionMinutes = minutes;
        trainer.startSession();
        clearRecords();
    }

    void clearRecords()
    {
        world.keyer.sent.clear();
        world.sequencer.waits.clear();
        world.prompts.asked.clear();
        world.dialogs.opened.clear();
    }

    std::vector<std::string> commands() const { return world.keyer.commands(); }

    // Milliseconds from the first command to each command.
    std::vector<long> offsetsMs() const
    {
        std::vector<long> out;
        for (const auto& s : world.keyer.sent)
            out.push_back(std::lround((s.at - world.keyer.sent.front().at) * 86'400'000.0));
        return out;
    }

    std::vector<std::string> promptTexts() const
    {
        std::vector<std::string> out;
        for (const auto& a : world.prompts.asked)
            out.push_back(a.text);
        return out;
    }
};

using ms = std::chrono::milliseconds;

} // namespace zpt::test
