/*
 * Joins the main window, dialogs, prompts, keyer, clock, sequencer and random source given in the
 * seams to one session state, and drives a practice session through its phases. Window events come
 * in order: formCreate resets the state and asks the start-up questions, formActivate shows the
 * contest and restores the layout, and formCloseQuery and formClose settle, save and store. Every
 * user action first checks controlsFor(phase_), so only controls enabled by enterPhase take
 * effect. sessionTick counts seconds while the timer runs, the QSO flow reports judged QSOs back
 * through qsoJudged, and the recorder is told of each session start, QSO and end.
 */
#include "app/Trainer.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "contest/ContestDefinition.h"
#include "contest/ContestRules.h"
#include "core/Dialogs.h"
#include "app/FirstRun.h"
#include "app/DisplayMemory.h"
#include "core/MainView.h"
#include "core/Prompts.h"
#include "engine/CallersToSend.h"
#include "engine/OperatorProfile.h"
#include "core/Clock.h"
#include "core/TextFile.h"
#include "core/Utility.h"
#include "core/KeyerLink.h"
#include "core/Sequencer.h"
#include "keyer/PortSettings.h"
#include "pool/PoolFile.h"
#include "session/LogViewer.h"
#include "session/QsoRevision.h"
#include "session/SessionLog.h"
#include "session/UnsavedLog.h"
#include "softkeyer/BandConditionsFile.h"
#include "settings/ContestSelection.h"
#include "settings/PileupSettings.h"
#include "settings/SessionConfig.h"
#include "settings/StartupQuestions.h"

namespace zpt {
namespace {

bool blankOrControlOnly(const std::string& text)
{
    // An empty entry counts as blank too, since all_of holds on an empty range.
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return ch == ' ' || std::iscntrl(static_cast<unsigned char>(ch)); });
}

} // namespace

Trainer::Trainer(const std::string& programFolder, TrainerSeams seams, const std::string& shippedFolder)
    : seams_(seams),
      paths_(programFolder),
      shippedFolder_(shippedFolder),
      flow_(state_, QsoSeams{seams.view, seams.prompts, seams.keyer, seams.clock, seams.sequencer, seams.random},
            *this),
      recorder_(historyDatabasePath(paths_), seams.prompts)
{
}

void Trainer::formCreate()
{
    // Leftover temporary files are removed before anything is read from the folders.
    removeLeftoverTemporaryFiles();
    state_ = MainState{};
    state_.contestChanged = false;
    state_.nextCallerIndex = 0;
    state_.poolSize = 0;
    state_.openEnded = true;
    state_.unsavedQsos = false;
    state_.logSaved = false;
    state_.randomCallers = false;
    state_.prefillBonus = false;

    loadContests();
    state_.contestName = readStoredContestName();
    state_.contest = contestFromName(state_.contestName);

    // Callers left from an earlier run are taken back only when their file exists. An empty list
    // later tells prepareSession that there are none.
    const std::string& callers = paths_[PathEntry::CallersToSendRestart];
    if (fileExists(callers))
        state_.callersToSend = readLines(callers);

    state_.exchangeSent = false;
    // The answers are kept in state_.startup and decide which set-up steps prepareSession repeats
    // at the first Start.
    state_.startup = askStartupQuestions();
    tellOfUnsavedLog(paths_, seams_.prompts);

    // Idle sets the start controls and the time box colour, and the bonus light starts hidden.
    enterPhase(SessionPhase::Idle);
    seams_.view.setBonusLight(false, false);
}

void Trainer::loadContests()
{
    // The user's folder was filled from the shipped files once, when it was made:
    // the shipped contests are read again each start, so those of a newer version appear.
    const std::string folder = std::string("/") + contest::contestsFolderName;
    // With no shipped folder, the shipped path is empty and only the user's folder is read.
    auto loaded = contest::loadContestFolders(shippedFolder_.empty() ? "" : shippedFolder_ + folder,
                                              paths_.programFolder() + folder);
    // The contests that did load replace the catalogue even when some failed. All errors are
    // joined into one message.
    contest::catalogue().replace(std::move(loaded.contests));
    if (loaded.errors.empty())
        return;
    std::string text;
    for (const auto& error : loaded.errors)
        text += (text.empty() ? "" : "\n") + error;
    seams_.prompts.message(text + "\nThe other contests are loaded.");
}

