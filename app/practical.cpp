// The practical test: an unknown salt, "salt K", is drawn when the page
// opens. Eight test buttons open panels that carry the tests out with the
// earlier pages' apparatus (a tube dragged onto a burner's flame, a
// dropper whose drop falls into a solution); each result is written beside
// the apparatus, spoken, and added to the observation table. The conclusion
// panel takes a cation and an anion and says which is right, and for a
// wrong one the observation that rules it out. The apparatus is
// app/practical_apparatus.cpp; the unknowns, app/practical_rows.cpp.
#include <algorithm>
#include <string>

#include "app/mobileapp.h"
#include "app/practical_apparatus.h"
#include "app/stage_helpers.h"
#include "platform/random.h"
#include "platform/toolkit.h"

namespace saltlab::practical {

namespace {

using P = PracticalPage;

// With ten rows in testPanels the column runs from y 40 to 40 + 9 * 22 = 238, so the label at y
// 270 still stands clear below the last button. More rows need kUnknownAt moved down.
constexpr double kButtonX = 28, kFirstButtonY = 40, kButtonStep = 22;
constexpr Point kUnknownAt{28, 270};
// The open panel, right of the button column.
constexpr double kPanelX = 210;
constexpr Point kActionAt{kPanelX, 40};
// The table and the conclusion.
constexpr Point kTableAt{kPanelX - 10, 40};
constexpr int kTableColumns = 70;
constexpr double kTableSize = 11;
// The anion column shares its x with the two buttons under it. A fifth anion row would start at 40
// + 4 * 22 = 128 and, 20 high, run into the check button at 140. The cation column has room for
// nine rows above the verdict at 246.
constexpr double kChoiceStep = 22, kAnionChoiceX = 390;
constexpr Point kCheckAt{kAnionChoiceX, 140}, kAnotherAt{kAnionChoiceX, 164}, kVerdictAt{kPanelX - 5, 246};
constexpr int kVerdictColumns = 60;
constexpr uint32_t kChoiceBox = 0xCCCCCC, kChosenBox = 0xFFCC00;

// One row per button, in the column's order from top to bottom. The table is a function-local
// static, so it lives until the program ends; click handlers hold references to its rows and
// actions and rely on that. Rows of kind Water or Reagent must list at least one action, because
// openSolutionPanel reads the first without checking.
const std::vector<TestPanel>& testPanels() {
  static const std::vector<TestPanel> panels{
      {.button = &P::watertest, .caption = "shake with water", .handler = "onwatertest", .kind = Kind::Water,
       .actions = {{"add water and shake", Test::Water}},
       .instruction = "a little of the solid is in the tube"},
      {.button = &P::heattest, .caption = "heat a sample", .handler = "onheattest", .kind = Kind::Heat,
       .instruction = "drag the tube onto the flame, then\nhold the litmus strips in its gas"},
      {.button = &P::hydroxidetest, .caption = "aqueous sodium hydroxide", .handler = "onhydroxidetest",
       .kind = Kind::Reagent,
       .actions = {{"add a few drops", Test::HydroxideDrops}, {"add it in excess", Test::HydroxideExcess}},
       .needsSolution = true, .instruction = "the tube holds a solution of the salt"},
      {.button = &P::ammoniatest, .caption = "aqueous ammonia", .handler = "onammoniatest", .kind = Kind::Reagent,
       .actions = {{"add a few drops", Test::AmmoniaDrops}, {"add it in excess", Test::AmmoniaExcess}},
       .needsSolution = true, .instruction = "the tube holds a solution of the salt"},
      {.button = &P::silvertest, .caption = "nitric acid, silver nitrate", .handler = "onsilvertest",
       .kind = Kind::Reagent, .actions = {{"add dilute nitric acid, then silver nitrate", Test::SilverNitrate}},
       .needsSolution = true, .instruction = "the tube holds a solution of the salt"},
      {.button = &P::bariumtest, .caption = "nitric acid, barium nitrate", .handler = "onbariumtest",
       .kind = Kind::Reagent, .actions = {{"add dilute nitric acid, then barium nitrate", Test::BariumNitrate}},
       .needsSolution = true, .instruction = "the tube holds a solution of the salt"},
      {.button = &P::brownringtest, .caption = "brown ring test", .handler = "onbrownringtest",
       .kind = Kind::Reagent,
       .actions = {{"add iron(II) sulphate, then sulphuric acid", Test::BrownRing}}, .needsSolution = true,
       .instruction = "the tube holds a solution of the salt"},
      {.button = &P::limewatertest, .caption = "dilute acid, limewater", .handler = "onlimewatertest",
       .kind = Kind::Reagent, .actions = {{"add dilute acid to the solid", Test::Limewater}},
       .instruction = "a little of the solid is in the tube;\nits gas is led into limewater"},
      {.button = &P::observationtable, .caption = "observation table", .handler = "onobservationtable",
       .kind = Kind::Table},
      {.button = &P::conclusion, .caption = "conclusion", .handler = "onconclusion", .kind = Kind::Conclusion},
  };
  return panels;
}

}  // namespace

// ---- words ----

std::string saltName(const mobileapp& app) { return std::string("salt ") + app.unknownletter; }

// Breaks `text` into lines of at most `columns` characters at spaces; the
// lines after the first begin with `indent`.
std::string wrap(const std::string& text, size_t columns, const std::string& indent) {
  // Words are gathered in `line` and moved to `out` when the next one does not fit. With 4 columns
  // and an indent of two spaces, "a bb ccc" gives "a bb" and then "  ccc". A word longer than the
  // room is not cut but stands on a line of its own, and a newline in `text` counts as an ordinary
  // character.
  std::string out, line;
  size_t start = 0;
  auto flush = [&] {
    if (!out.empty()) out += "\n" + indent;
    out += line;
    line.clear();
  };
  // The test is `<=` so that a text ending in a space, or an empty one, takes a last pass with an
  // empty word; `start` then becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    // While `out` is empty the first line is still being filled and has the full width; later
    // lines lose the indent's length. The subtraction is unsigned, so `indent` must be shorter
    // than `columns`.
    const size_t room = out.empty() ? columns : columns - indent.size();
    if (!line.empty() && line.size() + 1 + word.size() > room) flush();
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  // The loop flushes a line when another word pushes it out, so the last line is still waiting
  // here.
  if (!line.empty()) flush();
  return out;
}

namespace {

// ---- the observation table ----

std::string tableOf(const mobileapp& app) {
  // The rows keep the order in which the tests were first made. Each is wrapped as one text, so an
  // observation that runs over continues six spaces in, with 64 of the 70 columns left.
  std::string out = "test | observation (" + saltName(app) + ")";
  if (app.observations.empty()) return out + "\nno test made yet";
  for (const auto& row : app.observations)
    out.append("\n").append(wrap(std::string(testName(row.test)) + " | " + row.observation, kTableColumns, "      "));
  return out;
}

}  // namespace

// Works out what test `t` shows for the present unknown and puts it in four places: the
// observation list, the field beside the apparatus, the table if it is open, and the spoken
// announcement. `at` and `columns` place and wrap the field's text; the list and the speech get it
// unwrapped.
void record(mobileapp& app, Test t, Point at, int columns) {
  const Observation o = observe(app.unknown, t);
  auto& rows = app.observations;
  // A test made again overwrites its own row, so the list holds at most one row for a test and its
  // order does not change.
  auto it = std::find_if(rows.begin(), rows.end(), [t](const auto& r) { return r.test == t; });
  if (it != rows.end()) it->observation = o.text;
  else rows.push_back({t, o.text});
  if (app.confirm) {
    writeText(app.confirm, wrap(o.text, columns), at);
    // The white ground keeps the text readable over the apparatus. The field is shared and
    // outlives the panel, so the closing steps of the panels that record results turn the ground
    // off again.
    app.confirm->setBackgroundColor(0xFFFFFF);
    app.confirm->setBackground(true);
  }
  // tabletext is filled while the table panel is open and emptied when it closes; a result
  // recorded in between appears when the panel is next built.
  if (app.tabletext) app.tabletext->setText(tableOf(app));
  app.announce(std::string(testName(t)) + ": " + o.text);
}

namespace {

// A test counts as made once it has a row, so emptying the observations for a new salt makes all
// tests unmade again.
bool done(const mobileapp& app, Test t) {
  return std::any_of(app.observations.begin(), app.observations.end(), [t](const auto& r) { return r.test == t; });
}

// ---- the table ----

// The lessons' face, smaller and plain, for the longer texts.
TextFormat smallFormat() {
  // A copy of the shared format is changed, so the lessons' own 12 point bold stays as it is.
  TextFormat f = mobileapp::lessonFormat();
  f.size = kTableSize;
  f.bold = false;
  return f;
}

void openTablePanel(mobileapp& app) {
  // keep remembers the field rather than the object in it and hands the field back to be filled.
  // The close therefore releases whatever the field holds at that time.
  app.practicalpanelparts.keep(app.tabletext) = app.addSharedField(smallFormat(), kTableAt.x, kTableAt.y);
  app.tabletext->setText(tableOf(app));
  app.announce(tableOf(app));
}

// ---- the conclusion ----

// The test whose finding tells `other` from the unknown, as one sentence.
// Tests the pupil has made come first, and among them the ones that show
// the ion itself (`own`); the solid's own tests (`solid`: water, heat)
// count only where `other` is a salt a school hands out.
std::string ruledOut(const mobileapp& app, Salt other, const std::string& otherName, std::initializer_list<Test> own,
                     std::initializer_list<Test> solid) {
  const auto all = unknowns();
  // `other` is a guessed ion joined to one of the unknown's own, and that pair need not be among
  // the unknowns. For such a pair the tests of the whole solid are passed over.
  const bool real = std::find(all.begin(), all.end(), other) != all.end();
  std::optional<Test> found;
  // Goes through one list in order and stops at the first test that tells the two salts apart.
  // Once `found` is set, later calls return at once, so the order of the four calls below is the
  // order of preference.
  auto look = [&](std::initializer_list<Test> tests, bool madeOnly) {
    for (Test t : tests) {
      if (found) return;
      if (madeOnly && !done(app, t)) continue;
      // Observations are compared by key, so two results that differ in wording alone do not count
      // as evidence.
      if (observe(other, t).key != observe(app.unknown, t).key) found = t;
    }
  };
  look(own, true);
  if (real) look(solid, true);
  look(own, false);
  if (real) look(solid, false);
  // When no permitted test separates the two salts the sentence is empty, and the verdict says no
  // more than that the ion is wrong.
  if (!found) return "";
  const Test t = *found;
  std::string out = otherName + " would give: " + observe(other, t).text + " (" + testName(t) + "); " +
                    saltName(app) + " gave: " + observe(app.unknown, t).text;
  if (!done(app, t)) out += " (a test not made yet)";
  return out;
}

// The two ions are judged apart, one line for each. A wrong cation is tried together with the
// unknown's true anion, and a wrong anion with its true cation, so a difference that is found
// comes from the one ion being judged.
std::string verdictOf(const mobileapp& app) {
  if (!app.chosencation || !app.chosenanion) return "choose a cation and an anion first";
  const Salt x = app.unknown;
  std::string out;
  if (*app.chosencation == x.cation) {
    out = std::string("cation: right, ") + saltName(app) + " holds " + cation(x.cation).name + " ions";
  } else {
    const Cation g = *app.chosencation;
    out = std::string("cation: wrong. ") +
          ruledOut(app, {g, x.anion}, std::string(cation(g).name) + " ions",
                   {Test::HydroxideDrops, Test::HydroxideExcess, Test::AmmoniaDrops, Test::AmmoniaExcess},
                   {Test::Water, Test::Heating, Test::Dissolving});
  }
  out += "\n";
  if (*app.chosenanion == x.anion) {
    out += std::string("anion: right, ") + saltName(app) + " holds " + anion(x.anion).name + " ions";
  } else {
    const Anion g = *app.chosenanion;
    out += std::string("anion: wrong. ") +
           ruledOut(app, {x.cation, g}, std::string(anion(g).name) + " ions",
                    {Test::SilverNitrate, Test::BariumNitrate, Test::BrownRing, Test::Limewater},
                    {Test::Water, Test::Heating, Test::Dissolving});
  }
  return out;
}

// Repaints the whole column so that the button at index `chosen` alone is lit; -1 lights none.
// `names` must run parallel to `buttons` and be at least as long.
void markChoices(const std::vector<std::shared_ptr<videobutton>>& buttons, int chosen,
                 const std::vector<std::string>& names) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto& b = buttons[i];
    if (!b) continue;
    const bool on = static_cast<int>(i) == chosen;
    // Without the clear, each repaint would add another rectangle over the former ones.
    b->graphics().clear();
    b->graphics().beginFill(on ? kChosenBox : kChoiceBox, 1);
    // The box is as wide as the caption and 20 high, which leaves a gap of 2 in rows 22 apart.
    b->graphics().drawRect(0, 0, b->buttonlabel->width(), 20);
    b->graphics().endFill();
    // The choice is also put in the accessible name, since a colour tells nothing to a pupil who
    // listens to the page.
    b->setAccessibleName(on ? names[i] + ", chosen" : names[i]);
  }
}

