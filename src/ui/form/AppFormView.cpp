/*
 * Runs the dialog that adds an app or edits one, with AppFormFields holding its controls. A folder
 * scan runs on a worker thread, and only the latest one counts, through m_scanGeneration. Its
 * results fill in the name, the command and the address only where the user has not typed. The
 * m_proposed strings remember what was filled in. save builds an AppEntry from the fields and
 * hands it to AppStore, by update when editing or add when new. A refusal is shown under its field
 * and keeps the dialog open. Success records the command as approved, emits saved and closes.
 */
#include "ui/form/AppFormView.h"

#include "agents/MCPSettings.h"
#include "core/AppStore.h"
#include "core/Paths.h"
#include "env/ProjectDetector.h"
#include "ui/components/BrowserPicker.h"
#include "ui/components/StyledButton.h"
#include "ui/form/AppFormFields.h"
#include "ui/form/AppFormHeader.h"
#include "ui/form/DetectedCommandRow.h"
#include "ui/form/DetectedCommandsView.h"
#include "ui/form/FolderChooser.h"
#include "ui/form/NotesEdit.h"
#include "ui/form/ReadinessFields.h"
#include "ui/style/GlassBackdrop.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

namespace {

// The same inner margin on all four sides of the dialog.
constexpr int margin = 20;

// Runs on a worker thread: a folder on a slow or hung file system must not hold the window.
std::optional<ProjectDetection> scanFolder(const QString& folder)
{
    // A path that does not exist, or is a file, gives no detection at all.
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return ProjectDetector::detect(folder);
}

} // namespace

AppFormView::AppFormView(AppStore& store, BrowserCatalog* browsers,
                         std::shared_ptr<FolderChooser> chooser, std::optional<AppEntry> editing,
                         QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_chooser(std::move(chooser))
    , m_editing(std::move(editing))
    , m_fields(new AppFormFields(browsers, this))
    , m_cancel(new StyledButton(ButtonStyle::glassTinted(std::nullopt), this))
    , m_save(new StyledButton(
          ButtonStyle::solidAction(PaletteRole::accentDeep, PaletteRole::onAccentDeep), this))
{
    const QString title =
        isEditing() ? QStringLiteral("Modifica applicativo") : QStringLiteral("Nuovo applicativo");
    setObjectName(QStringLiteral("appForm"));
    setWindowTitle(title);
    // Window-modal: only the window below is blocked, not the whole application.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumWidth, minimumHeight);

    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setText(QStringLiteral("Annulla"));
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setText(isEditing() ? QStringLiteral("Salva") : QStringLiteral("Aggiungi"));
    m_save->setFocusPolicy(Qt::StrongFocus);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Beside the buttons rather than in a row of its own: the common form is no taller for it.
    buttons->addWidget(m_fields->startOptions());
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(16);
    layout->addWidget(
        new AppFormHeader(isEditing() ? Symbol::sliders : Symbol::plusCircle, title, this));
    layout->addWidget(m_fields);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_cancel, &StyledButton::clicked, this, &AppFormView::reject);
    connect(m_save, &StyledButton::clicked, this, &AppFormView::save);
    connect(m_fields->chooseFolder(), &StyledButton::clicked, this, &AppFormView::chooseFolder);
    connect(m_fields->detect(), &StyledButton::clicked, this, &AppFormView::detect);
    connect(m_fields->folder(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_fields->detect()->setEnabled(!text.trimmed().isEmpty());
    });
    connect(m_fields->folder(), &QLineEdit::returnPressed, this, &AppFormView::detectAutomatically);
    // The filter catches Return and focus leaving the folder field; see eventFilter.
    m_fields->folder()->installEventFilter(this);
    // As the command is typed, the detected list marks the matching entry.
    connect(m_fields->command(), &QLineEdit::textChanged, m_fields->detectedCommands(),
            &DetectedCommandsView::setSelection);
    connect(m_fields->detectedCommands(), &DetectedCommandsView::commandChosen, this,
            [this](const QString& command) {
                m_fields->command()->setText(command);
                // The user chose it: a later detection leaves it alone.
                m_proposedCommand.clear();
            });

    fillFrom(m_editing);
    // When adding, no text is set, so textChanged never fires; this gives the detect button its
    // first state.
    m_fields->detect()->setEnabled(!m_fields->folder()->text().trimmed().isEmpty());
    m_fields->name()->setFocus();
}