std::string Trainer::liveScoreText(const std::string& scoreLine) const
{
    // Only a contest from the catalogue has a scoring rule; for any other contest the score line
    // is shown as given.
    const auto* defined = contest::definedContest(state_.contestName);
    if (defined == nullptr)
        return scoreLine;
    const auto score = contest::claimedScore(*defined, state_.counters.contestQsos, state_.profile.operatorCall);
    return scoreLine + "   Score: " + std::to_string(score.score);
}

void Trainer::removeLeftoverTemporaryFiles()
{
    // Only the folders the program writes its own files into; a log or pool
    // saved elsewhere leaves nothing there unless its writer was killed.
    for (const std::string& folder : {paths_.programFolder(), paths_[PathEntry::LogsDir],
                                      paths_[PathEntry::ArrlDxLogsDir], paths_[PathEntry::ZptLogsDir]})
        zpt::removeLeftoverTemporaryFiles(folder, runStarted_);
}

void Trainer::formActivate()
{
    // This runs at every activation, so a contest changed in a dialog shows in the captions and
    // columns once the dialog closes.
    applyContestToWindow();
    // Restored once: later activations (every closed dialog) keep what the user resized.
    if (!layoutRestored_) {
        layoutRestored_ = true;
        restoreWindowLayout();
    }
}

bool Trainer::formCloseQuery()
{
    settleForClosing();
    return confirmClosing();
}

// The QSOs the user pressed a key for are judged and logged before the save
// question, so it asks about the whole log; nothing goes to the keyer any more.
void Trainer::settleForClosing()
{
    seams_.sequencer.settle();
}

void Trainer::keyerLost()
{
    seams_.sequencer.settle();
}

void Trainer::formClose()
{
    // A session still running when the window closes is recorded as unfinished, with the seconds
    // it ran.
    if (recorder_.sessionRunning())
        recorder_.sessionEnded(state_, SessionEnding::Unfinished, seams_.clock.utcNow(), elapsedSeconds_);
    storeWindowLayout();
    storeContestName();
}

void Trainer::applyContestToWindow()
{
    // The format ends with "]", which closes the "[Built: " opened in the window title.
    const std::string built = formatDateTime("dd-mmm-yy hh:nn]", fileDate(executablePath()));
    state_.contest = contestFromName(state_.contestName);
    const bool arrl = state_.contest == Contest::ArrlDxCw;
    ContestCaptions captions;
    captions.windowTitle = "Vexil-Simulator de QX0Z: " + state_.contestName + " [Built: " + built;
    if (const auto* defined = contest::definedContest(state_.contestName)) {
        // For example, a caption1 of "Name" gives "F6 - NAME?" and the columns "Sent Name" and
        // "Rcvd Name".
        captions.f6Button = "F6 - " + toUpperAscii(defined->caption1) + "?";
        captions.columns = {"Date",      "UTC", "Sent Call", "Sent " + defined->caption1, "Sent " + defined->caption2,
                            "Rcvd Call", "Rcvd " + defined->caption1, "Rcvd " + defined->caption2};
        seams_.view.setCaptions(captions);
        return;
    }
    // Contests not in the catalogue use fixed captions: one set when arrl holds, and another for
    // every other contest.
    captions.f6Button = arrl ? "F6 - RST?" : "F6 - NAME?";
    captions.columns = {"Date",
                        "UTC",
                        "Sent Call",
                        arrl ? "Sent RST" : "Sent Name",
                        arrl ? "Sent S/P" : "Sent NR",
                        "Rcvd Call",
                        arrl ? "Rcvd RST" : "Rcvd Name",
                        arrl ? "Rcvd PWR" : "Rcvd NR"};
    seams_.view.setCaptions(captions);
}