// Declared ahead because the handler of "another salt" below calls it.
void drawUnknown(mobileapp& app);

// Built on the first call and in the order of cations(), so one index serves for the ion, its
// caption and its button.
const std::vector<std::string>& cationNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& c : cations()) out.push_back(std::string(c.name) + " ions");
    return out;
  }();
  return names;
}

const std::vector<std::string>& anionNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& a : anions()) out.push_back(std::string(a.name) + " ions");
    return out;
  }();
  return names;
}

// The choices live in the stage object, not in the panel, so they outlast a close: reopening marks
// them again, while the verdict field starts empty.
void openConclusionPanel(mobileapp& app) {
  auto& parts = app.practicalpanelparts;
  double y = kActionAt.y;
  // Kept by reference until the close: no growing once kept.
  app.cationchoices.reserve(cations().size());
  app.anionchoices.reserve(anions().size());
  for (size_t i = 0; i < cations().size(); ++i) {
    auto& slot = app.cationchoices.emplace_back();
    parts.keep(slot) = app.addButton(cationNames()[i], kPanelX, y, "onchoosecation", [&app, i] {
      // The whole column is repainted rather than this button alone, so the former choice loses
      // its mark.
      app.chosencation = cations()[i].ion;
      markChoices(app.cationchoices, static_cast<int>(i), cationNames());
    });
    slot->setHandCursor(true);
    y += kChoiceStep;
  }
  // The second column starts again at the top, beside the first.
  y = kActionAt.y;
  for (size_t i = 0; i < anions().size(); ++i) {
    auto& slot = app.anionchoices.emplace_back();
    parts.keep(slot) = app.addButton(anionNames()[i], kAnionChoiceX, y, "onchooseanion", [&app, i] {
      app.chosenanion = anions()[i].ion;
      markChoices(app.anionchoices, static_cast<int>(i), anionNames());
    });
    slot->setHandCursor(true);
    y += kChoiceStep;
  }
  // Finds the row of a chosen ion, or -1 when nothing is chosen, which markChoices takes as no
  // button lit.
  auto index = [](auto chosen, auto rows) {
    if (!chosen) return -1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].ion == *chosen) return static_cast<int>(i);
    return -1;
  };
  markChoices(app.cationchoices, index(app.chosencation, cations()), cationNames());
  markChoices(app.anionchoices, index(app.chosenanion, anions()), anionNames());
  parts.keep(app.verdict) = app.addSharedField(smallFormat(), kVerdictAt.x, kVerdictAt.y);
  parts.keep(app.checkanswer) = app.addButton("check", kCheckAt.x, kCheckAt.y, "oncheckanswer", [&app] {
    const std::string v = verdictOf(app);
    std::string shown;
    size_t start = 0;
    // The verdict's lines are wrapped one at a time because wrap breaks at spaces and does not
    // know a newline. Lines after the first of each part have 57 of the 60 columns. The speech
    // below gets the unwrapped verdict.
    while (start <= v.size()) {
      size_t end = v.find('\n', start);
      if (end == std::string::npos) end = v.size();
      if (!shown.empty()) shown.append("\n");
      shown.append(wrap(v.substr(start, end - start), kVerdictColumns, "   "));
      start = end + 1;
    }
    app.verdict->setText(shown);
    app.announce(v);
  });
  app.checkanswer->setHandCursor(true);
  parts.keep(app.anothersalt) = app.addButton("another salt", kAnotherAt.x, kAnotherAt.y, "onanothersalt", [&app] {
    // drawUnknown resets the choices but does not touch this panel's objects, so the old verdict
    // and the marks are taken away here.
    drawUnknown(app);
    app.verdict->setText("");
    markChoices(app.cationchoices, -1, cationNames());
    markChoices(app.anionchoices, -1, anionNames());
  });
  app.anothersalt->setHandCursor(true);
  // The release steps refer to the elements of these vectors, so the vectors are cleared after
  // those steps have run. Clearing also lets the next opening start at index 0 within the reserved
  // room.
  parts.then([&app] {
    app.cationchoices.clear();
    app.anionchoices.clear();
  });
}

