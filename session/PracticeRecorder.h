#pragma once

#include <cstdint>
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
// file is opened at first use. A history that cannot be written is reported
// once and the practice goes on unrecorded: a session never stops for it.
class PracticeRecorder {
public:
    PracticeRecorder(std::string databasePath, Prompts& prompts);
    ~PracticeRecorder();
    PracticeRecorder(const PracticeRecorder&) = delete;
    PracticeRecorder& operator=(const PracticeRecorder&) = delete;

    // The open history, opening it now when it is not yet; none when it cannot be.
    History* history();

    void sessionStarted(const MainState& state, const PathCatalogue& paths, DateTime utc);
    void callerSent(DateTime utc);
    // Records the QSO and returns the live score to show.
    std::string qsoJudged(const MainState& state, const JudgedQso& qso, DateTime utc, std::int64_t sessionSeconds);
    // The row at this index of the logged-QSO list was revised.
    void qsoRevised(std::size_t rowIndex, const LoggedQsoRow& row);
    void sessionEnded(const MainState& state, SessionEnding ending, DateTime utc, std::int64_t secondsRun);
    bool sessionRunning() const { return sessionId_.has_value() && !ended_; }

    const LiveScore& liveScore() const { return score_; }

private:
    template <typename Write>
    void write(Write&& write);

    std::string path_;
    Prompts& prompts_;
    std::unique_ptr<History> history_;
    bool openTried_ = false;
    bool failureReported_ = false;

    SessionRecord session_;
    std::optional<std::int64_t> sessionId_;
    bool ended_ = false;
    std::int32_t nextSequence_ = 0;
    SessionCounters requestsBefore_;
    std::optional<DateTime> callerSentAt_;
    LiveScore score_;
};

// The pool the import stored in ImportMembersRestart.rst (empty when there is none).
PoolRanges readPoolRanges(const std::string& importMembersRestartPath);

} // namespace zpt