void Trainer::restoreWindowLayout()
{
    if (auto layout = readWindowLayout(paths_[PathEntry::MainDisplayRestart]))
        seams_.view.applyWindowLayout(*layout);
}

void Trainer::storeWindowLayout()
{
    writeWindowLayout(paths_[PathEntry::MainDisplayRestart], seams_.view.windowLayout());
}

std::string Trainer::utcTime() const
{
    return formatDateTime("yyyy-mm-dd hhnn", utcTimestamp(seams_.clock));
}

void Trainer::enterPhase(SessionPhase phase)
{
    phase_ = phase;
    // phase_ is the one record of which controls are enabled. Each action method checks
    // controlsFor(phase_), so a click that reaches it for a disabled control does nothing.
    seams_.view.setControls(controlsFor(phase));
    seams_.view.setRemainingColour(timeBoxColourFor(phase));
}

void Trainer::setSessionTimer(bool on)
{
    sessionTimerOn_ = on;
    seams_.view.setSessionTimer(on);
    // The soft keyer hears of the timer only when its callback is set.
    if (softKeyer_.sessionRunning)
        softKeyer_.sessionRunning(on);
}

std::int32_t Trainer::secondsLeft() const
{
    // A running open-ended session has no end to come near: callers keep coming until Stop.
    return state_.openEnded && sessionTimerOn_ ? INT32_MAX : state_.remainingSeconds;
}

void Trainer::queue(void (Trainer::*operation)())
{
    // The member function is handed to the sequencer instead of being called now.
    seams_.sequencer.act([this, operation] { (this->*operation)(); });
}

void Trainer::startSession()
{
    if (!controlsFor(phase_).start)
        return;
    // prepareSession reports whether it already asked for a pool, so the check at the end of this
    // method does not ask again.
    const bool poolAsked = prepareSession();
    // A save that failed keeps the old log in the list: the session does not start over it.
    if (!zpt::offerToSaveCurrentLog(state_, paths_, seams_.dialogs, seams_.prompts, seams_.clock))
        return;
    // Saved or declined, the old log is gone now: only this session's QSOs may ask again.
    state_.unsavedQsos = false;
    seams_.view.clearLoggedQsos();
    // With random callers on, the caller messages are reversed before each session.
    if (state_.randomCallers)
        reverseCallerMessages();
    seams_.keyer.sendToKeyer(state_.profile.preparedQrl);

    setSessionTimer(true);
    state_.ended = false;
    enterPhase(SessionPhase::Started);
    state_.logSaved = false;
    state_.paused = false;

    const std::string time = utcTime();
    seams_.view.focusEntry();
    seams_.view.setEntryText("");
    state_.sessionLog.clear();
    // Ten session minutes give 600 seconds, which sessionTick counts down.
    state_.remainingSeconds = static_cast<std::int32_t>(state_.sessionMinutes * 60u);
    state_.sessionExtended = false;
    elapsedSeconds_ = 0;
    // The log always opens with the session start line, followed by the column header of a
    // catalogue contest or of the built-in one.
    state_.sessionLog.push_back(sessionStartLine(state_.openEnded, state_.sessionMinutes, time, state_.contestName));
    const auto* defined = contest::definedContest(state_.contestName);
    state_.sessionLog.push_back(defined != nullptr ? contest::logHeaderLine(*defined) : logHeaderLine(state_.contest));
    state_.counters = SessionCounters{};
    flow_.newSession();
    // The caller of the last session is gone: nothing is judged until the first CQ brings one.
    clearCurrentCaller(state_.profile);
    state_.exchangeSent = false;
    seams_.view.setBonusLight(false, false);
    // The live score is shown at once for 0 elapsed seconds, before the first tick.
    recorder_.sessionStarted(state_, paths_, seams_.clock.utcNow());
    seams_.view.setLiveScore(liveScoreText(recorder_.liveScoreText(0)));

    // A contest was applied and no pool for it has been taken into use since;
    // not asked twice by the same start.
    if (state_.contestChanged && !poolAsked) {
        state_.startup.keepPool = false;
        buildCallersToSend();
    }
}

