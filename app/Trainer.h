#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <functional>
#include <string>

#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "engine/QsoFlow.h"
#include "session/PracticeRecorder.h"
#include "session/SessionClock.h"

namespace zpt {

class MainView;
class Prompts;
class Dialogs;
class KeyerLink;
class Clock;
class Sequencer;
class Random;
struct SessionConfig;

// The outside world as the trainer reaches it.
struct TrainerSeams {
    MainView& view;
    Prompts& prompts;
    Dialogs& dialogs;
    KeyerLink& keyer;
    Clock& clock;
    Sequencer& sequencer;
    Random& random;
};

// What the trainer tells the software keyer: whether a session runs (its band
// noise sounds only then) and that its band conditions were changed.
struct SoftKeyerHooks {
    std::function<void(bool running)> sessionRunning;
    std::function<void()> bandConditionsChanged;
};

// The documents and pages of the Help menu.
enum class HelpCommand {
    ConstructionNotes,
    UserNotes,
    PotentiometerData,
    AmplifierData,
    CheckForUpdates,
    AboutVexil,
    AboutZpt,
    AboutArrlDxCw,
};

inline constexpr const char* arrlDxContestPage = "https://www.arrl.org/arrl-dx";

// The main window's state and every operation behind its controls. The window
// forwards each event here as one call; no rule lives in the window.
class Trainer final : private SessionHooks {
public:
    // The shipped folder is where an installed program's own data files are
    // (empty when they are in the program folder itself).
    Trainer(const std::string& programFolder, TrainerSeams seams, const std::string& shippedFolder = {});
    Trainer(const Trainer&) = delete;
    Trainer& operator=(const Trainer&) = delete;

    // Runs once when the main window is created: state, catalogue, folders,
    // the stored contest and callers, the start-up questions.
    void formCreate();
    // Every activation re-applies the contest; the stored layout is restored the first time only.
    void formActivate();
    // Whether the window may close (the unsaved log is offered first).
    bool formCloseQuery();
    // The window closes: its layout and the contest are stored.
    void formClose();

    void applyContestToWindow();
    void restoreWindowLayout();
    void storeWindowLayout();

    // The session's life: the Control group's buttons and the clock.
    void startSession() override;
    void pauseSession();
    void resumeSession();
    void stopSession();
    void sessionTick();
    void endSession();
    void bonusTick() { flow_.bonusTick(); }

    // The keys and buttons of the QSO Entry group.
    QsoFlow& flow() { return flow_; }
    // Start, Resume or a revision: runs now, or once the keyer's running
    // sequence and the actions queued before it are done. Pause and Stop are
    // not queued: they act at the click.
    void queue(void (Trainer::*operation)());
    // The keyer went away: the running sequence is dropped, the QSOs already
    // pressed are logged, and the queued keys send nothing (the port says once
    // that the keyer is gone).
    void keyerLost();

    // Menu commands.
    // True when a contest was applied.
    bool changeContest();
    void buildNewSetOfCallers();
    void saveCurrentSessionLog();
    void connectPort();
    void operatorInfo();
    void configureSession();
    void testArduino();
    void bandConditions();
    void viewCurrentLog();
    void viewPreviousLog();
    // File > "Exit": the unsaved log is offered first; true when the window may close.
    bool fileExit();
    // The program is made to end (a signal, the desktop's logout): the log no
    // save has written goes to a file of its own. Returns its path, if written.
    std::optional<std::string> writeUnsavedLog();
    // The focused row of the logged-QSO list goes through the revision window.
    void reviseQso();
    void openHelp(HelpCommand command);
    // The first start in a folder: offers to set everything up at once and
    // start a session; runs once the main window shows. True when a session started.
    bool offerQuickStart();
    void about();

    void attachSoftKeyer(SoftKeyerHooks hooks) { softKeyer_ = std::move(hooks); }
    // Connects the keyer port to the software keyer, true when it is open; the quick start uses it.
    void attachSoftKeyerConnect(std::function<bool()> connect) { connectSoftKeyer_ = std::move(connect); }

    // Takes stored session settings over (when the user keeps them at start).
    void loadSessionSettings();
    std::string pileupPath() const;

    SessionPhase phase() const { return phase_; }
    bool sessionTimerRunning() const override { return sessionTimerOn_; }
    std::int64_t elapsedSeconds() const { return elapsedSeconds_; }

    MainState& state() { return state_; }
    const MainState& state() const { return state_; }
    PathCatalogue& paths() { return paths_; }
    const PathCatalogue& paths() const { return paths_; }
    const TrainerSeams& seams() const { return seams_; }

    // The practice history and the live score.
    PracticeRecorder& practice() { return recorder_; }
    // Takes the pool file the weak-spot practice wrote as the callers of the
    // next session; false (with a message) during a session or when it cannot.
    bool practiseWeakSpots(const std::string& poolPath);

private:
    std::int32_t secondsLeft() const override;
    void qsoJudged(const JudgedQso& qso) override;
    void selectLastQso() override;
    void callerSent() override;

    // True when the caller pool import was shown.
    bool prepareSession();
    void enterPhase(SessionPhase phase);
    void setSessionTimer(bool on);
    void takeOverSessionConfig(const SessionConfig& config);
    // The user or construction notes shown inside the program when their PDF
    // is missing or no program to show it is set up; false for other commands.
    bool showNotesInside(HelpCommand command, const std::string& pdf);
    std::string utcTime() const;

    // Reads the Contests folder into the shared catalogue; a file that cannot be
    // used is named in one message, and the others are loaded.
    void loadContests();
    // The live score line, with the score as the contest counts it for a contest defined by a file.
    std::string liveScoreText(const std::string& scoreLine) const;

    // Call points of the work of other windows and files; each is filled where that work lands.
    void removeLeftoverTemporaryFiles();
    std::string readStoredContestName();
    StartupAnswers askStartupQuestions();
    void storeContestName();
    bool confirmClosing();
    void settleForClosing();
    void saveSessionLog();
    void closeSessionLog();
    void loadOperator();
    void buildCallersToSend();
    void reverseCallerMessages();

    TrainerSeams seams_;
    PathCatalogue paths_;
    std::string shippedFolder_;
    MainState state_;
    QsoFlow flow_;
    SessionPhase phase_ = SessionPhase::Idle;
    bool sessionTimerOn_ = false;
    bool layoutRestored_ = false;
    // Temporary files written before this moment are leftovers of an earlier run.
    std::chrono::system_clock::time_point runStarted_ = std::chrono::system_clock::now();
    SoftKeyerHooks softKeyer_;
    std::function<bool()> connectSoftKeyer_;
    std::int64_t elapsedSeconds_ = 0;
    PracticeRecorder recorder_;
};

} // namespace zpt
