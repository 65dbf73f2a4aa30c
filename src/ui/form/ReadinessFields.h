#pragma once

#include "core/AppReadiness.h"

#include <QWidget>

class CaptionLabel;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The form's "Pronta quando" row: how the app shows it is ready, with the address or the text of
// the kinds that need one and the bound, all on their defaults until the user changes them.
class ReadinessFields : public QWidget
{
    Q_OBJECT

public:
    explicit ReadinessFields(QWidget* parent = nullptr);

    void setReadiness(const AppReadiness& readiness);
    // As the fields say; the registry checks it when the entry is saved.
    [[nodiscard]] AppReadiness readiness() const;

    [[nodiscard]] QComboBox* kind() const { return m_kind; }
    [[nodiscard]] QLineEdit* target() const { return m_target; }
    [[nodiscard]] QSpinBox* timeout() const { return m_timeout; }

private:
    // Shows the field and the explanation the kind needs.
    void kindChosen();

    QComboBox* m_kind;
    QSpinBox* m_timeout;
    QLineEdit* m_target;
    CaptionLabel* m_help;
    // What was typed for each kind that takes a text, so that switching kinds loses nothing.
    QString m_url;
    QString m_pattern;
};