bool Trainer::prepareSession()
{
    // prepareSession is given the start-up answers and whether callers are already loaded, and it
    // calls back into this trainer for each step.
    return zpt::prepareSession(state_.startup, !state_.callersToSend.empty(),
                               PrepareSteps{
                                   [this] { connectPort(); },
                                   [this] { applyContestToWindow(); },
                                   [this] { return changeContest(); },
                                   [this] { loadOperator(); },
                                   [this] { operatorInfo(); },
                                   [this] { loadSessionSettings(); },
                                   [this] { configureSession(); },
                                   [this] { buildCallersToSend(); },
                                   [this] { prepareCallerMessages(state_, state_.profile.operatorPitch); },
                               });
}

// Pause and Stop act at the click, also while the keyer's waits run: the
// running sequence and the queued keys are dropped (Stop first logs the QSOs
// already pressed, as the session's end does).
void Trainer::pauseSession()
{
    if (!controlsFor(phase_).pause)
        return;
    seams_.sequencer.cancel();
    setSessionTimer(false);
    enterPhase(SessionPhase::Paused);
    state_.paused = true;
    state_.sessionLog.push_back("Session paused at: " + utcTime());
}

void Trainer::resumeSession()
{
    if (!controlsFor(phase_).resume)
        return;
    // Resume restarts only the timer and the phase; the sequence dropped at pause is not brought
    // back.
    setSessionTimer(true);
    enterPhase(SessionPhase::Resumed);
    state_.paused = false;
    state_.sessionLog.push_back("Session resumed at: " + utcTime());
}

void Trainer::stopSession()
{
    if (!controlsFor(phase_).stop)
        return;
    // Unlike endSession, stopping leaves state_.ended false and the entry text as it is, and it is
    // recorded as stopped rather than run out.
    setSessionTimer(false);
    seams_.sequencer.settle();
    enterPhase(SessionPhase::Stopped);
    closeSessionLog();
    recorder_.sessionEnded(state_, SessionEnding::Stopped, seams_.clock.utcNow(), elapsedSeconds_);
}

// Keys pressed while the session ran are judged as pressed then, before the
// closing lines and the summary; the commands they had left are dropped.
void Trainer::endSession()
{
    setSessionTimer(false);
    seams_.sequencer.settle();
    state_.ended = true;
    enterPhase(SessionPhase::Over);
    seams_.view.setEntryText("The session is over");
    closeSessionLog();
    recorder_.sessionEnded(state_, SessionEnding::RanOut, seams_.clock.utcNow(), elapsedSeconds_);
}

void Trainer::sessionTick()
{
    if (!sessionTimerOn_)
        return;
    // The elapsed count grows only while the timer runs, so time spent paused does not count.
    ++elapsedSeconds_;
    // The rates age with the clock, not only when a QSO is judged.
    seams_.view.setLiveScore(liveScoreText(recorder_.liveScoreText(elapsedSeconds_)));
    // An open-ended session only counts up and shows the time run; it never ends here.
    if (state_.openEnded) {
        seams_.view.setRemainingTime(elapsedTimeText(elapsedSeconds_), timeBoxColourFor(phase_));
        return;
    }
    --state_.remainingSeconds;
    // The remaining time is also kept as a fraction of a day: 600 seconds give 600 / 86400, about
    // 0.0069.
    state_.remainingTime = static_cast<double>(state_.remainingSeconds) / 86400.0;
    seams_.view.setRemainingTime(remainingTimeText(state_.remainingSeconds), timeBoxColourFor(phase_));
    // With one second left, completion allowed and something typed in the entry, 30 seconds are
    // added. The 1 becomes 31 and the session is marked extended.
    if (state_.remainingSeconds == 1 && state_.allowCompletion && !blankOrControlOnly(seams_.view.entryText())) {
        state_.remainingSeconds += 30;
        state_.sessionExtended = true;
    }
    // A timed session that had no time left to begin with ends too, not only one that reaches 0.
    if (state_.remainingSeconds <= 0)
        endSession();
}

