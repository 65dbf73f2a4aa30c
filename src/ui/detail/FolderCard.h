#pragma once

#include "ui/detail/DetailCard.h"

#include <QDBusConnection>

class ElidedLabel;
class QPushButton;

// The "Cartella" card: the project folder, shortened in the middle when too long, and a link
// that shows it in the file manager.
class FolderCard : public DetailCard
{
    Q_OBJECT

public:
    explicit FolderCard(QWidget* parent = nullptr);

    void setFolder(const QString& folder);
    [[nodiscard]] QString folder() const;
    // The bus the file manager is asked on; the session bus unless a test says otherwise.
    void setBus(const QDBusConnection& bus) { m_bus = bus; }

private:
    void restyleLink();

    ElidedLabel* m_path;
    QPushButton* m_reveal;
    QDBusConnection m_bus;
};
