#pragma once

#include "ScriptedPrompter.h"
#include "TestEnvironment.h"
#include "core/AppEntry.h"
#include "env/EnvEditorRegistry.h"
#include "env/EnvFileWatcher.h"
#include "ui/envedit/EnvEditorView.h"
#include "ui/envedit/EnvRowLayout.h"

#include <QWidget>

class QLineEdit;

#include <gtest/gtest.h>

#include <memory>

// Generous: the machine running the tests may be busy.
constexpr int deadlineMs = 10000;

// An app's project folder in a private test folder, the registry of its .env sessions, a user
// who holds each question until the test answers it, and the editor view of the app in a window on
// the offscreen screen.
class EditorViewFixture : public ::testing::Test
{
protected:
    EditorViewFixture();
    ~EditorViewFixture() override;

    [[nodiscard]] QString path(const QString& name = QStringLiteral(".env")) const;
    void write(const QByteArray& bytes, const QString& name = QStringLiteral(".env")) const;
    [[nodiscard]] QByteArray read(const QString& name = QStringLiteral(".env")) const;
    // Another program writes the file in place; returns once the session's watcher has had
    // time to report it.
    void writeFromOutside(const QByteArray& bytes, const QString& name = QStringLiteral(".env"));

    [[nodiscard]] AppEntry app(const QStringList& envFiles = {}) const;
    // The view of the app, shown.
    EnvEditorView& open(const AppEntry& entry);
    EnvEditorView& open() { return open(app()); }

    // The table row of the first line or addition with this key; fails the test without one.
    [[nodiscard]] int row(const QString& key) const;
    // Where a part of a row is, after scrolling it into view.
    [[nodiscard]] QRect partOf(int row, EnvRowPart part) const;
    void clickPart(int row, EnvRowPart part) const;
    // Opens the row's value field with a click and returns it.
    [[nodiscard]] QLineEdit* openField(int row) const;
    // Types into the row's value field as the user does: everything selected, then the keys.
    void typeValue(int row, const QString& text) const;
    void click(QWidget& widget) const;

    TestEnvironment environment;
    QString folder;
    EnvEditorRegistry registry;
    ScriptedPrompter prompter;
    std::unique_ptr<QWidget> window;
    EnvEditorView* view = nullptr;
};