void Trainer::qsoJudged(const JudgedQso& qso)
{
    seams_.view.addLoggedQso(qso.row);
    seams_.view.setLiveScore(liveScoreText(recorder_.qsoJudged(state_, qso, seams_.clock.utcNow(), elapsedSeconds_)));
    // An extended session ends as soon as the QSO it waited for is judged, so the 30 extra seconds
    // are only an upper limit.
    if (state_.sessionExtended && sessionTimerOn_) {
        state_.remainingSeconds = 0;
        endSession();
    }
}

bool Trainer::changeContest()
{
    // Through these callbacks, the contest change may refresh the window, rebuild callers,
    // reconfigure the session and reopen the operator window.
    return zpt::changeContest(state_, seams_.dialogs,
                              ContestChangeSteps{
                                  [this] { applyContestToWindow(); },
                                  [this] { buildCallersToSend(); },
                                  [this] { configureSession(); },
                                  [this] { operatorInfo(); },
                              });
}

void Trainer::buildNewSetOfCallers()
{
    // keepPool is cleared before the build, as startSession does after a contest change.
    state_.startup.keepPool = false;
    buildCallersToSend();
}

void Trainer::saveCurrentSessionLog()
{
    saveSessionLog();
}

void Trainer::connectPort()
{
    seams_.dialogs.showConnect();
}

void Trainer::operatorInfo()
{
    // The operator is loaded only when the window was applied and its file now exists.
    if (seams_.dialogs.showSetupUser(paths_[PathEntry::UserRestart], state_.contest) && fileExists(paths_[PathEntry::UserRestart]))
        loadOperator();
}

void Trainer::configureSession()
{
    SessionConfigRequest request;
    request.settingsPath = paths_[PathEntry::ConfigRestart];
    request.openEnded = state_.openEnded;
    request.randomCallers = state_.randomCallers;
    request.contest = state_.contest;
    request.pileupPath = pileupPath();
    const auto applied = seams_.dialogs.showConfigSession(request);
    // The keep answer is dropped even when the window is cancelled. Only an applied result is
    // taken over, and the pileup file is read again only then.
    state_.startup.keepSession = false;
    if (applied) {
        takeOverSessionConfig(*applied);
        state_.callersAtOnce = readCallersAtOnce(request.pileupPath);
    }
}

void Trainer::loadSessionSettings()
{
    // Without a stored configuration, the state keeps what it has; the callers-at-once count is
    // read in either case.
    if (auto config = readSessionConfig(paths_[PathEntry::ConfigRestart]))
        takeOverSessionConfig(*config);
    state_.callersAtOnce = readCallersAtOnce(pileupPath());
}

std::string Trainer::pileupPath() const
{
    return paths_.programFolder() + "/" + pileupFileName;
}

void Trainer::takeOverSessionConfig(const SessionConfig& config)
{
    seams_.view.setRemainingLabel(zpt::takeOverSessionConfig(config, state_));
    // With prefill bonus on, the view's bonus timer is switched on as well.
    if (state_.prefillBonus)
        seams_.view.setBonusTimer(true);
}

void Trainer::testArduino()
{
    seams_.dialogs.showArduinoTests();
}

void Trainer::bandConditions()
{
    const std::string path = paths_.programFolder() + "/" + softkeyer::bandConditionsFileName;
    // softKeyer_ is told only when the dialog reports a change and the callback is set.
    if (seams_.dialogs.showBandConditions(path) && softKeyer_.bandConditionsChanged)
        softKeyer_.bandConditionsChanged();
}

