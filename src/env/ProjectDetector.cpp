#include "env/ProjectDetector.h"

#include "core/AppEntry.h"
#include "env/EnvDiscovery.h"
#include "env/ProjectFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <unistd.h>

using ProjectFiles::readText;
using ProjectFiles::splitLines;

namespace {

const QString arrow = QStringLiteral(" \u203a ");

// An object whose values are all texts; anything else counts as absent.
std::optional<QJsonObject> textValuedObject(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
    }
    return object;
}

QString packageManager(const QSet<QString>& files)
{
    if (files.contains(QStringLiteral("pnpm-lock.yaml")))
        return QStringLiteral("pnpm");
    if (files.contains(QStringLiteral("yarn.lock")))
        return QStringLiteral("yarn");
    if (files.contains(QStringLiteral("bun.lock")) || files.contains(QStringLiteral("bun.lockb")))
        return QStringLiteral("bun");
    return QStringLiteral("npm");
}

bool startsWithAny(const QString& text, std::initializer_list<const char16_t*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const char16_t* prefix) {
        return text.startsWith(QStringView(prefix));
    });
}

} // namespace

int ProjectDetector::defaultPort(Framework framework)
{
    switch (framework) {
    case Framework::vite:
        return 5173;
    case Framework::next:
    case Framework::createReactApp:
        return 3000;
    case Framework::django:
    case Framework::uvicorn:
        return 8000;
    case Framework::streamlit:
        return 8501;
    case Framework::flask:
        return 5000;
    }
    Q_UNREACHABLE();
    return 0;
}

QString ProjectDetector::Scan::path(const QString& fileName) const
{
    return folder + u'/' + fileName;
}

void ProjectDetector::Scan::add(DetectedCommand command)
{
    const bool known =
        std::any_of(commands.cbegin(), commands.cend(),
                    [&](const DetectedCommand& c) { return c.command == command.command; });
    if (!known)
        commands.append(std::move(command));
}

void ProjectDetector::Scan::recognise(Framework found)
{
    if (!framework)
        framework = found;
}

ProjectDetection ProjectDetector::detect(const QString& folder)
{
    Scan scan;
    scan.folder = folder;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        scan.files.insert(entries.fileName());
    }
    detectNode(scan);
    detectPython(scan);
    detectMake(scan);
    detectCompose(scan);
    detectShellScripts(scan);
    detectProcfile(scan);
    detectReadme(scan);
    return result(std::move(scan));
}

void ProjectDetector::detectNode(Scan& scan)
{
    if (!scan.files.contains(QStringLiteral("package.json")))
        return;
    // package.json is read whole: a project's manifest can legitimately be large.
    const std::optional<QByteArray> bytes =
        ProjectFiles::readRegularFile(scan.path(QStringLiteral("package.json")), -1);
    if (!bytes)
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject package = document.object();

    const QJsonValue name = package.value(QStringLiteral("name"));
    if (name.isString() && !name.toString().isEmpty())
        scan.name = name.toString();

    const QString manager = packageManager(scan.files);
    const QStringList preferred{QStringLiteral("dev"), QStringLiteral("start"),
                                QStringLiteral("serve"), QStringLiteral("preview")};
    const std::optional<QJsonObject> scripts =
        textValuedObject(package.value(QStringLiteral("scripts")));
    QStringList order;
    if (scripts) {
        for (const QString& script : preferred) {
            if (scripts->contains(script))
                order.append(script);
        }
        QStringList others;
        for (const QString& script : scripts->keys()) {
            if (!preferred.contains(script))
                others.append(script);
        }
        std::sort(others.begin(), others.end());
        order += others;
    }
    QStringList scriptTexts;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString& script = order[i];
        const bool isPreferred = preferred.contains(script);
        const DetectionReliability reliability = !isPreferred ? DetectionReliability::low
                                                 : i == 0     ? DetectionReliability::high
                                                              : DetectionReliability::medium;
        // The script name comes from the project: quoted, it can only ever name a script.
        const QString command =
            script == QStringLiteral("start") && manager == QStringLiteral("npm")
                ? QStringLiteral("npm start")
                : manager + QStringLiteral(" run ") + ProjectFiles::shellWord(script);
        scan.add(
            {command, QStringLiteral("package.json") + arrow + script, reliability, std::nullopt});
        scriptTexts.append(scripts->value(script).toString());
    }

    const QString scriptText = scriptTexts.join(u' ');
    QSet<QString> dependencies;
    for (const QString& key : {QStringLiteral("dependencies"), QStringLiteral("devDependencies")}) {
        if (const std::optional<QJsonObject> object = textValuedObject(package.value(key))) {
            for (const QString& dependency : object->keys())
                dependencies.insert(dependency);
        }
    }
    if (dependencies.contains(QStringLiteral("next"))
        || scriptText.contains(QStringLiteral("next ")))
        scan.recognise(Framework::next);
    else if (dependencies.contains(QStringLiteral("vite"))
             || scriptText.contains(QStringLiteral("vite")))
        scan.recognise(Framework::vite);
    else if (dependencies.contains(QStringLiteral("react-scripts")))
        scan.recognise(Framework::createReactApp);
}

