#pragma once

class QWidget;

// Tab order that follows what the eye follows. Qt chains widgets in the order they got their
// parent, which drifts from the layout as soon as a view builds a part later than its place on
// screen (a button that appears once an address resolves, an editor added to a card). This walks
// the layouts under a widget in their own order and chains the controls that take the focus from
// the keyboard in that order; a control is a leaf: what is inside it keeps its own chain.
namespace FocusChain {

void followLayouts(QWidget* root);

} // namespace FocusChain