void Trainer::openHelp(HelpCommand command)
{
    std::string target;
    switch (command) {
    case HelpCommand::ConstructionNotes: target = paths_[PathEntry::BuildNotes]; break;
    case HelpCommand::UserNotes: target = paths_[PathEntry::UserNotes]; break;
    case HelpCommand::PotentiometerData: target = paths_[PathEntry::PotentiometerDataSheet]; break;
    case HelpCommand::AmplifierData: target = paths_[PathEntry::AmplifierDataSheet]; break;
    // The club has no web site: its pages are the documents that come with the program.
    case HelpCommand::CheckForUpdates:
    case HelpCommand::AboutVexil: target = paths_.programFolder() + "/README.md"; break;
    case HelpCommand::AboutZpt: target = paths_[PathEntry::UserNotes]; break;
    case HelpCommand::AboutArrlDxCw: target = arrlDxContestPage; break;
    }
    // The two notes documents are always handled by showNotesInside, so the not-found message
    // below never applies to them.
    if (showNotesInside(command, target))
        return;
    const bool web = target.rfind("https://", 0) == 0;
    if (!web && !fileExists(target)) {
        // For example, "/opt/zpt/notes.pdf" is reported as "notes.pdf" to be put in "/opt/zpt".
        const auto slash = target.find_last_of('/');
        seams_.prompts.message("ERROR: The document " + target.substr(slash + 1) + " was not found. Put it in " +
                               target.substr(0, slash) + " and choose the command again.");
        return;
    }
    if (!seams_.dialogs.openDocument(target))
        seams_.prompts.message("ERROR: " + target + " could not be opened: no program to show it is set up.");
}

bool Trainer::showNotesInside(HelpCommand command, const std::string& pdf)
{
    const char* notes = nullptr;
    switch (command) {
    case HelpCommand::UserNotes:
    case HelpCommand::AboutZpt: notes = userNotesDocument; break;
    case HelpCommand::ConstructionNotes: notes = constructionNotesDocument; break;
    default: return false;
    }
    // The PDF where a viewer can show it; the program's own copy of the text otherwise.
    if (fileExists(pdf) && seams_.dialogs.openDocument(pdf))
        return true;
    seams_.dialogs.showNotes(notes);
    return true;
}

bool Trainer::offerQuickStart()
{
    const QuickStart outcome = zpt::offerQuickStart(
        state_, paths_, seams_.prompts, seams_.random,
        QuickStartSteps{
            [this] {
                // This mirrors operatorInfo but reports the result: false when the window is
                // cancelled or leaves no operator file.
                if (!seams_.dialogs.showSetupUser(paths_[PathEntry::UserRestart], state_.contest) ||
                    !fileExists(paths_[PathEntry::UserRestart]))
                    return false;
                loadOperator();
                return true;
            },
            [this](const SessionConfig& config) { takeOverSessionConfig(config); },
            [this] { return connectSoftKeyer_ && connectSoftKeyer_(); },
            [this] { startSession(); },
        });
    // An unset connectSoftKeyer_ counts as a failed connection. Only a quick start that began a
    // session gives true; declined, cancelled or failed ones give false.
    return outcome == QuickStart::Started;
}

void Trainer::about()
{
    seams_.dialogs.showAbout();
}

// The operations below stand where the work of other windows and files joins the
// session: the stored contest, the start-up questions, the log, the operator and the pool.

std::string Trainer::readStoredContestName()
{
    return readStoredContest(paths_[PathEntry::ContestRestart]);
}

StartupAnswers Trainer::askStartupQuestions()
{
    // The reconnect question and the session summary are supplied as callbacks, and the summary is
    // given the maxLength the caller asks for.
    return zpt::askStartupQuestions(
        paths_, state_.contestName, seams_.prompts,
        OtherStartupQuestions{
            [this] { return askReconnect(paths_[PathEntry::CommRestart], seams_.prompts); },
            [this](std::size_t maxLength) {
                return summariseSessionConfig(paths_[PathEntry::ConfigRestart], maxLength);
            },
        });
}

void Trainer::storeContestName()
{
    storeContest(paths_[PathEntry::ContestRestart], state_.contestName);
}

bool Trainer::confirmClosing()
{
    return zpt::closeQuery(state_, paths_, seams_.dialogs, seams_.prompts, seams_.clock);
}

