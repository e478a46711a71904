// What each artwork symbol is called for a pupil who cannot see it: the name
// a screen reader speaks for a picture whose page gives it none of its own.
#pragma once

#include <string_view>

namespace saltlab {

// The human name of symbol `name`; empty for a symbol not in the table.
std::string_view artworkHumanName(std::string_view name);

}  // namespace saltlab
