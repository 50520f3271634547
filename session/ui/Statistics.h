#pragma once

#include <QDialog>

#include "core/PathCatalogue.h"
#include "session/PracticeStatistics.h"

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace zpt {

class Dialogs;
class History;
class Prompts;

// Scores > "Statistics": the user's progress across sessions and where copying
// fails, drawn from the practice history. The figures come from the core; the
// window only draws them.
class TfmStatistics : public QDialog {
    Q_OBJECT
public:
    TfmStatistics(History& history, const PathCatalogue& paths, Dialogs& dialogs, Prompts& prompts,
                  QWidget* parent = nullptr);

    // The filter the controls show.
    HistoryFilter filter() const;
    // Reads the history for the filter and draws every chart again.
    void refresh();
    const PracticeStatistics& shown() const { return shown_; }

    QComboBox* cbContest = nullptr;
    QDateEdit* deFrom = nullptr;
    QDateEdit* deTo = nullptr;
    QPushButton* bnExportCsv = nullptr;
    QPushButton* bnImportLogs = nullptr;
    QLabel* lblTotals = nullptr;

private:
    void bnExportCsvClick();
    void bnImportLogsClick();
    void fillContestsAndDates();
    void drawProgress();
    void drawAccuracy(QChart* chart, const std::vector<AccuracyBucket>& buckets, const char* seriesName,
                      const QString& axisTitle);
    void drawFieldErrors();
    void drawMiscopies();

    History& history_;
    const PathCatalogue& paths_;
    Dialogs& dialogs_;
    Prompts& prompts_;
    PracticeStatistics shown_;
    QChart* chProgress = nullptr;
    QChart* chSpeed = nullptr;
    QChart* chLevel = nullptr;
    QChart* chPileup = nullptr;
    QChart* chFields = nullptr;
    QChart* chCharacters = nullptr;
};

} // namespace zpt
