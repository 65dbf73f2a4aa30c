#pragma once

#include "env/ProjectDetection.h"

#include <QList>
#include <QWidget>

class CaptionLabel;
class DetectedCommandRow;
class QVBoxLayout;

// The commands the detector found in the form's folder, in its order, under "Comandi trovati".
// The row whose command equals the form's command is marked; clicking a row chooses its command.
class DetectedCommandsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr auto title = "Comandi trovati";
    static constexpr auto noneText = "Nessun comando riconosciuto, inseriscilo a mano.";

    explicit DetectedCommandsView(QWidget* parent = nullptr);

    void setDetection(const ProjectDetection& detection);
    // The form's command text, as it is now.
    void setSelection(const QString& command);

    [[nodiscard]] const QList<DetectedCommandRow*>& rows() const { return m_rows; }

Q_SIGNALS:
    void commandChosen(const QString& command);

private:
    QVBoxLayout* m_rowsLayout;
    CaptionLabel* m_none;
    QList<DetectedCommandRow*> m_rows;
    QString m_selection;
};
