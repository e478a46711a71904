// A one-line text field of the lessons in a browser page: an <input> laid
// over the canvas at its viewport (site/classroom_glue.js), so typing,
// editing, the on-screen keyboard of a phone and screen readers work as in
// any page. The classroom's class code is typed into one.
#pragma once

#include <memory>
#include <string>

#include "platform/services/services.h"

namespace saltlab {

class WebStage;

std::unique_ptr<TextEntry> makePageTextEntry(WebStage& host, const std::string& name, int maxCharacters);
// Every field placed again at its viewport (the stage moved).
void placeTextEntries();
// Enter was pressed in field `id` (called by the exported entry point).
void reportTextSubmitted(int id);

}  // namespace saltlab