AppFormView::~AppFormView() = default;

void AppFormView::fillFrom(const std::optional<AppEntry>& editing)
{
    if (!editing)
        return;
    m_fields->name()->setText(editing->name);
    m_fields->folder()->setText(editing->folder);
    m_fields->command()->setText(editing->command);
    m_fields->url()->setText(editing->url.value_or(QString()));
    m_fields->envFiles()->setText(editing->envFiles.join(QStringLiteral(", ")));
    m_fields->notes()->setPlainText(editing->notes);
    m_fields->browser()->setSelection(editing->browserBundleID.value_or(QString()));
    m_fields->readiness()->setReadiness(editing->readiness);
    m_fields->setStartOptionsShown(!editing->readiness.isDefault());
}

QString AppFormView::expandedFolder() const
{
    return Paths::expandTilde(m_fields->folder()->text().trimmed());
}

void AppFormView::chooseFolder()
{
    const QString current = expandedFolder();
    const QPointer<AppFormView> self(this);
    // The chooser may answer after the dialog has closed and deleted itself, hence the guarded
    // pointer.
    m_chooser->choose(this, current, [self](const QString& folder) {
        if (!self)
            return;
        self->m_fields->folder()->setText(folder);
        self->detectAutomatically();
    });
}

void AppFormView::detect()
{
    const QString folder = expandedFolder();
    if (folder.isEmpty()) {
        // A scan under way would show a folder the field no longer names.
        ++m_scanGeneration;
        // The folder last detected is kept, so detectAutomatically still skips it later.
        m_pendingFolder.reset();
        m_detection.reset();
        m_fields->detectedCommands()->hide();
        return;
    }
    static_cast<void>(scan(folder));
}

void AppFormView::detectAutomatically()
{
    // When editing, only the detect button scans.
    if (isEditing())
        return;
    const QString folder = expandedFolder();
    // A folder that was already detected, or is being scanned now, is not scanned again.
    if (folder == m_detectedFolder || folder == m_pendingFolder)
        return;
    detect();
}

QCoro::Task<> AppFormView::scan(QString folder)
{
    // Each scan takes a new generation, and so does a cleared folder; a result counts only if its
    // generation is still the latest.
    const quint64 generation = ++m_scanGeneration;
    m_pendingFolder = folder;
    const QPointer<AppFormView> self(this);
    // Awaited as a named value: g++ 12 may destroy an awaited temporary twice.
    QFuture<std::optional<ProjectDetection>> scanning = QtConcurrent::run(&scanFolder, folder);
    const std::optional<ProjectDetection> found = co_await scanning;
    // self is checked first: once the dialog is gone its members must not be read. Example: a scan
    // of A takes generation 3 and one of B takes 4, so A's late result sees 3 ≠ 4 and is dropped.
    // detectionFinished is emitted only by the scan that still counts.
    if (!self || generation != m_scanGeneration)
        co_return;
    m_pendingFolder.reset();
    if (!found) {
        m_detection.reset();
        m_fields->detectedCommands()->hide();
    } else {
        m_detectedFolder = folder;
        showDetection(*found);
    }
    Q_EMIT detectionFinished();
}