// ---- the unknown ----

void drawUnknown(mobileapp& app) {
  const auto all = unknowns();
  // No label yet means the page is being built, when app.unknown holds no earlier salt that would
  // have to be left out.
  const bool first = !app.unknownlabel;
  // A new salt is never the one before it.
  std::vector<Salt> from;
  for (const Salt& s : all)
    if (first || !(s == app.unknown)) from.push_back(s);
  // The candidates must not be empty: a redraw needs at least one salt in unknowns() besides the
  // present one.
  const Salt next = from[randomBelow(static_cast<uint32_t>(from.size()))];
  app.unknown = next;
  // The first letter is drawn at random and later salts take the next one: K is followed by L, and
  // after Z (25 + 1) % 26 gives 0, which is A again.
  app.unknownletter = first ? static_cast<char>('A' + randomBelow(26))
                            : static_cast<char>('A' + (app.unknownletter - 'A' + 1) % 26);
  // From here on all that the pupil found out or chose for the former salt is dropped, so no old
  // row can be read as evidence about the new one.
  app.unknowndissolved = false;
  app.observations.clear();
  app.chosencation.reset();
  app.chosenanion.reset();
  if (app.unknownlabel) app.unknownlabel->setText("the unknown: " + saltName(app));
  if (!first) app.announce("a new unknown: " + saltName(app));
}

