#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Dialogs.h"
#include "core/MainView.h"
#include "core/Prompts.h"
#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/Random.h"
#include "core/Sequencer.h"
#include "core/KeyerLink.h"

namespace zpt::test {

// A clock that stands still until a test (or a wait) moves it.
class FakeClock final : public Clock {
public:
    DateTime utc = encodeDateTime({2026, 12, 15, 14, 5, 0, 0});
    double localOffsetHours = 1.0;

    DateTime utcNow() const override { return utc; }
    DateTime localNow() const override { return utc + localOffsetHours / 24.0; }
    void advance(std::chrono::milliseconds ms) { utc += static_cast<double>(ms.count()) / 86'400'000.0; }
};

// Runs sequences on the fake clock and records every wait. By default a wait is
// over at once (the clock jumps), so a key's whole sequence has run when the call
// returns; with `holding` set a wait stays pending until elapse(), so a test can
// act while a sequence runs.
class FakeSequencer final : public Sequencer {
public:
    explicit FakeSequencer(FakeClock* clock = nullptr) : clock_(clock) {}
    std::vector<std::chrono::milliseconds> waits;
    bool holding = false;

    std::optional<std::chrono::milliseconds> pending() const { return pending_; }
    // Ends the pending wait: the clock moves to its end and the sequence goes on.
    void elapse()
    {
        if (!pending_)
            return;
        moveTo(due_);
        pending_.reset();
        timerElapsed();
    }
    // Moves the time on by `span`: the waits that fall due meanwhile end in turn,
    // a wait that does not stays pending with what is left of it.
    void advance(std::chrono::milliseconds span)
    {
        const auto until = now_ + span;
        while (pending_ && due_ <= until)
            elapse();
        moveTo(until);
    }
    // Ends waits until nothing is pending.
    void finish()
    {
        while (pending_)
            elapse();
    }

protected:
    void startTimer(std::chrono::milliseconds duration) override
    {
        if (duration.count() > 0)
            waits.push_back(duration);
        pending_ = duration;
        due_ = now_ + duration;
        if (!holding)
            elapse();
    }
    void stopTimer() override { pending_.reset(); }

private:
    void moveTo(std::chrono::milliseconds at)
    {
        if (clock_)
            clock_->advance(at - now_);
        now_ = at;
    }

    FakeClock* clock_;
    std::optional<std::chrono::milliseconds> pending_;
    std::chrono::milliseconds now_{0};
    std::chrono::milliseconds due_{0};
};

// Answers from a script first, then from a seeded generator.
class ScriptedRandom final : public Random {
public:
    explicit ScriptedRandom(std::uint32_t seed = 1) : fallback_(seed) {}
    int uniform(int lo, int hi) override
    {
        if (!script.empty()) {
            const int v = script.front();
            script.pop_front();
            return v < lo ? lo : (v > hi ? hi : v);
        }
        return fallback_.uniform(lo, hi);
    }
    std::deque<int> script;

private:
    MersenneRandom fallback_;
};

struct SentCommand {
    std::string command;
    DateTime at;
};

class RecordingKeyer final : public KeyerLink {
public:
    explicit RecordingKeyer(const FakeClock* clock = nullptr) : clock_(clock) {}
    void sendToKeyer(const std::string& command) override
    {
        if (takes && !takes(command))
            return;
        sent.push_back({command, clock_ ? clock_->utcNow() : 0});
    }
    bool portConnected() const override { return connected; }
    // Only what the port took reaches the record.
    bool writeToPort(const std::string& command) override
    {
        if (!writeSucceeds)
            return false;
        sendToKeyer(command);
        return true;
    }
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const auto& s : sent)
            out.push_back(s.command);
        return out;
    }
    std::vector<SentCommand> sent;
    // Sees every command first; false when it does not get through (a keyer that went away).
    std::function<bool(const std::string&)> takes;
    bool connected = true;
    bool writeSucceeds = true;

private:
    const FakeClock* clock_;
};

struct AskedPrompt {
    std::string kind; // "message", "notice", "question", "error"
    std::string title;
    std::string text;
};

// Records every box; questions are answered from a script (default: No).
class FakePrompts final : public Prompts {
public:
    void message(const std::string& text) override { asked.push_back({"message", "", text}); }
    void notice(const std::string& title, const std::string& text, NoticeIcon) override
    {
        asked.push_back({"notice", title, text});
    }
    bool question(const std::string& title, const std::string& text, NoticeIcon) override
    {
        asked.push_back({"question", title, text});
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void error(const std::string& text) override { asked.push_back({"error", "", text}); }

    std::deque<bool> answers;
    std::vector<AskedPrompt> asked;
};

// Records which windows were opened and returns scripted results.
class FakeDialogs : public Dialogs {
public:
    bool showConnect() override { opened.push_back("Connect"); return connectResult; }
    bool showSetupUser(const std::string& userRestartPath, Contest contest) override
    {
        opened.push_back("SetupUser");
        setupUserPath = userRestartPath;
        setupUserContest = contest;
        if (onSetupUser)
            onSetupUser();
        return setupUserResult;
    }
    std::optional<std::string> showImportMembers(const ImportSetup& setup) override
    {
        opened.push_back("ImportMembers");
        importSetups.push_back(setup);
        return importResult;
    }
    std::optional<SessionConfig> showConfigSession(const SessionConfigRequest& request) override
    {
        opened.push_back("ConfigSession");
        configRequests.push_back(request);
        return configResult;
    }
    std::optional<std::string> showSelectContest(const std::string& currentName) override
    {
        opened.push_back("SelectContest");
        selectContestShown.push_back(currentName);
        return selectContestResult;
    }
    void showArduinoTests() override { opened.push_back("ArduinoTests"); }
    bool showBandConditions(const std::string& path) override
    {
        opened.push_back("BandConditions");
        bandConditionsPath = path;
        return bandConditionsResult;
    }
    void showAbout() override { opened.push_back("About"); }
    void showViewLog(const std::string& caption, const std::vector<std::string>& lines) override
    {
        opened.push_back("ViewLog:" + caption);
        viewedLines = lines;
    }
    std::optional<std::string> showReviseQso(const std::string& original) override
    {
        opened.push_back("ReviseQso:" + original);
        if (reviseResults.empty())
            return std::nullopt;
        auto result = reviseResults.front();
        reviseResults.pop_front();
        return result;
    }
    std::optional<std::string> chooseSaveFile(const std::string& folder, const std::string& name) override
    {
        opened.push_back("Save:" + folder + "|" + name);
        return saveResult;
    }
    std::optional<std::string> chooseOpenFile(const std::string& folder) override
    {
        opened.push_back("Open:" + folder);
        return openResult;
    }
    bool openDocument(const std::string& pathOrUrl) override
    {
        opened.push_back("Document:" + pathOrUrl);
        return documentResult;
    }
    void showNotes(const std::string& document) override { opened.push_back("Notes:" + document); }