void AppFormView::showDetection(const ProjectDetection& detection)
{
    m_detection = detection;
    DetectedCommandsView* view = m_fields->detectedCommands();
    view->setSelection(m_fields->command()->text());
    view->setDetection(detection);
    view->show();
    // The rows come between the command and the address for the keyboard too, as on screen.
    QWidget* previous = m_fields->command();
    for (QWidget* row : view->rows()) {
        setTabOrder(previous, row);
        previous = row;
    }
    propose(m_fields->name(), m_proposedName, detection.name);
    if (!detection.commands.isEmpty())
        propose(m_fields->command(), m_proposedCommand, detection.commands.first().command);
    if (detection.url)
        propose(m_fields->url(), m_proposedURL, *detection.url);
}

// Fills the field when it is blank or whitespace, or still holds exactly the last proposed value.
// Example: "npm run dev" proposed and left as it is gets replaced by a later "pnpm dev". Once
// edited to "npm start" it stays, and after a pick from the list proposed is empty, so a non-blank
// field stays too.
void AppFormView::propose(QLineEdit* field, QString& proposed, const QString& value)
{
    const QString current = field->text();
    const bool untouched = !proposed.isEmpty() && current == proposed;
    if (!current.trimmed().isEmpty() && !untouched)
        return;
    field->setText(value);
    proposed = value;
}

// Splitting drops only empty pieces: "a.env, ,b.env" gives "a.env", " " and "b.env".
AppEntry AppFormView::candidate() const
{
    // What the form does not show stays as it was.
    AppEntry entry = m_editing.value_or(AppEntry{});
    entry.name = m_fields->name()->text();
    entry.folder = m_fields->folder()->text();
    entry.command = m_fields->command()->text();
    entry.url = m_fields->url()->text();
    // The pieces go as typed; the registry trims them and drops the blank ones.
    entry.envFiles = m_fields->envFiles()->text().split(QLatin1Char(','), Qt::SkipEmptyParts);
    entry.notes = m_fields->notes()->toPlainText();
    entry.browserBundleID = m_fields->browser()->selection();
    entry.readiness = m_fields->readiness()->readiness();
    return entry;
}

void AppFormView::save()
{
    const AppEntry entry = candidate();
    // The result carries the stored entry, which is the one reported and approved, not the
    // candidate.
    const auto stored = isEditing() ? m_store.update(entry) : m_store.add(entry);
    if (!stored) {
        // The dialog stays open with the focus on the field at fault.
        m_fields->showError(stored.error());
        return;
    }
    m_fields->clearError();
    // Saving the command is approving it, as starting it would be; a preferences file that
    // cannot be written only means that agents will still ask before starting it.
    if (const auto trusted = MCPSettings().trustCommand(*stored); !trusted)
        qWarning().noquote() << "The command of" << stored->name
                             << "was not recorded as approved:" << trusted.error();
    // saved is emitted before accept closes the dialog.
    Q_EMIT saved(*stored);
    accept();
}

void AppFormView::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries the keypad modifier, which is masked off. Any other modifier,
    // and any other key, takes the dialog's usual handling, so Escape still cancels.
    if (!isReturn || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    QWidget* focused = focusWidget();
    // Return on a focused button, such as "Annulla" or "Scegli…", presses that button instead of
    // saving.
    if (auto* button = qobject_cast<QAbstractButton*>(focused); button && button != m_save) {
        button->click();
        return;
    }
    save();
}

bool AppFormView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fields->folder() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return in the folder field is done with the folder: it scans instead of saving.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            detectAutomatically();
            // Consumed, so the key never reaches the dialog's save.
            return true;
        }
    }
    if (watched == m_fields->folder() && event->type() == QEvent::FocusOut) {
        // A menu or another window taking the focus for a while is not leaving the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // isVisible keeps a dialog that is closing from starting a scan.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && isVisible())
            detectAutomatically();
    }
    return QDialog::eventFilter(watched, event);
}

void AppFormView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole dialog gets the glass backdrop; the exposed area in the event is not used.
    GlassBackdrop::paint(painter, rect(), palette());
}