bool Trainer::fileExit()
{
    // The sequencer is settled first, as closing does, so the save question covers the QSOs
    // already pressed.
    settleForClosing();
    return zpt::offerToSaveCurrentLog(state_, paths_, seams_.dialogs, seams_.prompts, seams_.clock);
}

std::optional<std::string> Trainer::writeUnsavedLog()
{
    // Closed on a copy, as Stop would close it: the trainer itself stays as it was.
    MainState closed = state_;
    // Only a session that is running or paused is closed on the copy. One that was stopped or
    // ended already got its closing lines from closeSessionLog.
    if (phase_ == SessionPhase::Started || phase_ == SessionPhase::Resumed || phase_ == SessionPhase::Paused)
        zpt::closeSessionLog(closed, paths_, utcTimestamp(seams_.clock),
                             static_cast<std::uint32_t>(elapsedSeconds_ / 60));
    return zpt::writeUnsavedLog(closed, paths_, seams_.clock.localNow());
}

void Trainer::saveSessionLog()
{
    zpt::saveSessionLog(state_, paths_, seams_.dialogs, seams_.prompts, seams_.clock);
}

void Trainer::closeSessionLog()
{
    // Whole minutes are passed, rounded down: 125 seconds give 2.
    zpt::closeSessionLog(state_, paths_, utcTimestamp(seams_.clock), static_cast<std::uint32_t>(elapsedSeconds_ / 60));
}

void Trainer::loadOperator()
{
    loadOperatorAndCallers(state_, paths_);
}

void Trainer::buildCallersToSend()
{
    zpt::buildCallersToSend(state_, paths_, seams_.dialogs, seams_.prompts, seams_.random);
}

bool Trainer::practiseWeakSpots(const std::string& poolPath)
{
    if (recorder_.sessionRunning()) {
        seams_.prompts.message("ERROR: Stop the session first: the callers of a running session stay as they are.");
        return false;
    }
    try {
        const auto lines = pool::readPoolFile(poolPath);
        // The pool path is set only after the file was read, so a file that fails to read leaves
        // the current pool in place.
        paths_.setCallerPool(poolPath);
        state_.poolSize = static_cast<std::int32_t>(lines.size());
        // This is cleared so the next Start does not rebuild the callers as it would after a
        // contest change.
        state_.contestChanged = false;
        return drawCallers(state_, paths_, state_.poolSize, seams_.prompts, seams_.random);
    } catch (const FileError& error) {
        seams_.prompts.error(error.what());
        return false;
    }
}

void Trainer::reverseCallerMessages()
{
    zpt::reverseCallerMessages(state_);
}

void Trainer::viewCurrentLog()
{
    zpt::viewCurrentLog(state_, seams_.dialogs);
}

void Trainer::viewPreviousLog()
{
    zpt::viewPreviousLog(state_, paths_, seams_.dialogs);
}

void Trainer::selectLastQso()
{
    // With no row to select, the keyboard goes to the entry, but only when the entry controls are
    // enabled.
    if (const auto last = zpt::selectLastQso(seams_.view.loggedQsoCount(), seams_.prompts))
        seams_.view.selectLoggedQso(*last);
    else if (controlsFor(phase_).entryGroup)
        seams_.view.focusEntry();
}

void Trainer::callerSent()
{
    // Only the time of sending goes to the recorder.
    recorder_.callerSent(seams_.clock.utcNow());
}

void Trainer::reviseQso()
{
    const auto focused = seams_.view.focusedLoggedQso();
    if (!focused)
        return;
    LoggedQsoRow row = seams_.view.loggedQso(*focused);
    // A cancelled revision leaves the keyboard with the list.
    if (!zpt::reviseQso(row, state_.contest, seams_.dialogs))
        return;
    // An applied revision updates the shown row, then the recorder, then the log's changed mark.
    seams_.view.replaceLoggedQso(*focused, row);
    recorder_.qsoRevised(*focused, row);
    markLogChanged(state_);
    if (controlsFor(phase_).entryGroup)
        seams_.view.focusEntry();
}

} // namespace zpt
