// The backend drawn by our own code alone (no toolkit): the software
// canvas, fonts from TrueType files, our SVG renderer and PNG codec. The
// web build links it (platform/soft/linked_backend.cpp makes it the
// program's backend()); native tests may hold it beside the toolkit's.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"

namespace saltlab {

Backend& softBackend();

// The folders the TrueType files are read from, in order (the system's
// font folders unless set; the web build ships its own).
void setSoftFontFolders(std::vector<std::string> folders);

}  // namespace saltlab
