// The seven gases of the gas page, one row each: the button that opens the
// gas's test panel and what each of the panel's four tests shows and writes.
// One mechanism (app/gas_panel.cpp) reads every row.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "app/mobileapp.h"

namespace saltlab {

// A litmus strip dropped into the gas.
struct StripResult {
  const char* text;
  TextFieldPtr mobileapp::*field = &mobileapp::reporttext;
  std::optional<uint32_t> tint;  // the strip's colour at once
  // Bleaching: every drop starts this timer (a new one each time), whose
  // completion ten seconds later turns the strip white.
  std::unique_ptr<Timer> mobileapp::*bleach = nullptr;
};

struct GasTest {
  std::shared_ptr<videobutton> mobileapp::*button;
  const char* caption;
  const char* handler;  // the button's click, by its listener name
  const char* gas;      // for the apparatus' accessible names ("chlorine")
  uint32_t plume;
  std::optional<BlendMode> plumeBlend;
  StripResult red, blue;
  const char* smell;
  TextFieldPtr mobileapp::*smellField = &mobileapp::sendtext;
  const char* colour;        // written into `colortext`
  const char* confirmatory;  // toggled in `confirm`
};

// What to do, on the page and in an open panel.
inline constexpr const char* kGasPageLine = "Click a gas to test it";
inline constexpr const char* kGasPanelLine = "Drag each strip into the gas; try the three tests";

// In the order of the buttons, top to bottom.
std::span<const GasTest> gasTests();

// Opens the row's panel while none is open, closes it while it is open.
void toggleGasPanel(mobileapp& app, const GasTest& row);

}  // namespace saltlab
