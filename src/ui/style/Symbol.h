#pragma once

// The pictures of the user interface, named after what they show. Each comes from the desktop's
// icon theme (its monochrome "-symbolic" form, coloured like text) and, where the theme has no
// such icon, from a drawing of our own, so that a machine without an icon theme shows the same
// picture.
enum class Symbol
{
    play,
    stop,
    restart,
    trash,
    browser,
    globe,
    plus,
    stopCircle,
    appStack,
    box,
    warning,
    sliders,
    terminal,
    folder,
    reveal,
    key,
    restartCircle,
    close,
    notes,
    log,
    search,
    chevronDown,
    chevronUp,
    settings,
    sparkles,
    radioWaves,
    checkmark,
    checkmarkCircle,
    eye,
    eyeSlash,
    copy,
    plusCircle,
    edit,
    errorOctagon,
    unknownLine,
    lock,
    minusCircle,
    xmarkCircle
};
