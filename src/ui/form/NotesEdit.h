#pragma once

#include <QPlainTextEdit>

// A text box for free notes that grows with its text from three lines to six, then scrolls.
class NotesEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int minimumLines = 3;
    static constexpr int maximumLines = 6;

    explicit NotesEdit(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
    [[nodiscard]] int heightFor(int lines) const;

    int m_height = 0;
};
