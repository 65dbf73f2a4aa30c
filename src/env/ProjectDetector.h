#pragma once

#include "env/DetectedCommand.h"
#include "env/ProjectDetection.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Proposes a name, start commands and a URL for a project folder from well-known files at its top
// level. It only lists the folder, reads a few files and tests existence and permissions: it never
// runs, installs or writes anything, and it never fails.
class ProjectDetector
{
public:
    enum class Framework
    {
        vite,
        next,
        createReactApp,
        django,
        uvicorn,
        streamlit,
        flask
    };

    [[nodiscard]] static int defaultPort(Framework framework);

    // Runs synchronously; a folder without anything recognisable gives its own name, no commands
    // and, unless its .env files define PORT, no URL.
    [[nodiscard]] static ProjectDetection detect(const QString& folder);

private:
    struct Scan
    {
        QString folder;
        QSet<QString> files;
        std::optional<QString> name;
        QList<DetectedCommand> commands;
        std::optional<Framework> framework;

        [[nodiscard]] QString path(const QString& fileName) const;
        // The first rule to propose a command line wins.
        void add(DetectedCommand command);
        // The first framework recognised stays.
        void recognise(Framework found);
    };

    static void detectNode(Scan& scan);
    static void detectPythonName(Scan& scan);
    static void detectPython(Scan& scan);
    static void detectMake(Scan& scan);
    static void detectCompose(Scan& scan);
    static void detectShellScripts(Scan& scan);
    static void detectProcfile(Scan& scan);
    static void detectReadme(Scan& scan);
    [[nodiscard]] static ProjectDetection result(Scan scan);
};
