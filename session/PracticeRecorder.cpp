/*
 * Records practice into the history database through a queue of deferred writes. Each event
 * (session start, judged QSO, revised row, session end) becomes a closure pushed onto pending_.
 * The queue is flushed oldest first as soon as history() yields an open file. A session's row id
 * lives in a shared optional that the start write fills, so later closures read it only when they
 * run, which may be after the next session has begun. recordingFailed and flush work as a pair:
 * the user is told once when writing stops and once when it resumes. checkFile, called at each
 * session start, reopens a file that failed to open or notices one that was replaced.
 */
#include "session/PracticeRecorder.h"

#include <cmath>
#include <utility>

#include "contest/ContestRules.h"
#include "core/Prompts.h"
#include "core/Utility.h"
#include "settings/SettingsFile.h"

namespace zpt {

PoolRanges readPoolRanges(const std::string& importMembersRestartPath)
{
    PoolRanges pool;
    // Each helper takes a member of pool by reference and returns the setter that readSettingsFile
    // calls with that key's value. Text keys copy the value; number keys convert it with
    // decimalToInt.
    auto text = [](std::string& into) { return [&into](const std::string& v) { into = v; }; };
    auto number = [](std::int32_t& into) { return [&into](const std::string& v) { into = decimalToInt(v); }; };
    readSettingsFile(importMembersRestartPath, {{"MEMBERS_SOURCE", text(pool.sourceFile)},
                                                {"SAVE_IMPORT_TO", text(pool.poolFile)},
                                                {"NUM_CALLERS", number(pool.poolSize)},
                                                {"CALLERS_PITCH_LIMIT", number(pool.pitchLimit)},
                                                {"CALLERS_MIN_SPEED", number(pool.minSpeed)},
                                                {"CALLERS_MAX_SPEED", number(pool.maxSpeed)},
                                                {"CALLERS_MIN_VOLUME", number(pool.minVolume)},
                                                {"CALLERS_MAX_VOLUME", number(pool.maxVolume)}});
    return pool;
}

PracticeRecorder::PracticeRecorder(std::string databasePath, Prompts& prompts)
    : path_(std::move(databasePath)), prompts_(prompts)
{
}

PracticeRecorder::~PracticeRecorder() = default;

// Tries to open at most once until openTried_ is cleared, so a failed open is not retried on every
// call; checkFile and historyForReading clear the flag. On success the read-only handle is
// dropped, because the writable history now serves reading too, and any message from openOrReplace
// is shown. On failure recordingFailed gets the open's message, or a default text naming the path
// when there is none.
History* PracticeRecorder::history()
{
    if (!history_ && !openTried_) {
        openTried_ = true;
        auto opened = History::openOrReplace(path_);
        history_ = std::move(opened.history);
        if (history_) {
            readOnly_.reset();
            if (!opened.message.empty())
                prompts_.message(opened.message);
        } else {
            recordingFailed(opened.message.empty() ? "The practice history " + path_ + " could not be opened."
                                                   : opened.message);
        }
    }
    return history_.get();
}

History* PracticeRecorder::historyForReading()
{
    // Clearing the flag lets a statistics view retry a failed open. Only when the writable open
    // still fails does it fall back to a read-only handle, which is opened once and kept.
    if (!history_)
        openTried_ = false;
    if (History* h = history())
        return h;
    if (!readOnly_)
        readOnly_ = History::openReadOnly(path_);
    return readOnly_.get();
}

void PracticeRecorder::recordingFailed(const std::string& reason)
{
    // Only the first failure of an outage is reported; while notRecording_ is set, later failures
    // stay silent until flush clears it.
    if (!notRecording_.empty())
        return;
    std::string text = reason;
    // rfind at position 0 is a starts-with test, so a reason already beginning with "ERROR:" is
    // not prefixed twice.
    if (text.rfind("ERROR:", 0) != 0)
        text = "ERROR: " + text;
    notRecording_ = "Practice is not being recorded: the practice history " + path_ + " cannot be written.";
    prompts_.message(text + "\r\nPractice is not being recorded. What is practised meanwhile is kept and written "
                            "to the history as soon as it can be written again.");
}

void PracticeRecorder::checkFile()
{
    // An open history whose file is no longer at path_ is dropped and reopened, and the warning is
    // shown only when the reopen worked. Otherwise a history that failed to open earlier gets one
    // more try here.
    if (history_ && !history_->stillAtPath()) {
        history_.reset();
        // Writes for sessions whose start went into the lost file have nowhere to go.
        std::erase_if(pending_, [](const Pending& p) { return p.session && p.session->has_value(); });
        openTried_ = false;
        if (history())
            prompts_.notice("Practice History",
                            "The practice history " + path_ +
                                " was deleted or replaced while the program ran. Practice is now recorded in a "
                                "new practice history there.",
                            NoticeIcon::Warning);
        return;
    }
    if (!history_)
        openTried_ = false;
    history();
}

void PracticeRecorder::queue(SessionId session, std::function<void(History&)> write, bool qso)
{
    // Every write goes through the queue, even while the history is open, so it stays in order
    // behind writes kept from an outage. qsosKept_ counts the QSO writes among them for the notice
    // flush gives on resuming.
    pending_.push_back({std::move(session), std::move(write), qso});
    if (qso)
        ++qsosKept_;
    flush();
}

void PracticeRecorder::flush()
{
    History* h = history();
    if (!h)
        return;
    // The count includes the QSO just queued. For example, two QSOs kept during an outage plus the
    // one queued now give 3 in the notice.
    const std::size_t before = qsosKept_;
    while (!pending_.empty()) {
        try {
            // On an sql::Error the failing write stays at the front and is tried first at the next
            // flush. Writes before it are already popped and are not repeated.
            pending_.front().write(*h);
        } catch (const sql::Error& error) {
            recordingFailed(error.what());
            return;
        }
        if (pending_.front().qso)
            --qsosKept_;
        pending_.pop_front();
    }
    // The not-recording state clears only once the whole queue has been written.
    if (!notRecording_.empty()) {
        notRecording_.clear();
        const std::size_t written = before;
        prompts_.notice("Practice History",
                        "Practice is being recorded again in " + path_ + "." +
                            (written > 1   ? " The " + std::to_string(written) + " QSOs kept meanwhile are written to it."
                             : written == 1 ? " The QSO kept meanwhile is written to it."
                                            : ""),
                        NoticeIcon::Information);
    }
}
void PracticeRecorder::sessionStarted(const MainState& state, const PathCatalogue& paths, DateTime utc)
{
    // Resetting session_ and creating a fresh shared id means writes still queued for the previous
    // session keep their own id.
    session_ = SessionRecord{};
    session_.contest = state.contestName;
    session_.started = utc;
    // A configured length of 0 minutes is stored for an open-ended session.
    session_.minutesConfigured = state.openEnded ? 0 : state.sessionMinutes;
    session_.openEnded = state.openEnded;
    session_.prefillBonus = state.prefillBonus;
    session_.pool = readPoolRanges(paths[PathEntry::ImportMembersRestart]);
    sessionId_ = std::make_shared<std::optional<std::int64_t>>();
    ended_ = false;
    nextSequence_ = 0;
    // The counters at the start become the baseline, so the first QSO's requests are those made
    // since the session began.
    requestsBefore_ = state.counters;
    callerSentAt_.reset();
    score_.reset();
    // checkFile runs before the start write is queued, so the start goes to a file that was
    // reopened here if needed.
    checkFile();
    queue(sessionId_, [id = sessionId_, session = session_](History& h) { *id = h.beginSession(session); });
}

void PracticeRecorder::callerSent(DateTime utc)
{
    // Only the latest send before a judgement is measured; qsoJudged clears it afterwards.
    callerSentAt_ = utc;
}

std::string PracticeRecorder::qsoJudged(const MainState& state, const JudgedQso& judged, DateTime utc,
                                        std::int64_t sessionSeconds)
{
    const OperatorProfile& caller = state.profile;
    const SessionCounters& now = state.counters;
    QsoRecord q;
    // Sequences count from 0 within a session, in judging order.
    q.sequence = nextSequence_++;
    q.logged = utc;
    q.sent = {caller.callerCall, caller.callerName, caller.callerNumber};
    q.pitch = decimalToInt(caller.callerPitch);
    q.speed = decimalToInt(caller.callerSpeed);
    q.level = decimalToInt(caller.callerVolume);
    q.typed = {judged.copiedCall, judged.copiedExchange1, judged.copiedExchange2};
    q.callRight = judged.callRight;
    q.exchange1Right = judged.exchange1Right;
    q.exchange2Right = judged.exchange2Right;
    q.points = judged.points;
    q.bonus = judged.bonus;
    q.pileupSize = judged.pileupSize;
    // The requests made since the QSO before belong to this one.
    q.requests = {now.callRequests - requestsBefore_.callRequests, now.nameRequests - requestsBefore_.nameRequests,
                  now.numberRequests - requestsBefore_.numberRequests, now.agnRequests - requestsBefore_.agnRequests};
    requestsBefore_ = now;
    if (callerSentAt_)
        q.firstSoundToLoggedMs = std::llround((utc - *callerSentAt_) * 86400000.0);
    callerSentAt_.reset();

    // The live score counts the QSO whether or not its write succeeds.
    score_.add(sessionSeconds, q.points, q.perfect());
    // Before any session start there is no id to attach the QSO to, so nothing is queued.
    if (sessionId_) {
        queue(
            sessionId_,
            [id = sessionId_, q](History& h) mutable {
                // The id is read when the write runs. The session's start write is ahead of it in
                // the queue, so the id is set by then.
                q.sessionId = id->value();
                h.addQso(q);
            },
            true);
    }
    return liveScoreText(sessionSeconds);
}

std::string PracticeRecorder::liveScoreText(std::int64_t sessionSeconds) const
{
    return score_.text(sessionSeconds) + (notRecording_.empty() ? "" : "   NOT RECORDED");
}

void PracticeRecorder::qsoRevised(std::size_t rowIndex, const LoggedQsoRow& row)
{
    if (!sessionId_)
        return;
    const QsoFields revised{trimmedText(row.rcvdCall), trimmedText(row.rcvdName), trimmedText(row.rcvdNumber)};
    // The row index is passed as the sequence, the same numbering from 0 that qsoJudged gives. The
    // copied fields are trimmed first.
    queue(sessionId_, [id = sessionId_, sequence = static_cast<std::int32_t>(rowIndex), revised](History& h) {
        h.reviseQso(id->value(), sequence, revised);
    });
}

void PracticeRecorder::sessionEnded(const MainState& state, SessionEnding ending, DateTime utc, std::int64_t secondsRun)
{
    // Runs at most once per started session; ended_ blocks a second end.
    if (!sessionId_ || ended_)
        return;
    ended_ = true;
    session_.ended = utc;
    session_.ending = ending;
    session_.secondsRun = secondsRun;
    session_.totals = state.counters;
    // A claimed score is computed only for a contest that contest::definedContest knows; otherwise
    // the record keeps its default.
    if (const auto* defined = contest::definedContest(state.contestName))
        session_.claimedScore =
            contest::claimedScore(*defined, state.counters.contestQsos, state.profile.operatorCall).score;
    // The end write also checkpoints the history after ending the session.
    queue(sessionId_, [id = sessionId_, session = session_](History& h) mutable {
        session.id = id->value();
        h.endSession(session);
        h.checkpoint();
    });
}

} // namespace zpt
