#pragma once

namespace quorvane::ui {

// Makes screen readers see every ResultsView as an editable multi-line text, with the text,
// caret, selection and editable-text interfaces a plain text edit has. Safe to call repeatedly.
void installResultsViewAccessibility();

}  // namespace quorvane::ui
