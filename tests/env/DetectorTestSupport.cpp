#include "DetectorTestSupport.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

QString copyFixture(const QString& name, const QString& destinationRoot)
{
    const QString source = QStringLiteral(ORVANE_DETECTOR_FIXTURES "/") + name;
    const QString destination = destinationRoot + u'/' + name;
    EXPECT_TRUE(QFileInfo(source).isDir()) << source.toStdString();
    EXPECT_TRUE(QDir().mkpath(destination));
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = destination + file.sliced(source.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
    return destination;
}

QString makeProject(const QString& root, const char* name,
                    std::initializer_list<std::pair<const char*, QByteArray>> files)
{
    const QString folder = root + u'/' + QString::fromUtf8(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const auto& [path, bytes] : files)
        writeFile(folder + u'/' + QString::fromUtf8(path), bytes);
    return folder;
}

DetectedCommand detected(const char* command, const char* source, DetectionReliability reliability,
                         const char* note)
{
    return {QString::fromUtf8(command), QString::fromUtf8(source), reliability,
            note ? std::optional(QString::fromUtf8(note)) : std::nullopt};
}

void PrintTo(const DetectedCommand& command, std::ostream* out)
{
    *out << "{" << command.command.toStdString() << " | " << command.source.toStdString() << " | "
         << detectionReliabilityName(command.reliability).toStdString();
    if (command.note)
        *out << " | " << command.note->toStdString();
    *out << "}";
}

void PrintTo(const ProjectDetection& detection, std::ostream* out)
{
    *out << "\n  name: " << detection.name.toStdString()
         << "\n  url: " << (detection.url ? detection.url->toStdString() : std::string("(none)"));
    for (const DetectedCommand& command : detection.commands) {
        *out << "\n  ";
        PrintTo(command, out);
    }
}
