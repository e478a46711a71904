// What a page shows, as JSON, for the browser tests and the benchmark page:
// the stage's controls (role, name, box in CSS pixels of the page), the
// texts it shows and what it announced, and where the stage lies.
#pragma once

#include <string>

#include "platform/display/stage.h"
#include "platform/web/web_stage.h"

namespace saltlab {

std::string pageState(Stage& stage, const WebStage& view);

}  // namespace saltlab
