#pragma once

#include "ui/envedit/EnvTableModel.h"

#include <QFont>
#include <QRect>

// The parts of a table row that take a click or hold a field.
enum class EnvRowPart
{
    none,
    valueField,
    reveal,
    markDeleted,
    restore,
    removeAddition,
    openInEditor,
    lockIcon,
    unknownIcon,
    commentText
};

// The fonts and sizes the rows are drawn with, from the application's type scale.
struct EnvRowMetrics
{
    QFont mono;
    QFont caption;
    QFont captionMedium;
    int fieldHeight = 0;
    int monoLineHeight = 0;
    int captionLineHeight = 0;
    int restoreWidth = 0;
    int openInEditorWidth = 0;
    int buttonHeight = 0;

    [[nodiscard]] static EnvRowMetrics current();
};

// Where each part of a row lies. Drawing, clicks, tooltips and the editors' places all read the
// same layout, so what the user sees is what reacts.
struct EnvRowLayout
{
    // Between two rows.
    static constexpr int rowGap = 4;
    // Inside entry and addition rows, around their fields, so that the edit outline has room.
    static constexpr int horizontalPadding = 6;
    static constexpr int verticalPadding = 3;
    static constexpr int keyWidth = 210;
    static constexpr int columnGap = 8;
    static constexpr int iconButtonSide = 22;
    static constexpr int blankHeight = 6;
    static constexpr int iconSide = 14;

    [[nodiscard]] static int height(const EnvRowMetrics& metrics, EnvTableModel::RowKind kind,
                                    bool isDuplicate);

    // What decides a row's parts.
    struct Shape
    {
        EnvTableModel::RowKind kind = EnvTableModel::RowKind::blank;
        bool isSensitive = false;
        bool isMarkedDeleted = false;
        bool isDuplicate = false;
    };
    [[nodiscard]] static Shape shapeOf(const EnvTableModel& model, int row);

    EnvRowLayout(const EnvRowMetrics& metrics, const QRect& rowRect, const Shape& shape);

    [[nodiscard]] QRect rect(EnvRowPart part) const;
    [[nodiscard]] EnvRowPart partAt(const QPoint& point) const;

    Shape shape;
    // The row without the gap to the next one; the edit outline follows it.
    QRect box;
    QRect key;
    QRect valueField;
    QRect reveal;
    QRect markDeleted;
    QRect restore;
    QRect removeAddition;
    QRect openInEditor;
    QRect lockIcon;
    QRect unknownIcon;
    // A comment's or an unparsed line's text, or a multiline value's first line.
    QRect text;
    // "Ignorata, duplicato della riga …" under an ignored duplicate.
    QRect note;
};
