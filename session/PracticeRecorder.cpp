#include "session/PracticeRecorder.h"

#include <cmath>

#include "core/Prompts.h"
#include "core/Utility.h"
#include "settings/SettingsFile.h"

namespace zpt {

PoolRanges readPoolRanges(const std::string& importMembersRestartPath)
{
    PoolRanges pool;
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

History* PracticeRecorder::history()
{
    if (!history_ && !openTried_) {
        openTried_ = true;
        auto opened = History::openOrReplace(path_);
        history_ = std::move(opened.history);
        if (!opened.message.empty())
            prompts_.message(opened.message);
        if (!history_)
            failureReported_ = true;
    }
    return history_.get();
}

template <typename Write>
void PracticeRecorder::write(Write&& write)
{
    History* h = history();
    if (!h)
        return;
    try {
        write(*h);
    } catch (const sql::Error& error) {
        if (!failureReported_)
            prompts_.message(std::string("ERROR: ") + error.what() + "\r\nThe practice goes on without being recorded.");
        failureReported_ = true;
    }
}

void PracticeRecorder::sessionStarted(const MainState& state, const PathCatalogue& paths, DateTime utc)
{
    session_ = SessionRecord{};
    session_.contest = state.contestName;
    session_.started = utc;
    session_.minutesConfigured = state.openEnded ? 0 : state.sessionMinutes;
    session_.openEnded = state.openEnded;
    session_.prefillBonus = state.prefillBonus;
    session_.pool = readPoolRanges(paths[PathEntry::ImportMembersRestart]);
    sessionId_.reset();
    ended_ = false;
    nextSequence_ = 0;
    requestsBefore_ = state.counters;
    callerSentAt_.reset();
    score_.reset();
    write([this](History& h) { sessionId_ = h.beginSession(session_); });
}

void PracticeRecorder::callerSent(DateTime utc)
{
    callerSentAt_ = utc;
}

std::string PracticeRecorder::qsoJudged(const MainState& state, const JudgedQso& judged, DateTime utc,
                                        std::int64_t sessionSeconds)
{
    const OperatorProfile& caller = state.profile;
    const SessionCounters& now = state.counters;
    QsoRecord q;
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

    score_.add(sessionSeconds, q.points, q.perfect());
    if (sessionId_) {
        q.sessionId = *sessionId_;
        write([&q](History& h) { h.addQso(q); });
    }
    return score_.text(sessionSeconds);
}

void PracticeRecorder::qsoRevised(std::size_t rowIndex, const LoggedQsoRow& row)
{
    if (!sessionId_)
        return;
    const QsoFields revised{trimmedText(row.rcvdCall), trimmedText(row.rcvdName), trimmedText(row.rcvdNumber)};
    write([&](History& h) { h.reviseQso(*sessionId_, static_cast<std::int32_t>(rowIndex), revised); });
}

void PracticeRecorder::sessionEnded(const MainState& state, SessionEnding ending, DateTime utc, std::int64_t secondsRun)
{
    if (!sessionId_ || ended_)
        return;
    ended_ = true;
    session_.id = *sessionId_;
    session_.ended = utc;
    session_.ending = ending;
    session_.secondsRun = secondsRun;
    session_.totals = state.counters;
    write([this](History& h) {
        h.endSession(session_);
        h.checkpoint();
    });
}

} // namespace zpt
