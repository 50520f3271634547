#pragma once

#include <optional>

#include <QDialog>

#include <functional>
#include <string>

#include "core/PathCatalogue.h"
#include "session/PracticeStatistics.h"

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace zpt {

class Dialogs;
class History;
class Prompts;

// Scores > "Statistics": the user's progress across sessions and where copying
// fails, drawn from the practice history. The figures come from the core; the
// window only draws them, and only the page on show: the others are drawn when
// they are turned to.
class TfmStatistics : public QDialog {
    Q_OBJECT
public:
    TfmStatistics(History& history, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                  QWidget* parent = nullptr);

    // Why practice is not being recorded (empty when it is), shown above the figures.
    void setRecordingNote(const std::string& note);
    // What "Practise my weak spots" does with the pool file it wrote: takes it
    // as the callers of the next session. `contest` is the contest the pool is for.
    using WeakSpotsAction = std::function<bool(const std::string& poolPath)>;
    void setWeakSpotsAction(std::string contest, WeakSpotsAction action);

    // The filter the controls show.
    HistoryFilter filter() const;
    // Counts the figures of the filter and draws the page on show again. The
    // history is read once, at the first refresh and after an import.
    void refresh();
    const PracticeStatistics& shown() const { return shown_; }
    // How many times the figures were read from the history.
    int refreshes() const { return refreshes_; }
    // Lists the QSOs behind a bar or a row below the pages.
    void showQsosBehind(const QsoSelection& selection, const QString& what);

    QComboBox* cbContest = nullptr;
    QDateEdit* deFrom = nullptr;
    QDateEdit* deTo = nullptr;
    QPushButton* bnExportCsv = nullptr;
    QPushButton* bnImportLogs = nullptr;
    QPushButton* bnWeakSpots = nullptr;
    QLabel* lblRecording = nullptr;
    QLabel* lblTotals = nullptr;
    QLabel* lblEmpty = nullptr;
    QTabWidget* tabs = nullptr;
    QTableWidget* twCharacters = nullptr;
    QLabel* lblBusts = nullptr;
    QTableWidget* twSessions = nullptr;
    QLabel* lblQsos = nullptr;
    QTableWidget* twQsos = nullptr;

private:
    enum Page { ProgressPage, SpeedLevelPage, FieldsPage, CharactersPage, SessionsPage, PageCount };

    void bnExportCsvClick();
    void bnImportLogsClick();
    void bnWeakSpotsClick();
    void fillContestsAndDates();
    void drawPage(int page);
    void drawProgress();
    void drawAccuracy(QChart* chart, const std::vector<AccuracyBucket>& buckets, const char* setName,
                      const QString& axisTitle, std::optional<QsoSelection::Kind> kind);
    void drawFieldErrors();
    void drawCharacters();
    void drawSessions();

    History& history_;
    const PathCatalogue& paths_;
    Dialogs& dialogs_;
    Prompts& prompts_;
    // The history as read at the first refresh; each filter is counted from it.
    std::optional<PracticeRecords> records_;
    PracticeStatistics shown_;
    std::string weakSpotsContest_;
    WeakSpotsAction weakSpotsAction_;
    bool drawn_[PageCount] = {};
    int refreshes_ = 0;
    QTimer* dateSettle_ = nullptr;
    QChart* chProgress = nullptr;
    QChart* chComfort = nullptr;
    QChart* chSpeed = nullptr;
    QChart* chLevel = nullptr;
    QChart* chPileup = nullptr;
    QChart* chFields = nullptr;
    QChart* chCharacters = nullptr;
};

} // namespace zpt
