#pragma once

#include <QLineEdit>

// The field that opens over a row's value: drawn like the value it covers (the same rounded fill,
// the same font and inset), so that starting to type changes nothing on screen. Masked while the
// row hides a secret.
class EnvValueEditor : public QLineEdit
{
    Q_OBJECT

public:
    explicit EnvValueEditor(QWidget* parent = nullptr);

    void setMasked(bool masked);
    [[nodiscard]] bool isMasked() const { return echoMode() == QLineEdit::Password; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
