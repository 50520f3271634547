#include <cstdio>
#include <exception>
#include <iostream>
#include <random>

#include <QSessionManager>
#include <QTimer>

#include "core/DataFolder.h"
#include "core/PathCatalogue.h"
#include "app/CommandLine.h"
#include "app/Trainer.h"
#include "app/ui/Application.h"
#include "app/ui/Main.h"
#include "app/ui/QtDialogs.h"
#include "app/ui/QtPrompts.h"
#include "app/ui/ShutdownWatch.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/ui/QtSequencer.h"
#include "keyer/PortConnection.h"
#include "keyer/ui/Connect.h"
#include "softkeyer/BandConditionsFile.h"
#include "softkeyer/AudioOutput.h"
#include "softkeyer/KeyerState.h"
#include "softkeyer/PortAudioOutput.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/SoftKeyerPort.h"

int main(int argc, char** argv)
{
    // --help and --version need no display and make no folder.
    if (const auto answered = zpt::answerCommandLine(argc, argv, std::cout))
        return *answered;
    zpt::Application app(argc, argv);
    try {
        zpt::TfmMain fmMain;
        zpt::QtPrompts prompts(&fmMain);
        const zpt::DataFolder dataFolder = zpt::dataFolderOfThisProgram();
        zpt::prepareDataFolder(dataFolder);
        const std::string& folder = dataFolder.path;
        // The software keyer, offered in the port list as "SoftKeyer"; its own
        // random draws, as it answers on its serving thread.
        zpt::softkeyer::KeyerState softKeyerState(folder + "/" + zpt::softkeyer::KeyerState::fileName);
        zpt::MersenneRandom softKeyerRandom;
        zpt::softkeyer::SoftKeyer softKeyer(softKeyerState, softKeyerRandom, std::random_device{}());
        const std::string bandPath = folder + "/" + zpt::softkeyer::bandConditionsFileName;
        // The sound device chosen with the band conditions, opened each time the keyer starts sounding.
        std::string soundDevice;
        zpt::softkeyer::SoundOutputs soundCard([&prompts](const std::string& text) { prompts.message(text); },
                                               [&soundDevice]() -> std::unique_ptr<zpt::softkeyer::AudioOutput> {
                                                   return zpt::softkeyer::PortAudioOutput::open(soundDevice);
                                               });
        // A value of the file not understood is named once a run, not at every connect.
        std::string toldBandNotice;
        auto readBand = [&softKeyer, &bandPath, &prompts, &toldBandNotice, &soundDevice] {
            const auto reading = zpt::softkeyer::readBandConditionsFile(bandPath);
            softKeyer.setBandConditions(reading.conditions);
            soundDevice = reading.conditions.soundDevice;
            const std::string notice = zpt::softkeyer::notUnderstoodNotice(reading);
            if (!notice.empty() && notice != toldBandNotice) {
                toldBandNotice = notice;
                prompts.message(notice);
            }
        };
        // The band is read again each time the keyer starts sounding.
        zpt::softkeyer::SoftKeyerPort softKeyerPort(softKeyer, [&soundCard, &readBand] {
            readBand();
            return soundCard();
        });
        zpt::PortConnection keyer(zpt::PortConnectionSetup{
            prompts, folder + "/" + zpt::PathCatalogue::relativeName(zpt::PathEntry::CommRestart),
            zpt::PortSources{"/dev", "/sys/class/tty", folder + "/" + zpt::extraPortsFileName},
            {&softKeyerPort}, zpt::uiThreadPost(&app)});
        zpt::SystemClock clock;
        zpt::QtSequencer sequencer;
        zpt::MersenneRandom random;
        zpt::QtDialogs dialogs(&fmMain, zpt::DialogSeams{prompts, keyer, sequencer, random, folder, &keyer});
        keyer.setDialogs(&dialogs);
        zpt::Trainer trainer(folder, zpt::TrainerSeams{fmMain, prompts, dialogs, keyer, clock, sequencer, random},
                             dataFolder.shippedFolder);
        trainer.attachSoftKeyer(zpt::SoftKeyerHooks{
            [&softKeyer](bool running) { softKeyer.setSessionRunning(running); }, readBand});
        trainer.attachSoftKeyerConnect([&keyer, &softKeyerPort] {
            zpt::PortChoice choice = zpt::keyerLineChoice();
            choice.portName = softKeyerPort.name();
            keyer.connect(choice);
            return !keyer.connectEnabled();
        });
        // A failed step is shown before the queued keys go on; a lost keyer
        // drops what the trainer was still going to send.
        sequencer.setFailureDisplay([&prompts](const std::string& text) { prompts.error(text); });
        keyer.setLostHandler([&trainer] { trainer.keyerLost(); });
        fmMain.attach(trainer);
        // Ended from outside (kill, a closed terminal, logout): the log no save
        // has written is kept in a file of its own; no question can be asked now.
        const auto keepUnsavedLog = [&trainer] {
            try {
                trainer.writeUnsavedLog();
                return true;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "The unsaved session log could not be written: %s\n", e.what());
                return false;
            }
        };
        zpt::ShutdownWatch shutdownWatch([&keepUnsavedLog](int) { zpt::Application::exit(keepUnsavedLog() ? 0 : 1); });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, [&keepUnsavedLog](QSessionManager&) {
            keepUnsavedLog();
        });
        fmMain.show();
        // Asked once the main window is on the screen, so the offer stands in front of it.
        QTimer::singleShot(0, &fmMain, [&trainer] { trainer.offerQuickStart(); });
        return app.exec();
    } catch (const std::exception& e) {
        zpt::showStandardError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
