/*
 * Builds the tool row's widgets left to right, with the picker and mark first and the buttons
 * pushed to the right, and turns each user action into a signal. setFiles and showSelection change
 * the picker with its signals blocked, and fileChosen carries the path stored as item data. The
 * constructor calls setFileState once, so a new row starts with the mark visible and nothing to
 * save.
 */
#include "ui/envedit/EnvEditorToolRow.h"

#include "ui/components/StyledButton.h"
#include "ui/envedit/CapsuleLabel.h"
#include "ui/style/TextStyles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Creates a small icon-only button whose name serves as both accessible name and tooltip, since it
// shows no text.
StyledButton* iconButton(Symbol symbol, const QString& name, const QString& objectName,
                         QWidget* parent)
{
    auto* button =
        new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), parent);
    button->setSymbol(symbol);
    button->setObjectName(objectName);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

} // namespace

EnvEditorToolRow::EnvEditorToolRow(QWidget* parent)
    : QWidget(parent)
    , m_picker(new QComboBox(this))
    , m_toCreate(new CapsuleLabel(QStringLiteral("da creare"), this))
    , m_reload(iconButton(Symbol::restart, QStringLiteral("Ricarica"),
                          QStringLiteral("reloadButton"), this))
    , m_reveal(iconButton(Symbol::folder, QStringLiteral("Mostra nella cartella"),
                          QStringLiteral("revealButton"), this))
    , m_openInEditor(iconButton(Symbol::edit, QStringLiteral("Apri nell'editor"),
                                QStringLiteral("openInEditorButton"), this))
    , m_discard(new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), this))
    , m_save(
          new StyledButton(ButtonStyle::solidAction(PaletteRole::accentDeep,
                                                    PaletteRole::onAccentDeep, ControlSize::small),
                           this))
{
    setObjectName(QStringLiteral("envToolRow"));
    auto* title = new QLabel(QStringLiteral("File"), this);
    title->setFont(TextStyles::font(TextStyle::callout));
    title->setBuddy(m_picker);
    m_picker->setObjectName(QStringLiteral("filePicker"));
    m_picker->setAccessibleName(QStringLiteral("File"));
    m_picker->setFont(TextStyles::font(TextStyle::callout));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_toCreate->setObjectName(QStringLiteral("toCreateBadge"));
    // This replaces the tooltip that iconButton set, to say that reloading drops unsaved edits.
    m_reload->setToolTip(QStringLiteral("Rilegge il file dal disco, scartando le modifiche"));
    m_discard->setObjectName(QStringLiteral("discardButton"));
    m_discard->setText(QStringLiteral("Annulla modifiche"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setText(QStringLiteral("Salva"));
    m_save->setToolTip(QStringLiteral("Salva (Ctrl+S)"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(m_picker);
    layout->addWidget(m_toCreate);
    // The stretch pushes every widget added after it to the right edge.
    layout->addStretch(1);
    layout->addWidget(m_reload);
    layout->addWidget(m_reveal);
    layout->addWidget(m_openInEditor);
    layout->addWidget(m_discard);
    layout->addWidget(m_save);

    // activated fires on a user's choice, not on setCurrentIndex. The path sent is the item's data
    // (the file's url), not its shown name.
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { Q_EMIT fileChosen(m_picker->itemData(index).toString()); });
    connect(m_reload, &QAbstractButton::clicked, this, &EnvEditorToolRow::reloadRequested);
    connect(m_reveal, &QAbstractButton::clicked, this, &EnvEditorToolRow::revealRequested);
    connect(m_openInEditor, &QAbstractButton::clicked, this,
            &EnvEditorToolRow::openInEditorRequested);
    connect(m_discard, &QAbstractButton::clicked, this, &EnvEditorToolRow::discardRequested);
    connect(m_save, &QAbstractButton::clicked, this, &EnvEditorToolRow::saveRequested);
    setFileState(false, false);
}

void EnvEditorToolRow::setFiles(const QList<EditableEnvFile>& files, const QString& selectedPath)
{
    // No index-change signals go out while the list is cleared and refilled.
    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    for (const EditableEnvFile& file : files)
        m_picker->addItem(file.name, file.url);
    showSelection(selectedPath);
}

void EnvEditorToolRow::showSelection(const QString& path)
{
    const QSignalBlocker quiet(m_picker);
    // findData returns -1 for a path that is not listed, for example the empty path setFiles
    // passes with no selection, which leaves the picker with no current item.
    m_picker->setCurrentIndex(m_picker->findData(path));
}

void EnvEditorToolRow::setFileState(bool exists, bool hasChanges)
{
    // The mark shows exactly when the file is missing. Reveal and open need a file on disk, while
    // discard and save need edits.
    m_toCreate->setVisible(!exists);
    m_reveal->setEnabled(exists);
    m_openInEditor->setEnabled(exists);
    m_discard->setEnabled(hasChanges);
    m_save->setEnabled(hasChanges);
}
