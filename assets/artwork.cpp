/*
 * Maps symbol names to maker functions; artwork() looks up the name and runs its maker, so each
 * call builds a new container. The table is filled on first use in a fixed order: embedded
 * pictures, overlays, equations, then two buttons. A later entry replaces an earlier one of the
 * same name, and registerArtwork() can replace any of them afterwards.
 */
#include "assets/artwork.h"

#include <map>
#include <memory>

#include "assets/artwork_names.h"
#include "assets/embedded_svg.h"
#include "assets/equations.h"
#include "assets/overlays.h"
#include "platform/diagnostics.h"
#include "platform/display/media_display.h"
#include "platform/text/text.h"
#include "widgets/startbuttons.h"

namespace saltlab {

namespace {

using Maker = std::function<ContainerPtr()>;
using Table = std::map<std::string, Maker, std::less<>>;

ContainerPtr pictureOf(const std::shared_ptr<const std::string>& svg) {
  auto c = make<Container>();
  c->addChild(make<SvgPicture>(svg));
  // The symbol as a whole takes the pointer, not the picture inside it.
  c->setChildrenTakePointer(false);
  return c;
}

// Built on first use, so that nothing depends on the order in which the
// program's static objects come to life.
Table& table() {
  static Table t = [] {
    Table t;
    for (const auto& e : embeddedSvgs()) {
      // The text is copied once here; the maker holds it by shared pointer and passes that same
      // string to each picture it makes.
      auto svg = std::make_shared<const std::string>(e.text);
      t[std::string(e.name)] = [svg] { return pictureOf(svg); };
    }
    for (const auto& o : overlays()) {
      auto base = t.find(o.symbol);
      // The current maker is copied before its entry is replaced, so the new maker calls the old
      // one and not itself. Two overlays for one symbol therefore stack in list order, and a
      // symbol without a picture starts from an empty container.
      Maker picture = base != t.end() ? base->second : Maker([] { return make<Container>(); });
      auto add = o.add;
      t[std::string(o.symbol)] = [picture, add] {
        auto c = picture();
        add(*c);
        return c;
      };
    }
    for (const auto& e : equationTable()) {
      // The maker keeps a reference to the row, not a copy, so the equation rows must outlive the
      // table.
      t[std::string(e.symbol)] = [&e] {
        auto c = typesetEquation(e);
        c->setChildrenTakePointer(false);
        return c;
      };
    }
    t["lessonbutton"] = [] { return ContainerPtr(make<lessonbutton>()); };
    t["zoomclass"] = [] { return ContainerPtr(make<zoomclass>()); };
    return t;
  }();
  return t;
}

ContainerPtr placeholder(std::string_view name) {
  auto c = make<Container>();
  c->graphics().lineStyle(1, 0xCC0000);
  c->graphics().beginFill(0xFFEEEE, 1);
  c->graphics().drawRect(0, 0, 60, 30);
  c->graphics().endFill();
  auto label = makeTextField({.font = "arial", .size = 9, .color = 0xCC0000, .bold = false, .italic = false});
  label->setText(std::string(name));
  c->addChild(label);
  return c;
}

}  // namespace

void registerArtwork(const std::string& name, std::function<ContainerPtr()> make) {
  table()[name] = std::move(make);
}

bool hasArtwork(std::string_view name) { return table().count(name) > 0; }

std::vector<std::string> artworkNames() {
  std::vector<std::string> names;
  for (auto& [n, f] : table()) names.push_back(n);
  return names;
}

ContainerPtr artwork(std::string_view name) {
  // The table's transparent comparison lets a string_view be looked up without building a string.
  auto it = table().find(name);
  if (it == table().end()) {
    diag("artwork: no symbol named " + std::string(name));
    auto c = placeholder(name);
    c->name = std::string(name);
    return c;
  }
  auto c = it->second();
  c->name = std::string(name);
  c->setAccessibleName(std::string(artworkHumanName(name)));
  return c;
}

}  // namespace saltlab
