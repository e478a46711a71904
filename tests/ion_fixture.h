// The ion page driven headless: reached from the gas page, with its slots'
// objects by slot number and a way to let a drop fall and land.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "lessons_fixture.h"

namespace saltlab::testing_lessons {

using IonButton = std::shared_ptr<videobutton> IonPage::*;

// How a colour reads to a pupil, by hue, saturation and value.
enum class Reads { DirtyGreen, RedBrown, PaleBlue, DeepBlue, BlueGreen, Blue, PaleGreen, YellowBrown };

inline bool reads(uint32_t rgb, Reads look) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  const double v = mx, s = mx > 0 ? d / mx : 0;
  double h = 0;
  if (d > 0) {
    if (mx == r) h = 60 * std::fmod((g - b) / d + 6, 6);
    else if (mx == g) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
  }
  switch (look) {
    case Reads::DirtyGreen: return h >= 75 && h <= 140 && s >= 0.25 && s <= 0.75 && v >= 0.3 && v <= 0.65;
    case Reads::RedBrown: return (h <= 30 || h >= 350) && s >= 0.6 && v >= 0.35 && v <= 0.75;
    case Reads::PaleBlue: return h >= 195 && h <= 225 && s >= 0.2 && s <= 0.65 && v >= 0.8;
    case Reads::DeepBlue: return h >= 220 && h <= 250 && s >= 0.7 && v >= 0.7;
    case Reads::BlueGreen: return h >= 150 && h <= 190 && s >= 0.4 && v >= 0.4 && v <= 0.9;
    case Reads::Blue: return h >= 200 && h <= 235 && s >= 0.5 && v >= 0.6;
    case Reads::PaleGreen: return h >= 80 && h <= 150 && s >= 0.15 && s <= 0.5 && v >= 0.75;
    case Reads::YellowBrown: return h >= 30 && h <= 50 && s >= 0.5 && v >= 0.5 && v <= 0.9;
  }
  return false;
}

// The flat colour an object is tinted to, if it is tinted.
inline std::optional<uint32_t> tintOf(const DisplayObject& o) {
  const ColorTransform& t = o.colorTransform();
  if (t.redMultiplier != 0 || t.greenMultiplier != 0 || t.blueMultiplier != 0) return std::nullopt;
  return (static_cast<uint32_t>(t.redOffset) << 16) | (static_cast<uint32_t>(t.greenOffset) << 8) |
         static_cast<uint32_t>(t.blueOffset);
}

struct Ions {
  Lessons t{Page::Ions};  // through the gas page's next button
  mobileapp& a = *t.app;
  double landedAt = 0;

  static constexpr std::array<ContainerPtr IonPage::*, 3> kDroppers{&IonPage::dropperone, &IonPage::droppertwo,
                                                                    &IonPage::dropperthree};
  static constexpr std::array<std::shared_ptr<rect> IonPage::*, 3> kDrops{
      &IonPage::waterdropone, &IonPage::waterdroptwo, &IonPage::waterdropthree};
  static constexpr std::array<ContainerPtr IonPage::*, 3> kBeakers{&IonPage::beakerone, &IonPage::beakertwo,
                                                                   &IonPage::beakerthree};
  static constexpr std::array<std::shared_ptr<Ripple> IonPage::*, 3> kLiquids{
      &IonPage::waterdropping, &IonPage::waterdroppingtwo, &IonPage::waterdroppingthree};
  static constexpr std::array<std::shared_ptr<whiteppt> IonPage::*, 3> kPrecipitates{
      &IonPage::whitesolid, &IonPage::whitesolidone, &IonPage::whitesolidtwo};
  static constexpr std::array<std::shared_ptr<ReagentDrop> IonPage::*, 3> kFalls{
      &IonPage::dropfallone, &IonPage::dropfalltwo, &IonPage::dropfallthree};

  static constexpr std::array<IonButton, 12> kButtons{
      &IonPage::mag,         &IonPage::cal,         &IonPage::alu,        &IonPage::zin,
      &IonPage::iron22,      &IonPage::iron3,       &IonPage::lead,       &IonPage::cup,
      &IonPage::sulphateion, &IonPage::chlorideion, &IonPage::nitrateion, &IonPage::carbonateion};

  void open(IonButton b) { t.tap(*(a.*b)); }
  void close(IonButton b) { t.tap(*(a.*b)); }

  DisplayObject* dropper(int slot) const { return (a.*kDroppers[slot - 1]).get(); }
  rect* drop(int slot) const { return (a.*kDrops[slot - 1]).get(); }
  Ripple* liquid(int slot) const { return (a.*kLiquids[slot - 1]).get(); }
  whiteppt* ppt(int slot) const { return (a.*kPrecipitates[slot - 1]).get(); }
  ReagentDrop* fall(int slot) const { return (a.*kFalls[slot - 1]).get(); }

  void click(int slot) {
    ASSERT_TRUE(dropper(slot)) << "no dropper in slot " << slot;
    t.tapCentre(*dropper(slot));
  }
  void frame() { t.driver.frames(1); }
  // Frame ticks until the slot's drop has landed; the count. Steps from event
  // to event, so that the time of the landing is known exactly.
  int land(int slot) {
    Clock& clock = a.clock();
    const uint64_t start = clock.frames();
    while (fall(slot) && fall(slot)->falling() && clock.frames() - start < 200)
      clock.advanceTo(clock.nextEventTime());
    landedAt = clock.now();
    return static_cast<int>(clock.frames() - start);
  }
  int dropInto(int slot) {
    click(slot);
    return land(slot);
  }
  // To just after (or just before) `ms` from the last landing.
  void after(double ms) { a.clock().advanceTo(landedAt + ms + 1); }
  void before(double ms) { a.clock().advanceTo(landedAt + ms - 1); }
  // Shown width of a precipitate on the stage.
  double width(int slot) const { return ppt(slot)->bounds(&a).width; }
};

}  // namespace saltlab::testing_lessons