// All the page's buttons share the flag `showing`, so one panel is open at a time. The next button
// is null because no page follows from here. The vector of buttons is a temporary that lasts until
// the call returns.
void togglePracticalPanel(mobileapp& app, const TestPanel& p) {
  app.toggleTopicPanel(
      app.showing, buttonsOf(app, testPanels()), (app.*p.button).get(), nullptr,
      [&app, &p] {
        switch (p.kind) {
          case Kind::Water:
          case Kind::Reagent: openSolutionPanel(app, p); break;
          case Kind::Heat: openHeatingPanel(app, p); break;
          case Kind::Table: openTablePanel(app); break;
          case Kind::Conclusion: openConclusionPanel(app); break;
        }
      },
      [&app] { app.practicalpanelparts.releaseAll(); });
}

}  // namespace

}  // namespace saltlab::practical

namespace saltlab {

using namespace practical;

void mobileapp::onnextpracticalbutton() {
  // The classroom's media and objects: the pupil has left the class. The
  // connection goes first, so no late report writes into a released field.
  instream.reset();
  outstream.reset();
  netconnection.reset();
  groups.reset();
  // The code field is disposed while the pointer is still held, and then let go.
  if (classcode) classcode->dispose();
  classcode.reset();
  release(join);
  release(classcodebox);
  release(joinstate);
  release(nobodyview);
  release(zoomicon);
  release(localview);
  release(remoteview);
  release(localframe);
  release(remoteframe);
  release(nextpracticalbutton);
  reclaimMemory();

  setTitle("practical test: identify an unknown salt");
  // Comes before the label is made, because drawUnknown takes a missing label as the sign of the
  // first draw.
  drawUnknown(*this);

  double y = kFirstButtonY;
  for (const auto& p : testPanels()) {
    // The buttons belong to practicalparts, the page's own list; practicalpanelparts is emptied
    // whenever a panel closes and would take them with it.
    auto& button = practicalparts.keep(this->*p.button);
    button = addButton(p.caption, kButtonX, y, p.handler, [this, &p] { togglePracticalPanel(*this, p); });
    button->setHandCursor(true);
    y += kButtonStep;
  }
  practicalparts.keep(unknownlabel) = addSharedField(lessonFormat(), kUnknownAt.x, kUnknownAt.y);
  // On the first draw there was no label to write to, so the text is set here, in the same words
  // that drawUnknown uses for later salts.
  unknownlabel->setText("the unknown: " + std::string("salt ") + unknownletter);
}

}  // namespace saltlab
