#pragma once

class QWidget;

namespace tolvex {

// A block of a settings page that needs something before it can be used (the model chosen for its feature, a
// setting it depends on): usable, it is enabled at full opacity; else disabled and drawn at `faded`, keeping the
// values it shows. Can be called again as the condition changes.
void fadeUnless(QWidget* content, bool usable, double faded);

// The same for a block that needs a fitting model, faded to 0.45.
void needsFittingModel(QWidget* content, bool fits);

}  // namespace tolvex
