#pragma once

#include <QWidget>

class Card;
class QLabel;
class QVBoxLayout;

// One group of a settings form: its title (when it has one) above a card that holds its rows.
// Disabling the section greys out every row.
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowSpacing = 10;

    explicit SettingsSection(const QString& title = {}, QWidget* parent = nullptr);

    // A row across the whole width (a switch, an explanation).
    void addWidget(QWidget* widget);
    // A row with its label at the leading edge and the control after it; returns the row, so
    // that it can be shown and hidden as a whole.
    QWidget* addRow(const QString& label, QWidget* control);
    // The same with several controls side by side, the last one stretching when `stretchLast`.
    QWidget* addRow(const QString& label, const QList<QWidget*>& controls, bool stretchLast);

    [[nodiscard]] QVBoxLayout* rows() const;

private:
    Card* m_card;
};