void ProjectDetector::detectPythonName(Scan& scan)
{
    if (scan.name || !scan.files.contains(QStringLiteral("pyproject.toml")))
        return;
    const std::optional<QString> text = readText(scan.path(QStringLiteral("pyproject.toml")));
    if (!text)
        return;
    QString section;
    for (const QString& rawLine : splitLines(*text)) {
        const QString line = ProjectFiles::trimSpacesAndTabs(rawLine);
        if (line.startsWith(u'[')) {
            section = line;
            continue;
        }
        if (section != QStringLiteral("[project]") && section != QStringLiteral("[tool.poetry]"))
            continue;
        if (!line.startsWith(QStringLiteral("name")) || !line.contains(u'='))
            continue;
        QString value = line.sliced(line.indexOf(u'=') + 1).trimmed();
        const auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
        while (!value.isEmpty() && isQuote(value.front()))
            value.remove(0, 1);
        while (!value.isEmpty() && isQuote(value.back()))
            value.chop(1);
        if (!value.isEmpty()) {
            scan.name = value;
            return;
        }
    }
}

void ProjectDetector::detectPython(Scan& scan)
{
    detectPythonName(scan);

    QString prefix;
    if (scan.files.contains(QStringLiteral("uv.lock"))) {
        prefix = QStringLiteral("uv run ");
    } else if (scan.files.contains(QStringLiteral("poetry.lock"))) {
        prefix = QStringLiteral("poetry run ");
    } else {
        for (const QString& environment :
             {QStringLiteral(".venv"), QStringLiteral("venv"), QStringLiteral("env")}) {
            if (QFileInfo::exists(scan.path(environment + QStringLiteral("/bin/activate")))) {
                // "." rather than "source", which sh and dash do not know.
                prefix = QStringLiteral(". ") + environment + QStringLiteral("/bin/activate && ");
                break;
            }
        }
    }

    if (scan.files.contains(QStringLiteral("manage.py"))) {
        scan.add({prefix + QStringLiteral("python3 manage.py runserver"),
                  QStringLiteral("manage.py (Django)"), DetectionReliability::high, std::nullopt});
        scan.recognise(Framework::django);
    }

    // (*ANY) lets ^ start a line after any line break, as everywhere else in the detector.
    const QRegularExpression fastAPIVariable(
        QStringLiteral(R"((*ANY)^([A-Za-z_][A-Za-z0-9_]*)\s*(?::\s*[A-Za-z_.]+\s*)?=\s*FastAPI\()"),
        QRegularExpression::MultilineOption);
    for (const QString& file : {QStringLiteral("main.py"), QStringLiteral("app.py"),
                                QStringLiteral("run.py"), QStringLiteral("server.py")}) {
        if (!scan.files.contains(file))
            continue;
        const std::optional<QString> text = readText(scan.path(file));
        if (!text)
            continue;
        const QString module = file.chopped(3);
        const bool mentionsFastAPI = text->contains(QStringLiteral("FastAPI("));
        if (text->contains(QStringLiteral("import streamlit"))
            || text->contains(QStringLiteral("from streamlit"))) {
            scan.add({prefix + QStringLiteral("streamlit run ") + file,
                      file + QStringLiteral(" (Streamlit)"), DetectionReliability::high,
                      std::nullopt});
            scan.recognise(Framework::streamlit);
        } else if (mentionsFastAPI && !text->contains(QStringLiteral("uvicorn.run"))) {
            const QRegularExpressionMatch match = fastAPIVariable.match(*text);
            const QString variable = match.hasMatch() ? match.captured(1) : QStringLiteral("app");
            scan.add({prefix + QStringLiteral("uvicorn ") + module + u':' + variable
                          + QStringLiteral(" --reload"),
                      file + QStringLiteral(" (FastAPI)"), DetectionReliability::high,
                      std::nullopt});
            scan.recognise(Framework::uvicorn);
        } else {
            scan.add({prefix + QStringLiteral("python3 ") + file, file,
                      text->contains(QStringLiteral("__main__")) ? DetectionReliability::medium
                                                                 : DetectionReliability::low,
                      std::nullopt});
            if (mentionsFastAPI)
                scan.recognise(Framework::uvicorn);
            else if (text->contains(QStringLiteral("from flask"))
                     || text->contains(QStringLiteral("import flask")))
                scan.recognise(Framework::flask);
        }
    }
}

void ProjectDetector::detectMake(Scan& scan)
{
    for (const QString& file :
         {QStringLiteral("Makefile"), QStringLiteral("makefile"), QStringLiteral("GNUmakefile")}) {
        if (!scan.files.contains(file))
            continue;
        const std::optional<QString> text = readText(scan.path(file));
        if (!text)
            return;
        QSet<QString> targets;
        for (const QString& line : splitLines(*text)) {
            const qsizetype colon = line.indexOf(u':');
            if (colon < 0 || line.startsWith(u'\t') || line.startsWith(u' '))
                continue;
            targets.insert(line.first(colon).trimmed());
        }
        for (const QString& target :
             {QStringLiteral("run"), QStringLiteral("dev"), QStringLiteral("start"),
              QStringLiteral("serve"), QStringLiteral("up")}) {
            if (targets.contains(target))
                scan.add({QStringLiteral("make ") + target, file + arrow + target,
                          DetectionReliability::medium, std::nullopt});
        }
        return;
    }
}