    bool connectResult = false;
    bool setupUserResult = false;
    std::string setupUserPath;
    Contest setupUserContest = Contest::VexilZpt;
    std::function<void()> onSetupUser; // e.g. writes the file the window would write
    std::optional<std::string> importResult;
    std::vector<ImportSetup> importSetups;
    std::optional<SessionConfig> configResult;
    std::vector<SessionConfigRequest> configRequests;
    std::optional<std::string> selectContestResult;
    std::vector<std::string> selectContestShown;
    std::optional<std::string> saveResult;
    std::optional<std::string> openResult;
    bool documentResult = true;
    bool bandConditionsResult = false;
    std::string bandConditionsPath;
    std::vector<std::string> viewedLines;
    std::deque<std::optional<std::string>> reviseResults;   // none: cancelled
    std::vector<std::string> opened;
};

// Keeps what the main window would show.
class FakeMainView final : public MainView {
public:
    std::string entryText() const override { return entry; }
    void setEntryText(const std::string& text) override { entry = text; }
    void focusEntry() override
    {
        ++focusCount;
        listHasKeyboard = false;
    }
    void setControls(const ControlStates& states) override { controls = states; }
    void setRemainingTime(const std::string& text, TimeBoxColour c) override
    {
        remaining = text;
        colour = c;
    }
    void addLoggedQso(const LoggedQsoRow& row) override
    {
        rows.push_back(row);
        focusedRow = rows.size() - 1;
    }
    void clearLoggedQsos() override
    {
        rows.clear();
        focusedRow.reset();
    }
    std::size_t loggedQsoCount() const override { return rows.size(); }
    LoggedQsoRow loggedQso(std::size_t index) const override { return rows.at(index); }
    void replaceLoggedQso(std::size_t index, const LoggedQsoRow& row) override { rows.at(index) = row; }
    void selectLoggedQso(std::size_t index) override
    {
        focusedRow = index;
        listHasKeyboard = true;
    }
    void focusLoggedQsos() override { listHasKeyboard = true; }
    std::optional<std::size_t> focusedLoggedQso() const override { return focusedRow; }
    void setBonusLight(bool visible, bool open) override
    {
        bonusVisible = visible;
        bonusOpen = open;
    }
    void setRemainingColour(TimeBoxColour c) override { colour = c; }
    void setRemainingLabel(const std::string& text) override { remainingLabel = text; }
    void setSessionTimer(bool running) override { sessionTimer = running; }
    void setBonusTimer(bool running) override { bonusTimer = running; }
    void setCaptions(const ContestCaptions& c) override { captions = c; }
    WindowLayout windowLayout() const override { return layout; }
    void applyWindowLayout(const WindowLayout& l) override
    {
        ++layoutsApplied;
        if (l.height)
            layout.height = l.height;
        if (l.width)
            layout.width = l.width;
        for (std::size_t i = 0; i < l.columns.size(); ++i)
            if (l.columns[i])
                layout.columns[i] = l.columns[i];
    }

    std::string entry;
    int focusCount = 0;
    ControlStates controls;
    std::string remaining;
    TimeBoxColour colour = TimeBoxColour::Normal;
    std::vector<LoggedQsoRow> rows;
    std::optional<std::size_t> focusedRow;
    bool listHasKeyboard = false;
    bool bonusVisible = false;
    bool bonusOpen = false;
    std::string remainingLabel;
    bool sessionTimer = false;
    bool bonusTimer = false;
    ContestCaptions captions;
    WindowLayout layout;
    int layoutsApplied = 0;

    void setLiveScore(const std::string& text) override { liveScore = text; }
    void setDupeMark(bool shown) override { dupeMark = shown; }
    bool dupeMark = false;
    std::string liveScore;
};

// The UI thread's queue as the reader thread sees it: other threads post, the
// test runs what was posted on its own thread when it chooses.
class UiQueue {
public:
    void post(std::function<void()> task)
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    std::function<void(std::function<void()>)> poster()
    {
        return [this](std::function<void()> task) { post(std::move(task)); };
    }
    void runPosted()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(mutex_);
                if (tasks_.empty())
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

// Every seam faked, wired together: waits of sequences move the clock, commands carry the time.
struct FakeWorld {
    FakeClock clock;
    FakeSequencer sequencer{&clock};
    ScriptedRandom random;
    RecordingKeyer keyer{&clock};
    FakePrompts prompts;
    FakeDialogs dialogs;
    FakeMainView view;
};

} // namespace zpt::test
