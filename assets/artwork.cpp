#include "assets/artwork.h"

#include <map>

#include "platform/diagnostics.h"
#include "platform/text.h"

namespace saltlab {

namespace {

std::map<std::string, std::function<ContainerPtr()>, std::less<>>& registry() {
  static std::map<std::string, std::function<ContainerPtr()>, std::less<>> r;
  return r;
}

ContainerPtr placeholder(std::string_view name) {
  auto c = make<Container>();
  c->name = std::string(name);
  c->graphics().lineStyle(1, 0xCC0000);
  c->graphics().beginFill(0xFFEEEE, 1);
  c->graphics().drawRect(0, 0, 60, 30);
  c->graphics().endFill();
  auto label = make<TextField>();
  label->setAutoSize(AutoSize::Left);
  label->setDefaultTextFormat({.font = "arial", .size = 9, .color = 0xCC0000});
  label->setText(std::string(name));
  label->setSelectable(false);
  c->addChild(label);
  return c;
}

}  // namespace

void registerArtwork(const std::string& name, std::function<ContainerPtr()> make) {
  registry()[name] = std::move(make);
}

bool hasArtwork(std::string_view name) { return registry().count(name) > 0; }

std::vector<std::string> artworkNames() {
  std::vector<std::string> names;
  for (auto& [n, f] : registry()) names.push_back(n);
  return names;
}

ContainerPtr artwork(std::string_view name) {
  auto it = registry().find(name);
  if (it == registry().end()) {
    diag("artwork: no symbol named " + std::string(name));
    return placeholder(name);
  }
  auto c = it->second();
  c->name = std::string(name);
  return c;
}

}  // namespace saltlab
