#include <exception>

#include "app/PathCatalogue.h"
#include "app/Trainer.h"
#include "app/ui/Application.h"
#include "app/ui/Main.h"
#include "app/ui/QtDialogs.h"
#include "app/ui/QtPrompts.h"
#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/Waiter.h"
#include "keyer/KeyerLink.h"

namespace {

// Until a port is connected, commands go nowhere.
class NoKeyer final : public zpt::KeyerLink {
public:
    void sendToKeyer(const std::string&) override {}
    bool portConnected() const override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    zpt::Application app(argc, argv);
    try {
        zpt::TfmMain fmMain;
        zpt::QtPrompts prompts(&fmMain);
        NoKeyer keyer;
        zpt::SystemClock clock;
        zpt::SleepWaiter waiter;
        zpt::QtDialogs dialogs(&fmMain, zpt::DialogSeams{prompts, keyer, waiter, zpt::programFolderOfExecutable()});
        zpt::MersenneRandom random;
        zpt::Trainer trainer(zpt::programFolderOfExecutable(),
                             zpt::TrainerSeams{fmMain, prompts, dialogs, keyer, clock, waiter, random});
        fmMain.attach(trainer);
        fmMain.show();
        return app.exec();
    } catch (const std::exception& e) {
        zpt::showStandardError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
