/*
 * Builds the app form's controls and lays them out in a QFormLayout whose rows stack each field
 * above its small print and its error label. The readiness row is hidden or shown through the
 * checkable start-options button. showStartOptionRows is the only code that changes that row's
 * visibility, and toggled is what drives it. Errors go through placeOf, which maps a refusal's
 * kind to one error label and the field to focus. showError shows that label and hides the other
 * five, and clearError hides all six. The owning form reads the fields and wires the buttons
 * through the accessors.
 */
#include "ui/form/AppFormFields.h"

#include "ui/components/BrowserPicker.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/form/DetectedCommandsView.h"
#include "ui/form/NotesEdit.h"
#include "ui/form/ReadinessFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes the form's plain text fields with their object and accessible names; the clear button
// stays off.
QLineEdit* lineEdit(const QString& objectName, const QString& accessibleName,
                    const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(false);
    return field;
}

// A field with the lines of small print under it.
QWidget* stacked(QWidget* field, std::initializer_list<QWidget*> below, QWidget* parent)
{
    // Zero margins and 4 px spacing keep the small print close to its field and in line with the
    // label column.
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(field);
    for (QWidget* line : below)
        layout->addWidget(line);
    return column;
}

StyledButton* glassButton(const QString& objectName, const QString& text, Symbol symbol,
                          QWidget* parent)
{
    auto* button = new StyledButton(ButtonStyle::glassTinted(std::nullopt), parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setSymbol(symbol);
    // Strong focus lets Tab reach these buttons as well as a click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

AppFormFields::AppFormFields(BrowserCatalog* browsers, QWidget* parent)
    : QWidget(parent)
    , m_name(lineEdit(QStringLiteral("nameField"), QStringLiteral("Nome"), {}, this))
    , m_folder(lineEdit(QStringLiteral("folderField"), QStringLiteral("Cartella"),
                        QStringLiteral("/percorso/del/progetto"), this))
    , m_chooseFolder(glassButton(QStringLiteral("chooseFolderButton"), QStringLiteral("Scegli…"),
                                 Symbol::folder, this))
    , m_detect(glassButton(QStringLiteral("detectButton"), QStringLiteral("Rileva"),
                           Symbol::sparkles, this))
    , m_command(lineEdit(QStringLiteral("commandField"), QStringLiteral("Comando"),
                         QStringLiteral("npm run dev"), this))
    , m_detectedCommands(new DetectedCommandsView(this))
    , m_url(lineEdit(QStringLiteral("urlField"), QStringLiteral("Indirizzo"),
                     QStringLiteral("http://localhost:${PORT}"), this))
    , m_readiness(new ReadinessFields(this))
    , m_startOptions(new QToolButton(this))
    , m_browser(new BrowserPicker(browsers, QStringLiteral("Browser"),
                                  QStringLiteral("Usa predefinito"), this))
    , m_envFiles(lineEdit(QStringLiteral("envFilesField"), QStringLiteral("File di ambiente"),
                          QStringLiteral("Automatico"), this))
    , m_notes(new NotesEdit(this))
    , m_nameError(errorLabel(QStringLiteral("nameError")))
    , m_folderError(errorLabel(QStringLiteral("folderError")))
    , m_commandError(errorLabel(QStringLiteral("commandError")))
    , m_readinessError(errorLabel(QStringLiteral("readinessError")))
    , m_envFilesError(errorLabel(QStringLiteral("envFilesError")))
    , m_formError(errorLabel(QStringLiteral("formError")))
{
    m_detect->setToolTip(QStringLiteral("Cerca nella cartella i comandi per avviare il progetto"));
    m_chooseFolder->setToolTip(QStringLiteral("Scegli la cartella del progetto"));
    m_browser->setObjectName(QStringLiteral("browserPicker"));
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setAccessibleName(QStringLiteral("Note"));
    // Hidden until a detection fills it.
    m_detectedCommands->hide();
    m_startOptions->setObjectName(QStringLiteral("startOptionsButton"));
    m_startOptions->setText(QStringLiteral("Opzioni di avvio"));
    m_startOptions->setAccessibleName(QStringLiteral("Opzioni di avvio"));
    m_startOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_startOptions->setAutoRaise(true);
    // Being checkable is what makes it emit toggled, the only path that folds or unfolds the
    // start-option rows.
    m_startOptions->setCheckable(true);
    m_startOptions->setFocusPolicy(Qt::StrongFocus);

    auto* folderRow = new QWidget(this);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(6);
    folderLayout->addWidget(m_folder, 1);
    folderLayout->addWidget(m_chooseFolder);
    folderLayout->addWidget(m_detect);

    auto* urlHelp = new CaptionLabel(
        QStringLiteral("Puoi usare ${VARIABILE} o ${VARIABILE:-predefinito}: i valori si leggono "
                       "dai file .env."),
        this);
    auto* envFilesHelp =
        new CaptionLabel(QStringLiteral("Percorsi relativi alla cartella, separati da virgola. "
                                        "Lascia vuoto per il rilevamento automatico."),
                         this);

    auto* browserRow = new QWidget(this);
    auto* browserLayout = new QHBoxLayout(browserRow);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(m_browser);
    browserLayout->addStretch();

    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    // Each label takes the keyboard to its field and names it for assistive technology.
    const auto addRow = [form](const QString& text, QWidget* field, QWidget* focused) {
        // The label is made without a parent; addRow gives it to the form's widget. Its buddy is
        // the focusable control, which for a stacked row differs from the wrapper widget placed in
        // the form.
        auto* label = new QLabel(text);
        label->setBuddy(focused);
        form->addRow(label, field);
    };
    addRow(QStringLiteral("Nome"), stacked(m_name, {m_nameError}, this), m_name);
    addRow(QStringLiteral("Cartella"), stacked(folderRow, {m_folderError}, this), m_folder);
    addRow(QStringLiteral("Comando"),
           stacked(m_command, {m_commandError, m_detectedCommands}, this), m_command);
    addRow(QStringLiteral("Indirizzo"), stacked(m_url, {urlHelp}, this), m_url);
    addRow(QStringLiteral("Browser"), browserRow, m_browser);
    addRow(QStringLiteral("File di ambiente"),
           stacked(m_envFiles, {envFilesHelp, m_envFilesError}, this), m_envFiles);
    addRow(QStringLiteral("Note"), stacked(m_notes, {m_formError}, this), m_notes);
    // How the app starts beyond its command: folded away, since the defaults suit most apps. The
    // form puts the button that unfolds it beside its own buttons.
    addRow(QStringLiteral("Pronta quando"), stacked(m_readiness, {m_readinessError}, this),
           m_readiness->kind());
    // Readiness is the last row added: eight rows counted from zero put it at index 7.
    m_startOptionRows = {form->rowCount() - 1};
    connect(m_startOptions, &QToolButton::toggled, this, &AppFormFields::showStartOptionRows);
    // Called directly because the button starts unchecked, and setChecked(false) would emit no
    // toggled to hide the row.
    showStartOptionRows(false);

    setTabOrder(m_name, m_folder);
    setTabOrder(m_folder, m_chooseFolder);
    setTabOrder(m_chooseFolder, m_detect);
    setTabOrder(m_detect, m_command);
    setTabOrder(m_command, m_url);
    setTabOrder(m_url, m_browser);
    setTabOrder(m_browser, m_envFiles);
    setTabOrder(m_envFiles, m_notes);
    // The start-options button sits in the form's own button row, yet in the Tab order it comes
    // after the notes and just before the readiness controls it unfolds.
    setTabOrder(m_notes, m_startOptions);
    setTabOrder(m_startOptions, m_readiness->kind());
    setTabOrder(m_readiness->kind(), m_readiness->timeout());
    setTabOrder(m_readiness->timeout(), m_readiness->target());
}

void AppFormFields::setStartOptionsShown(bool shown)
{
    // toggled, and with it the rows' visibility, changes only when the state actually changes;
    // showing what is already shown does nothing.
    m_startOptions->setChecked(shown);
}

void AppFormFields::showStartOptionRows(bool shown)
{
    m_startOptions->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    // The constructor installed a QFormLayout on this widget, so the cast holds. The arrow points
    // down while the rows are unfolded.
    auto* form = static_cast<QFormLayout*>(layout());
    for (int row : std::as_const(m_startOptionRows))
        form->setRowVisible(row, shown);
}

// The label starts empty and hidden and is selectable, so the user can copy the message.
CaptionLabel* AppFormFields::errorLabel(const QString& objectName)
{
    auto* label = new CaptionLabel(QString(), this);
    label->setObjectName(objectName);
    label->setRole(PaletteRole::stop);
    label->setTextStyle(TextStyle::callout);
    label->setSelectable(true);
    label->hide();
    return label;
}

// Folder problems of three kinds share one label. Kinds not about a single field, and any kind not
// listed, go to the form label with no field to focus.
AppFormFields::ErrorPlace AppFormFields::placeOf(AppStoreError::Kind kind) const
{
    using enum AppStoreError::Kind;
    switch (kind) {
    case missingName:
        return {m_nameError, m_name};
    case missingFolder:
    case folderNotAbsolute:
    case folderNotFound:
        return {m_folderError, m_folder};
    case missingCommand:
        return {m_commandError, m_command};
    case invalidEnvFile:
        return {m_envFilesError, m_envFiles};
    case invalidReadiness:
        return {m_readinessError, m_readiness->target()};
    case appNotFound:
    case readFailed:
    case writeFailed:
        break;
    }
    return {m_formError, nullptr};
}

void AppFormFields::showError(const AppStoreError& error)
{
    const ErrorPlace place = placeOf(error.kind());
    for (CaptionLabel* label : {m_nameError, m_folderError, m_commandError, m_readinessError,
                                m_envFilesError, m_formError}) {
        if (label != place.label)
            label->hide();
    }
    place.label->setText(error.description());
    place.label->show();
    // The readiness row may be folded away, which would hide its error, so the options are
    // unfolded first.
    if (place.label == m_readinessError)
        setStartOptionsShown(true);
    // The user goes on where the fault is.
    if (place.field)
        place.field->setFocus(Qt::OtherFocusReason);
}

void AppFormFields::clearError()
{
    // Texts are left in place; only visibility is reset.
    for (CaptionLabel* label : {m_nameError, m_folderError, m_commandError, m_readinessError,
                                m_envFilesError, m_formError})
        label->hide();
}