void ProjectDetector::detectCompose(Scan& scan)
{
    for (const QString& file :
         {QStringLiteral("compose.yaml"), QStringLiteral("compose.yml"),
          QStringLiteral("docker-compose.yml"), QStringLiteral("docker-compose.yaml")}) {
        if (scan.files.contains(file)) {
            scan.add({QStringLiteral("docker compose up"), file, DetectionReliability::medium,
                      std::nullopt});
            return;
        }
    }
}

void ProjectDetector::detectShellScripts(Scan& scan)
{
    QStringList scripts;
    for (const QString& name : std::as_const(scan.files)) {
        if (name.endsWith(QStringLiteral(".sh")) || name.endsWith(QStringLiteral(".command")))
            scripts.append(name);
    }
    std::sort(scripts.begin(), scripts.end());
    for (const QString& name : std::as_const(scripts)) {
        const bool likelyStarter =
            startsWithAny(name.toLower(), {u"avvia", u"start", u"run", u"dev", u"serve", u"up"});
        // A file name can hold anything; quoted, the command and the hint only ever name the file.
        const QString word = ProjectFiles::shellWord(name);
        std::optional<QString> note;
        if (::access(QFile::encodeName(scan.path(name)).constData(), X_OK) != 0)
            note = QStringLiteral("Non è eseguibile: lancia chmod +x ") + word;
        scan.add({QStringLiteral("./") + word, name,
                  likelyStarter ? DetectionReliability::medium : DetectionReliability::low, note});
    }
}

void ProjectDetector::detectProcfile(Scan& scan)
{
    if (!scan.files.contains(QStringLiteral("Procfile")))
        return;
    const std::optional<QString> text = readText(scan.path(QStringLiteral("Procfile")));
    if (!text)
        return;
    for (const QString& line : splitLines(*text)) {
        if (!line.startsWith(QStringLiteral("web:")))
            continue;
        const QString command = line.sliced(4).trimmed();
        if (!command.isEmpty())
            scan.add({command, QStringLiteral("Procfile") + arrow + QStringLiteral("web"),
                      DetectionReliability::medium, std::nullopt});
    }
}

void ProjectDetector::detectReadme(Scan& scan)
{
    for (const QString& file :
         {QStringLiteral("README.md"), QStringLiteral("readme.md"), QStringLiteral("Readme.md")}) {
        if (!scan.files.contains(file))
            continue;
        const std::optional<QString> text = readText(scan.path(file));
        if (!text)
            return;
        bool inCodeBlock = false;
        for (const QString& rawLine : splitLines(*text)) {
            QString line = ProjectFiles::trimSpacesAndTabs(rawLine);
            if (line.startsWith(QStringLiteral("```"))) {
                inCodeBlock = !inCodeBlock;
                continue;
            }
            if (!inCodeBlock)
                continue;
            if (line.startsWith(QStringLiteral("$ ")))
                line = ProjectFiles::trimSpacesAndTabs(QStringView(line).sliced(2));
            if (!startsWithAny(line, {u"npm ", u"pnpm ", u"yarn ", u"python", u"uvicorn ", u"./",
                                      u"make ", u"docker compose "}))
                continue;
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            static const QStringList setupWords{QStringLiteral("install"), QStringLiteral("i"),
                                                QStringLiteral("add"), QStringLiteral("ci")};
            if (words.size() > 1 && setupWords.contains(words[1]))
                continue;
            if (line.startsWith(QStringLiteral("python")) && line.contains(QStringLiteral("pip ")))
                continue;
            scan.add({line, file, DetectionReliability::low, std::nullopt});
        }
        return;
    }
}

ProjectDetection ProjectDetector::result(Scan scan)
{
    std::stable_sort(scan.commands.begin(), scan.commands.end(),
                     [](const DetectedCommand& a, const DetectedCommand& b) {
                         return a.reliability > b.reliability;
                     });
    ProjectDetection detection;
    detection.commands = std::move(scan.commands);
    // The folder's own .env files, found as they would be for an app in this folder that names
    // none, may move the port: then the URL keeps it as a variable.
    AppEntry unconfigured;
    unconfigured.folder = scan.folder;
    if (mergedEnvValues(unconfigured).contains(QStringLiteral("PORT")))
        detection.url = QStringLiteral("http://localhost:${PORT}");
    else if (scan.framework)
        detection.url =
            QStringLiteral("http://localhost:") + QString::number(defaultPort(*scan.framework));
    if (scan.name) {
        detection.name = *scan.name;
    } else {
        const QString cleaned = QDir::cleanPath(scan.folder);
        const QString last = QFileInfo(cleaned).fileName();
        detection.name = last.isEmpty() ? cleaned : last;
    }
    return detection;
}
