#pragma once

#include <QString>
#include <QWidget>

class QPainter;

// An app's initials on a rounded square washed with one of four colours, the colour fixed by the
// app's id so that an app keeps it when renamed.
class AppMonogram : public QWidget
{
    Q_OBJECT

public:
    explicit AppMonogram(int size, QWidget* parent = nullptr);

    void setApp(const QString& appID, const QString& name);

    [[nodiscard]] QSize sizeHint() const override { return {m_size, m_size}; }

    // The first letters of the first two words of the name, upper-cased; "?" without words.
    [[nodiscard]] static QString initials(const QString& name);
    // The position in the monogram colours: hash = (hash * 31 + scalar) mod 65536 over the id's
    // Unicode scalars, then mod 4.
    [[nodiscard]] static int colorIndex(const QString& appID);

    static void paint(QPainter& painter, const QRectF& rect, const QString& appID,
                      const QString& name, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    QString m_appID;
    QString m_name;
};
