/*
 * A caption in the stop colour that stays hidden until a write fails. report either shows the
 * failure text or hides the label, so a label shared by several controls reflects whichever write
 * was reported last.
 */
#include "ui/settings/SettingsErrorLabel.h"

SettingsErrorLabel::SettingsErrorLabel(QWidget* parent)
    : CaptionLabel(QString(), parent)
{
    setObjectName(QStringLiteral("settingsWriteError"));
    setRole(PaletteRole::stop);
    hide();
}

bool SettingsErrorLabel::report(const std::expected<void, QString>& written)
{
    if (written) {
        hide();
        return true;
    }
    setText(failureText(written.error()));
    show();
    return false;
}

QString SettingsErrorLabel::failureText(const QString& reason)
{
    return QStringLiteral("Impossibile salvare l'impostazione: ") + reason;
}
