/*
 * A Qt dialog over MemberImport. It lays out the source and destination fields, the six lists, the
 * Import button, the results and the closing buttons, and each button is forwarded to the model.
 * takeChoices copies the widgets into the model before every action, and showChoices copies the
 * model back once setup and activate have run. showFor prepares the window, runs it modally and
 * returns the outcome, which exists only when "Use as Callers" closed it.
 */
#include "pool/ui/ImportMembers.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/Widgets.h"

namespace zpt {

TfmImportMembers::TfmImportMembers(Prompts& prompts, Random& random, QWidget* parent)
    : QDialog(parent), import_(prompts, random)
{
    setObjectName("fmImportMembers");
    setWindowTitle("Importing Member Information");
    setModal(true);
    auto* column = new QVBoxLayout(this);

    moInstruct = new QPlainTextEdit(this);
    moInstruct->setObjectName("moInstruct");
    moInstruct->setReadOnly(true);
    moInstruct->setMaximumHeight(80);
    // Read only: the keyboard starts in "Source", not in the instructions.
    moInstruct->setFocusPolicy(Qt::NoFocus);
    column->addWidget(moInstruct);

    auto* files = new QGridLayout;
    ebSource = makeSingleLine(new QLineEdit(this));
    ebSource->setObjectName("ebSource");
    bnBrowse = makeButton(this, "Browse", "bnBrowse");
    ebDest = makeSingleLine(new QLineEdit(this));
    ebDest->setObjectName("ebDest");
    for (QLineEdit* path : {ebSource, ebDest})
        widenFor(path, QStringLiteral("/home/operator/ZPT-Simulator/CallersSourceData.txt"));
    bnBrowseSave = makeButton(this, "Browse", "bnBrowseSave");
    files->addWidget(new QLabel("Source ", this), 0, 0);
    files->addWidget(ebSource, 0, 1);
    files->addWidget(bnBrowse, 0, 2);
    files->addWidget(new QLabel("Save To", this), 1, 0);
    files->addWidget(ebDest, 1, 1);
    files->addWidget(bnBrowseSave, 1, 2);
    column->addLayout(files);
    lblSamples = new QLabel(this);
    lblSamples->setObjectName("lblSamples");
    lblSamples->setWordWrap(true);
    column->addWidget(lblSamples);

    // The items come from the same functions MemberImport uses when it reads stored values, so a
    // stored value and a list item match exactly.
    cbNumCallers = makeList(this, "cbNumCallers", poolSizeItems(), "Number of callers that will be in the pool");
    cbPitchLimit = makeList(this, "cbPitchLimit", pitchLimitItems(),
                            "Pitch will be offset from sidetone by as much as +/- this limit");
    cbMinSpeed = makeList(this, "cbMinSpeed", minSpeedItems(), "Minimum speed of the callers");
    cbMaxSpeed = makeList(this, "cbMaxSpeed", maxSpeedItems(), "Maximum speed of the callers");
    cbMinVolume = makeList(this, "cbMinVolume", minVolumeItems());
    cbMaxVolume = makeList(this, "cbMaxVolume", maxVolumeItems());

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel("Pool Size", this), 0, 0);
    lists->addWidget(cbNumCallers, 1, 0);
    lists->addWidget(new QLabel("Bandwidth", this), 0, 1);
    lists->addWidget(cbPitchLimit, 1, 1);
    // Each caption stands over its own list, so minimum and maximum cannot be mistaken.
    lists->addWidget(new QLabel("Code Speed", this), 2, 0, 1, 2, Qt::AlignHCenter);
    lists->addWidget(new QLabel("Volume (%)", this), 2, 2, 1, 2, Qt::AlignHCenter);
    const char* ends[] = {"Min", "Max", "Min", "Max"};
    for (int at = 0; at < 4; ++at)
        lists->addWidget(new QLabel(ends[at], this), 3, at);
    lists->addWidget(cbMinSpeed, 4, 0);
    lists->addWidget(cbMaxSpeed, 4, 1);
    lists->addWidget(cbMinVolume, 4, 2);
    lists->addWidget(cbMaxVolume, 4, 3);
    column->addLayout(lists);

    bnProcess = makeButton(this, "Import", "bnProcess");
    column->addWidget(bnProcess);

    moResults = new QPlainTextEdit(this);
    moResults->setObjectName("moResults");
    moResults->setReadOnly(true);
    moResults->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(moResults, 1);
    column->addWidget(new QLabel("The above lines are sent to the Arduino for each caller.", this));

    bnApply = makeButton(this, "Use as Callers", "bnApply");
    bnApply->setToolTip("Resulting file will be used as the source of callers");
    bnCancel = makeButton(this, "Cancel", "bnCancel");
    column->addLayout(buttonRow({bnApply, bnCancel}));

