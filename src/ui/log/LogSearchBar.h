#pragma once

#include <QWidget>

class LogSearch;
class QLabel;
class QLineEdit;
class QToolButton;

// The search row of the log panel: the text to find, how many lines of the log hold it and which
// one is shown, and buttons for the previous and next match. Return goes to the next match,
// Shift+Return to the previous one, Escape closes the row.
class LogSearchBar : public QWidget
{
    Q_OBJECT

public:
    LogSearchBar(LogSearch& search, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit& field() const { return *m_field; }
    // Shows the row with the field focused and its text selected, ready to type over.
    void open();
    // Hides the row and ends the search.
    void close();

    // "3 di 12", "12 risultati", "Nessun risultato", with "+" after the total when some line has
    // more matches than are marked.
    [[nodiscard]] static QString countText(qsizetype count, std::optional<qsizetype> current,
                                           bool capped);

Q_SIGNALS:
    void closed();
    // The user typed or moved to another match: the current one should be brought into view.
    void currentMatchRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fitCount();

    LogSearch& m_search;
    QLineEdit* m_field;
    QLabel* m_count;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_close;
};
