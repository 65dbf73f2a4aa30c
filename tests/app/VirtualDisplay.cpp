#include "VirtualDisplay.h"

#include <QRegularExpression>

namespace {

constexpr int deadlineMs = 10000;

QString run(const QStringList& arguments)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral(XWININFO_EXECUTABLE), arguments);
    if (!xwininfo.waitForFinished(deadlineMs))
        return {};
    return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

} // namespace

VirtualDisplay::VirtualDisplay()
{
    // The server writes the display number it took to standard output once it accepts clients.
    m_server.start(QStringLiteral(XVFB_EXECUTABLE),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(deadlineMs))
        return;
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(deadlineMs))
        number += m_server.readAllStandardOutput();
    bool isNumber = false;
    number.trimmed().toInt(&isNumber);
    if (isNumber)
        m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(deadlineMs))
            m_server.kill();
        m_server.waitForFinished(deadlineMs);
    }
}

bool VirtualDisplay::showsWindow(const QString& title) const
{
    if (m_name.isEmpty())
        return false;
    // Lines such as `  0x200006 "Orvane Deploy": ("orvane-deploy" "dev.orvane.Deploy") ...`.
    const QRegularExpression window(
        QStringLiteral("^\\s*(0x[0-9a-f]+) \"%1\":").arg(QRegularExpression::escape(title)),
        QRegularExpression::MultilineOption);
    const QString tree =
        run({QStringLiteral("-display"), m_name, QStringLiteral("-root"), QStringLiteral("-tree")});
    for (auto match = window.globalMatch(tree); match.hasNext();) {
        const QString state = run(
            {QStringLiteral("-display"), m_name, QStringLiteral("-id"), match.next().captured(1)});
        if (state.contains(QStringLiteral("Map State: IsViewable")))
            return true;
    }
    return false;
}