    connect(bnBrowse, &QPushButton::clicked, this, &TfmImportMembers::bnBrowseClick);
    connect(bnBrowseSave, &QPushButton::clicked, this, &TfmImportMembers::bnBrowseSaveClick);
    connect(bnProcess, &QPushButton::clicked, this, &TfmImportMembers::bnProcessClick);
    connect(bnApply, &QPushButton::clicked, this, &TfmImportMembers::bnApplyClick);
    connect(bnCancel, &QPushButton::clicked, this, &TfmImportMembers::bnCancelClick);

    // Fills the widgets from the defaults set in MemberImport's constructor. "Use as Callers"
    // stays off until an import has saved results.
    showChoices();
    bnApply->setEnabled(false);
    makeDefaultButton(bnProcess);
    resize(560, 560);
}

void TfmImportMembers::prepare(const ImportSetup& setup)
{
    // The widgets' current values are taken first. What the window last showed is then the base
    // that the setup and the stored choices are applied over.
    takeChoices();
    import_.setup(setup);
    import_.activate();
    moInstruct->setPlainText(fromLocal(setup.instructions));
    lblSamples->setText(fromLocal(sampleListNote(setup)));
    // Called after activate, so the window shows the reloaded choices and the proposed "Save To".
    showChoices();
    showApplyState();
    ebSource->setFocus();
}

std::optional<ImportOutcome> TfmImportMembers::showFor(const ImportSetup& setup)
{
    prepare(setup);
    exec();
    // The outcome is empty unless useAsCallers returned true during exec. Cancel and closing the
    // window give nothing.
    return import_.outcome();
}

void TfmImportMembers::bnBrowseClick()
{
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), fromLocal(import_.currentSetup().sourceFolder));
    if (!chosen.isEmpty())
        ebSource->setText(chosen);
}

void TfmImportMembers::bnBrowseSaveClick()
{
    // Opens at the typed destination, or else at the pool file's name in the destination folder.
    const QString chosen = QFileDialog::getSaveFileName(this, QString(), fromLocal(proposedPoolFile()));
    if (!chosen.isEmpty())
        ebDest->setText(chosen);
}

void TfmImportMembers::bnProcessClick()
{
    // The choices are taken first, so edits typed since the last action are the ones used.
    // Exceptions from process are not caught here.
    takeChoices();
    import_.process();
    showResults();
}

void TfmImportMembers::bnApplyClick()
{
    takeChoices();
    // The dialog closes only when the model agrees. Otherwise it stays open with its choices as
    // they are.
    if (import_.useAsCallers())
        accept();
}

void TfmImportMembers::bnCancelClick() { reject(); }

void TfmImportMembers::showChoices()
{
    const ImportChoices& c = import_.choices();
    ebSource->setText(fromLocal(c.source));
    ebDest->setText(fromLocal(c.destination));
    selectValue(cbNumCallers, c.numCallers);
    selectValue(cbPitchLimit, c.pitchLimit);
    selectValue(cbMinSpeed, c.minSpeed);
    selectValue(cbMaxSpeed, c.maxSpeed);
    selectValue(cbMinVolume, c.minVolume);
    selectValue(cbMaxVolume, c.maxVolume);
}

void TfmImportMembers::takeChoices()
{
    ImportChoices& c = import_.choices();
    c.source = toLocal(ebSource->text());
    c.destination = toLocal(ebDest->text());
    c.numCallers = selectedValue(cbNumCallers);
    c.pitchLimit = selectedValue(cbPitchLimit);
    c.minSpeed = selectedValue(cbMinSpeed);
    c.maxSpeed = selectedValue(cbMaxSpeed);
    c.minVolume = selectedValue(cbMinVolume);
    c.maxVolume = selectedValue(cbMaxVolume);
}

void TfmImportMembers::showResults()
{
    QStringList lines;
    for (const auto& line : import_.results())
        lines << fromLocal(line);
    // Called after every Import, including one that failed, so the earlier results stay on screen
    // when nothing new was built.
    moResults->setPlainText(lines.join('\n'));
    showApplyState();
}

void TfmImportMembers::showApplyState()
{
    bnApply->setEnabled(import_.applyEnabled());
    // Enter runs the import until it has given callers; then it takes them into use.
    makeDefaultButton(import_.applyEnabled() ? bnApply : bnProcess);
}

std::string TfmImportMembers::proposedPoolFile() const
{
    const std::string typed = toLocal(ebDest->text());
    // A typed name, meaning anything but spaces, is proposed as it stands. Otherwise the pool
    // file's own name is placed in the destination folder: "/data/pool.txt" with folder "/home/op"
    // gives "/home/op/pool.txt".
    if (typed.find_first_not_of(' ') != std::string::npos)
        return typed;
    const std::string& pool = import_.currentSetup().poolPath;
    const auto slash = pool.find_last_of('/');
    return import_.currentSetup().destinationFolder + "/" +
           (slash == std::string::npos ? pool : pool.substr(slash + 1));
}

} // namespace zpt
