#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/DateTime.h"
#include "core/MainState.h"
#include "core/PathCatalogue.h"
#include "engine/Judge.h"
#include "session/History.h"
#include "session/LiveScore.h"

namespace zpt {

class Prompts;

// Keeps the practice history as a session runs: the session when it starts and
// ends, each QSO as it is judged or revised, and the live score. The history
// file is opened at first use and, while it cannot be, tried again at each
// session start; a file deleted or replaced meanwhile is noticed then too.
// A write that fails is kept, in order, and written when the history can be
// written again; the user is told once when recording stops and once when it
// resumes. A session never stops for the history.
class PracticeRecorder {
public:
    PracticeRecorder(std::string databasePath, Prompts& prompts);
    ~PracticeRecorder();
    PracticeRecorder(const PracticeRecorder&) = delete;
    PracticeRecorder& operator=(const PracticeRecorder&) = delete;

    // The open history, opening it now when it is not yet; none when it cannot be.
    History* history();
    // The history to read for the statistics: the one written to, else the file
    // opened read-only; none when it cannot be read either.
    History* historyForReading();
    // Empty while practice is recorded; else why it is not, in plain words.
    const std::string& notRecording() const { return notRecording_; }
    // Writes kept from a time the history could not be written.
    std::size_t pendingWrites() const { return pending_.size(); }

    void sessionStarted(const MainState& state, const PathCatalogue& paths, DateTime utc);
    void callerSent(DateTime utc);
    // Records the QSO and returns the live score to show.
    std::string qsoJudged(const MainState& state, const JudgedQso& qso, DateTime utc, std::int64_t sessionSeconds);
    // The row at this index of the logged-QSO list was revised.
    void qsoRevised(std::size_t rowIndex, const LoggedQsoRow& row);
    void sessionEnded(const MainState& state, SessionEnding ending, DateTime utc, std::int64_t secondsRun);
    bool sessionRunning() const { return sessionId_ && !ended_; }

    const LiveScore& liveScore() const { return score_; }
    // The live score line, with a word when practice is not being recorded.
    std::string liveScoreText(std::int64_t sessionSeconds) const;

private:
    // The row id of a session once its start is written; shared by the writes
    // kept for it, which may be done after the next session has begun.
    using SessionId = std::shared_ptr<std::optional<std::int64_t>>;
    struct Pending {
        SessionId session;
        std::function<void(History&)> write;
        bool qso = false;
    };

    void queue(SessionId session, std::function<void(History&)> write, bool qso = false);
    // Writes what is kept, oldest first, up to the first that fails.
    void flush();
    void recordingFailed(const std::string& reason);
    // At a session start: opens the history again when it could not be, and
    // notices a file deleted or replaced since it was opened.
    void checkFile();

    std::string path_;
    Prompts& prompts_;
    std::unique_ptr<History> history_;
    std::unique_ptr<History> readOnly_;
    bool openTried_ = false;
    std::string notRecording_;
    std::deque<Pending> pending_;
    std::size_t qsosKept_ = 0;

    SessionRecord session_;
    SessionId sessionId_;
    bool ended_ = false;
    std::int32_t nextSequence_ = 0;
    SessionCounters requestsBefore_;
    std::optional<DateTime> callerSentAt_;
    LiveScore score_;
};

// The pool the import stored in ImportMembersRestart.rst (empty when there is none).
PoolRanges readPoolRanges(const std::string& importMembersRestartPath);

} // namespace zpt
