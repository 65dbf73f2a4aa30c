#pragma once

#include "ui/components/CaptionLabel.h"

#include <expected>

// Says that a setting could not be stored, and why; hidden while the last change was stored.
class SettingsErrorLabel : public CaptionLabel
{
    Q_OBJECT

public:
    explicit SettingsErrorLabel(QWidget* parent = nullptr);

    // Shows the failure of a write, or hides the label when the write succeeded. Returns whether
    // it succeeded.
    bool report(const std::expected<void, QString>& written);

    [[nodiscard]] static QString failureText(const QString& reason);
};
