# What makes a build from nothing, as CI's on a fresh machine, and a rebuild at a desk faster.
#
# - A compiler cache when one is installed: it keeps what was compiled across build folders and
#   clean builds.
# - Otherwise precompiled headers of Qt, QCoro, GoogleTest and the standard library: most of a
#   source file's compile is spent parsing them. A cache cannot store a compile that reads a
#   precompiled header, so the two go each without the other.
#
# The linker stays the default one: Debian 12's mold (1.10.1) lays out a protected segment that
# the loader cannot protect, and the program it linked does not start.
option(ORVANE_CCACHE "Compile through ccache when it is installed" ON)
if(ORVANE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(CCACHE_PROGRAM ccache)
  if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  endif()
endif()

set(precompile_by_default ON)
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(precompile_by_default OFF)
endif()
option(ORVANE_PCH "Precompile the headers most sources include" ${precompile_by_default})
if(ORVANE_PCH)
  # A precompiled header the compiler cannot use is otherwise skipped without a word, and the
  # build is only slower: say so, and fail where warnings are errors.
  target_compile_options(orvane_options INTERFACE -Winvalid-pch)
endif()

set(ORVANE_PCH_BASE
  <algorithm> <chrono> <expected> <functional> <memory> <optional> <utility> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject>
  <QList> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QCoro/QCoroTask>)
set(ORVANE_PCH_WIDGETS <QApplication> <QHBoxLayout> <QLabel> <QPainter> <QVBoxLayout> <QWidget>)
set(ORVANE_PCH_TESTS <gtest/gtest.h> <QSignalSpy> <QTest>)

# orvane_precompile_headers(<target> [WIDGETS] [TESTS]): the common headers, with those of the
# widgets or of the tests, precompiled once for the target's sources.
function(orvane_precompile_headers target)
  if(NOT ORVANE_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 pch "WIDGETS;TESTS" "" "")
  set(headers ${ORVANE_PCH_BASE})
  if(pch_WIDGETS)
    list(APPEND headers ${ORVANE_PCH_WIDGETS})
  endif()
  if(pch_TESTS)
    list(APPEND headers ${ORVANE_PCH_TESTS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# orvane_reuse_precompiled_headers(<target> <from>): a program of a few sources takes the
# headers another target precompiled, rather than precompiling them again for itself.
function(orvane_reuse_precompiled_headers target from)
  if(ORVANE_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
