// Artwork symbols: fixed pictures created by name. Each call makes a new,
// independent instance: a container whose children draw the picture in its
// own coordinates, with its origin at the point the pages place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display.h"

namespace saltlab {

// A new instance of the symbol `name`. An unknown name gives a small marked
// placeholder (and a diagnostic line), never nothing.
ContainerPtr artwork(std::string_view name);
bool hasArtwork(std::string_view name);
std::vector<std::string> artworkNames();

// Adds a symbol made by code (the ones that are not plain pictures).
void registerArtwork(const std::string& name, std::function<ContainerPtr()> make);

}  // namespace saltlab
