#pragma once

#include "env/ProjectDetection.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <ostream>
#include <utility>

// Copies tests/env/fixtures/<name> into a folder of the same name under destinationRoot and
// returns the copy's path, so that tests may change permissions or add files freely.
[[nodiscard]] QString copyFixture(const QString& name, const QString& destinationRoot);

// Creates the folder root/name holding the given files (paths relative to it) and returns it.
[[nodiscard]] QString makeProject(const QString& root, const char* name,
                                  std::initializer_list<std::pair<const char*, QByteArray>> files);

// A detected command in one line, for building expectations compactly.
[[nodiscard]] DetectedCommand detected(const char* command, const char* source,
                                       DetectionReliability reliability,
                                       const char* note = nullptr);

void PrintTo(const DetectedCommand& command, std::ostream* out);
void PrintTo(const ProjectDetection& detection, std::ostream* out);
