// The twelve ion panels as rows. Quoted texts are the lesson's own, kept as
// they are written.
#include "app/ion_panels.h"

#include "app/mobileapp.h"

namespace saltlab::ions {

namespace {

using A = IonPage;

// Colours the pupil must read at once.
constexpr uint32_t kDirtyGreen = 0x5A7A3A;  // iron(II) hydroxide, before the air browns it
// Both iron(III) rows use it in three places: for the liquid and for the precipitate as the drop
// lands, and as the colour of the Tinting timer that follows. The three entries of a row belong
// together, so change the shade here and not in one of them; otherwise the timer would work
// towards a different colour from the one the landing gave.
constexpr uint32_t kRedBrown = 0x9A3A12;    // iron(III) hydroxide
// The copper(II) rows for sodium hydroxide and ammonia tint liquid and precipitate with it as the
// drop lands. For sodium hydroxide it is the final colour. For ammonia it is only the first stage,
// since the timer's completion tints the liquid with kDeepBlue. Keep the two blues well apart, or
// the change that the ammonia observation describes cannot be seen.
constexpr uint32_t kPaleBlue = 0x80C8FF;    // copper(II) hydroxide
// Used once, in the completion of the copper(II) ammonia timer, and on the liquid only, because
// the precipitate is hidden in the step before. Its blue channel is full like that of kPaleBlue,
// while red and green fall from 128 and 200 to 40 and 72, which makes it the deeper of the two.
constexpr uint32_t kDeepBlue = 0x2848FF;    // the copper(II) ammine complex in excess ammonia
// Only the sodium carbonate dropper of the copper(II) panel uses it, for precipitate and liquid
// alike. Its green channel, 184, stays above its blue, 150, so that it agrees with the observation
// "green precipitate forms" and differs from the hydroxide's pale blue in the first two beakers.
constexpr uint32_t kBlueGreen = 0x38B896;   // copper(II) carbonate
// The sample solutions that are not colourless.
constexpr uint32_t kCopperSolution = 0x3C8CFF;   // copper(II) ions: blue
// The iron(II) panel's colour before any reagent lands; the landing then tints the liquid with
// kDirtyGreen. It is much the lighter of the two greens (its green channel is 230 against 122), so
// the pupil can see that something has happened.
constexpr uint32_t kIronIISolution = 0xB4E6AA;   // iron(II) ions: pale green
// The iron(III) panel's starting colour, replaced in a beaker by kRedBrown when the drop lands.
// Only the iron(II), iron(III) and copper(II) panels set a solution colour; the other nine rows
// leave that setting at its default.
constexpr uint32_t kIronIIISolution = 0xC88C32;  // iron(III) ions: yellow-brown

// Shared by the first slot of seven cation panels. The lead(II) panel does not use it: its row
// spells the same words with a line break, so a change of wording here has to be repeated there.
constexpr const char* kSodiumHydroxide = "contains sodium hydroxide solution";
// Shared by the second slot of the same seven panels; here too the lead(II) row has its own broken
// version of the text.
constexpr const char* kAmmonia = "contains ammonia solution";
// Used by the third slot of the magnesium and copper(II) panels, the only cation panels with three
// droppers. Those are also the two panels that list a carbonate equation.
constexpr const char* kSodiumCarbonate = "contains sodium carbonate solution";

// These four steps need no colour, object or tint, so one constant of each serves all rows; steps
// that need one are written out in their row. The place of this step in a list matters for reading
// the sequence: the iron rows tint first and then show the precipitate, the copper(II) rows show
// it first and tint it afterwards. With calcium and ammonia it stands in the timer's completion
// instead of the arrival, which is what delays the precipitate.
const Step kShow{.act = Act::ShowPrecipitate};
// Goes with a row's observation text. Each row that has such a text has this step exactly once: in
// its arrival if it has no timer, otherwise in the timer's completion, so that the pupil reads the
// result after the change has run. The sulphate and chloride rows have neither the text nor the
// step. A new row needs both or neither.
const Step kObserve{.act = Act::Observe};
// Found in the arrival of exactly those ten rows that set a timer, and always as the last step, so
// tints and precipitate are in place before the timed change begins. A row that sets a timer
// without this step would have nothing in its lists to start it.
const Step kStart{.act = Act::StartTimer};
// Belongs to a timer's completion, never to an arrival. It comes first there, except with
// copper(II) and ammonia, where the precipitate is hidden and the liquid tinted before it.
const Step kStop{.act = Act::StopTimer};

}  // namespace

// The three places are shared by all panels, so an edit here moves the pieces of every ion. The
// array counts from 0 while the rows of ionSlots count their slots from 1: slot 1 belongs to the
// first entry. The iron(II) panel shows the match: its slot 1 ends by showing brownppt, placed at
// 116, 274, and the liquid of the first entry lies at 116, 275.
const std::array<SlotLayout, 3>& slotLayout() {
  // Entries hold pointers to members of IonPage, not objects, so the table can be built before any
  // panel is open and stays valid when the fields are refilled. The places follow no fixed step:
  // the droppers stand at x 109, 185 and 305, gaps of 76 and then 120. To move a slot, shift its
  // dropper, both drop points, beaker, liquid and precipitate together, and with the first two
  // slots also the brown surfaces in the iron(II) row, which carry their own coordinates.
  static const std::array<SlotLayout, 3> slots{{
      {.dropper = &A::dropperone, .dropperAt = {109, 130},
       .drop = &A::waterdropone, .dropStart = {133, 168}, .dropRest = {133, 163},
       .beaker = &A::beakerone, .beakerAt = {118, 200},
       .liquid = &A::waterdropping, .liquidAt = {116, 275},
       .precipitate = &A::whitesolid, .precipitateAt = {110.6, 269.3},
       .fall = &A::dropfallone, .clickName = "ondropperone"},
      {.dropper = &A::droppertwo, .dropperAt = {185, 130.75},
       .drop = &A::waterdroptwo, .dropStart = {208, 167}, .dropRest = {209.5, 162.55},
       .beaker = &A::beakertwo, .beakerAt = {200, 200},
       .liquid = &A::waterdroppingtwo, .liquidAt = {196, 274},
       .precipitate = &A::whitesolidone, .precipitateAt = {190, 269.3},
       .fall = &A::dropfalltwo, .clickName = "ondroppertwo"},
      {.dropper = &A::dropperthree, .dropperAt = {305, 130},
       .drop = &A::waterdropthree, .dropStart = {329, 164}, .dropRest = {329, 164.3},
       .beaker = &A::beakerthree, .beakerAt = {320, 200},
       .liquid = &A::waterdroppingthree, .liquidAt = {318, 274},
       .precipitate = &A::whitesolidtwo, .precipitateAt = {308, 269.3},
       .fall = &A::dropfallthree, .clickName = "ondropperthree"},
  }};
  // The reference stays good for the rest of the program, because the array is a function-local
  // static; it is built once, at the first call, and later calls return the same object.
  return slots;
}

// A row describes what a panel has before any dropper is used: its button, the equations it may
// show, extra pictures and the colour of its solution. What the droppers do is in ionSlots, whose
// rows point back here through the same button field. An equation or extra picture named by a slot
// must also be listed in that panel's row here, as all of them now are; a field listed nowhere
// would have no artwork described for it.
std::span<const IonPanel> ionPanels() {
  // Equations may share a place, and then the slot rows must keep them from lying on each other.
  // Zinc has two at Place::Lower: its sodium hydroxide slot shows zcq and hides znamine, its
  // ammonia slot does the reverse. Copper(II) does likewise with coppera and coppercarbonateeqn.
  // The two sulphate and the two chloride equations name no place, so each pair falls on the same
  // default and each slot hides the other one. When adding an equation to an occupied place, add
  // it to the hides of the neighbouring slots.
  static const std::vector<IonPanel> panels{
      {.button = &A::mag, .caption = "Magnesium ions", .handler = "onmag", .column = Column::Cation,
       .equations = {{.field = &A::mgco, .symbol = "mgcarbonateequation", .scaleX = 0.6, .place = Place::Upper},
                     {.field = &A::mgion, .symbol = "mgionequation", .scaleX = 0.6, .place = Place::Lower}}},
      {.button = &A::cal, .caption = "Calicium ions", .handler = "oncal", .column = Column::Cation,
       .equations = {{.field = &A::caion, .symbol = "caliciumion", .scaleX = 0.6}}},
      {.button = &A::alu, .caption = "Aluminium ions", .handler = "onalu", .column = Column::Cation,
       .equations = {{.field = &A::alion, .symbol = "aluminiumion", .scaleX = 0.6, .place = Place::Upper},
                     {.field = &A::alionc, .symbol = "alcomplexion", .scaleX = 0.6, .place = Place::Lower}}},
      {.button = &A::zin, .caption = "Zinc ions", .handler = "onzin", .column = Column::Cation,
       .equations = {{.field = &A::zeq, .symbol = "zincion", .scaleX = 0.6, .place = Place::Upper},
                     {.field = &A::zcq, .symbol = "zinccomplex", .scaleX = 0.6, .place = Place::Lower},
                     {.field = &A::znamine, .symbol = "zincaminecomplex", .scaleX = 0.5, .place = Place::Lower}}},
      {.button = &A::iron22, .caption = "iron(II) ions", .handler = "oniron22", .column = Column::Cation,
       .equations = {{.field = &A::ironiieqn, .symbol = "ironionii", .scaleX = 0.6, .place = Place::Upper},
                     {.field = &A::ironoxidationeqn, .symbol = "ironiioxidation", .scaleX = 0.6,
                      .place = Place::Lower}},
       .extras = {{.field = &A::brownppt, .picture = "brownsurface", .at = {116, 274}, .blend = BlendMode::Overlay},
                  {.field = &A::brownppt2, .picture = "brownsurface", .at = {203, 274},
                   .blend = BlendMode::Overlay}},
       .solution = kIronIISolution},
      {.button = &A::iron3, .caption = "iron(III)", .handler = "oniron3", .column = Column::Cation,
       .equations = {{.field = &A::Ironiiieqn, .symbol = "ironiiieqn", .scaleX = 0.6}},
       .solution = kIronIIISolution},
      // Lead(II) hydroxide dissolves in excess hydroxide as the zinc and
      // aluminium ones do, so it shows the same pair of equations.
      {.button = &A::lead, .caption = "lead(II)", .handler = "onlead", .column = Column::Cation,
       .equations = {{.field = &A::pbeqn, .symbol = "leadohion", .scaleX = 0.6, .place = Place::Upper},
                     {.field = &A::pbcq, .symbol = "leadcomplexion", .scaleX = 0.6, .place = Place::Lower}}},
      {.button = &A::cup, .caption = "copper(II)", .handler = "oncup", .column = Column::Cation,
       .equations = {{.field = &A::cueqn, .symbol = "copperiioh", .scaleX = 0.6, .place = Place::Upper},
                     {.field = &A::coppercarbonateeqn, .symbol = "copperioncarbonate", .scaleX = 0.6,
                      .place = Place::Lower},
                     {.field = &A::coppera, .symbol = "copperamine", .scaleX = 0.5, .place = Place::Lower}},
       .solution = kCopperSolution},
      {.button = &A::sulphateion, .caption = "sulphate ion", .handler = "onsulphateion", .column = Column::Anion,
       .equations = {{.field = &A::leadsulphat, .symbol = "leadso", .scaleX = 0.6},
                     {.field = &A::bariumsulphate, .symbol = "bariumatom", .scaleX = 0.6}}},
      {.button = &A::chlorideion, .caption = "Chloride ion", .handler = "onchlorideion", .column = Column::Anion,
       .equations = {{.field = &A::lcppt, .symbol = "pbclion", .scaleX = 0.6},
                     {.field = &A::ppt, .symbol = "agion", .scaleX = 0.6}}},
      {.button = &A::nitrateion, .caption = "Nitrate ion", .handler = "onnitrateion", .column = Column::Anion},
      // Its button stands where the reagents are written on the other panels.
      {.button = &A::carbonateion, .caption = "carbonate ion", .handler = "oncarbonateion",
       .column = Column::Anion, .reagentAt = {395, 141}},
  };
  // The caller gets a view, not a copy. It stays valid because the vector is static and const: it
  // outlives the call, and no later change can make it move its rows.
  return panels;
}

// A row is found by its panel and slot together, and each such pair occurs once among the 29 rows.
// Slots are numbered from 1 without gaps: magnesium, copper(II), chloride, nitrate and carbonate
// have three, the other seven panels two. A slot with no row here has no dropper text, steps or
// observation, so a third reagent for a panel means one more row with slot 3.
std::span<const IonSlot> ionSlots() {
  // Take copper(II) with ammonia as the example. The row shows cueqn and coppera and hides the
  // carbonate equation. The landing shows the precipitate, tints it and the liquid pale blue and
  // starts coppertimerone. After 8 repeats of shrinking and fading, the completion hides the
  // precipitate, turns the liquid deep blue, stops the timer and gives the observation. Each
  // tinted row has a tint field of its own, so two beakers of one panel do not overwrite each
  // other's. Designated initializers must keep the order in which IonSlot declares its members, so
  // a new setting cannot be added just anywhere.
  static const std::vector<IonSlot> slots{
      // ---- magnesium ----
      {.panel = &A::mag, .slot = 1, .motion = "onstartmoving", .dropper = "sodium hydroxide dropper",
       .reagent = kSodiumHydroxide, .shows = {&A::mgion}, .hides = {&A::mgco}, .arrival = {kShow, kObserve},
       .observation = "white precipiate insoluble in\nexcess sodium hydroxide\nsolution"},
      {.panel = &A::mag, .slot = 2, .motion = "onstartmovingtwo", .dropper = "ammonia dropper",
       .reagent = kAmmonia, .shows = {&A::mgion}, .hides = {&A::mgco}, .arrival = {kShow, kObserve},
       .observation = "white precipiate insoluble in\nexcess ammonia\nas shown by the equationof reaction below"},
      {.panel = &A::mag, .slot = 3, .motion = "onstartmovingthree", .dropper = "sodium carbonate dropper",
       .reagent = kSodiumCarbonate, .shows = {&A::mgco}, .hides = {&A::mgion}, .arrival = {kShow, kObserve},
       .observation = "white precipiate formed\nas shown by the equation\nof reaction below"},

      // ---- calcium ----
      {.panel = &A::cal, .slot = 1, .motion = "startmovingcalicum", .dropper = "sodium hydroxide dropper",
       .reagent = kSodiumHydroxide, .shows = {&A::caion}, .arrival = {kShow, kObserve},
       .observation =
           "white precipitate formed\ninsoluble in\nexcess sodium hydroxide\nas shown by the equationof reaction "
           "below"},
      {.panel = &A::cal, .slot = 2, .motion = "onstartmovingcalicumtwo", .dropper = "ammonia dropper",
       .reagent = kAmmonia, .shows = {&A::caion}, .arrival = {kStart},
       .timer = TimedChange{.timer = &A::caliciumtimer, .repeats = 5, .kind = TickKind::DelayedAppearance,
                            .tick = "calciumtimerstart", .complete = "calciumtimerend",
                            .completion = {kStop, kObserve, kShow, {.act = Act::SlightPrecipitate}},
                            .keeps = Keeps::Both},
       .observation = "white precipitate formed\nafter sometime\nas shown by the equationof reaction below"},

      // ---- aluminium ----
      {.panel = &A::alu, .slot = 1, .motion = "startmovingaluminium", .dropper = "sodium hydroxide dropper",
       .reagent = kSodiumHydroxide, .shows = {&A::alion, &A::alionc}, .arrival = {kShow, kStart},
       .timer = TimedChange{.timer = &A::aluminiumtimer, .repeats = 8, .kind = TickKind::Fading,
                            .tick = "onaluminiumtimerstart", .complete = "onaluminiumtimerend",
                            .completion = {kStop, kObserve}, .keeps = Keeps::Neither},
       .observation = "white precipitate soluble in\nexcess sodium hydroxide\nto give colourless\nas shown by the "
                      "equation ofreaction below"},
      {.panel = &A::alu, .slot = 2, .motion = "startmovingaluminiumtwo", .dropper = "ammonia dropper",
       .reagent = kAmmonia, .shows = {&A::alion}, .hides = {&A::alionc}, .arrival = {kShow, kObserve},
       .observation =
           "white precipitate  insoluble in\nexcess  ammonia solution\nas shown by equation of\nreaction below"},

      // ---- zinc ----
      {.panel = &A::zin, .slot = 1, .motion = "startmovingzinc", .dropper = "sodium hydroxide dropper",
       .reagent = kSodiumHydroxide, .shows = {&A::zeq, &A::zcq}, .hides = {&A::znamine}, .arrival = {kShow, kStart},
       .timer = TimedChange{.timer = &A::zinctimerone, .repeats = 8, .kind = TickKind::Fading,
                            .tick = "onzinctimerstartone", .complete = "onzinctimerendone",
                            .completion = {kStop, kObserve}, .keeps = Keeps::CompletionOnly},
       .observation = "white precipitate soluble in excess\nsodium hydroxide to give\n acolourless soluiton as shown  "
                      "by the\nequation below"},
      {.panel = &A::zin, .slot = 2, .motion = "startmovingzinctwo", .dropper = "ammonia dropper",
       .reagent = kAmmonia, .shows = {&A::zeq, &A::znamine}, .hides = {&A::zcq}, .arrival = {kShow, kStart},
       .timer = TimedChange{.timer = &A::zinctimertwo, .repeats = 8, .kind = TickKind::Fading,
                            .tick = "onzinctimertwostart", .complete = "onzinctimertwoend",
                            .completion = {kStop, kObserve}, .keeps = Keeps::CompletionOnly},
       .observation = "white precipitate soluble in excess\nammonia solution to give\n acolourless soluiton as shown  "
                      "by the\nequation below"},

      // ---- iron(II) ----
      {.panel = &A::iron22, .slot = 1, .motion = "startmovingironii", .dropper = "sodium hydroxide dropper",
       .reagent = kSodiumHydroxide, .shows = {&A::ironiieqn, &A::ironoxidationeqn},
       .arrival = {{.act = Act::TintLiquid, .colour = kDirtyGreen, .tint = &A::ironcolortransform},
                   {.act = Act::TintPrecipitate, .colour = kDirtyGreen, .tint = &A::ironcolortransform},
                   kShow, kStart},
       .timer = TimedChange{.timer = &A::irontimerone, .repeats = 8, .kind = TickKind::Tinting,
                            .tick = "irontimeronestart", .complete = "irontimeroneend", .colour = kDirtyGreen,
                            .tint = &A::ironcolortransform,
                            .completion = {kStop, kObserve, {.act = Act::Show, .object = &A::brownppt}},
                            .keeps = Keeps::CompletionOnly},
       // A line break before "as", as in the ammonia beaker's text: on one
       // line the observation ran far past the edge of the screen.
       .observation = "a dirty green precipitate insoluble\nin excess sodium hydroxide solution\non standing turns "
                      "brown at the surface\nas shown by the equation of reaction below"},
      {.panel = &A::iron22, .slot = 2, .motion = "startmovingirontwo", .dropper = "ammonia dropper",
       // Its observation points to the equation below: the air's oxidation of it.
       .reagent = kAmmonia, .shows = {&A::ironiieqn, &A::ironoxidationeqn},
       .arrival = {{.act = Act::TintLiquid, .colour = kDirtyGreen, .tint = &A::ironcolorammonia},
                   {.act = Act::TintPrecipitate, .colour = kDirtyGreen, .tint = &A::ironcolorammonia},
                   kShow, kStart},
       .timer = TimedChange{.timer = &A::irontimerammonia, .repeats = 8, .kind = TickKind::Tinting,
                            .tick = "irontimerammoniastart", .complete = "irontimerammoniaend",
                            .colour = kDirtyGreen, .tint = &A::ironcolorammonia,
                            .completion = {kStop, kObserve, {.act = Act::Show, .object = &A::brownppt2}},
                            .keeps = Keeps::Both},
       .observation = "a dirty green precipitate insoluble\nin excess ammomia solution\non standing turns brown at the "
                      "surface\nas shown by the equation of reaction below"},

      // ---- iron(III) ----
      {.panel = &A::iron3, .slot = 1, .motion = "startmovingiron", .dropper = "sodium hydroxide dropper",
       .reagent = kSodiumHydroxide, .shows = {&A::Ironiiieqn},
       .arrival = {{.act = Act::TintLiquid, .colour = kRedBrown, .tint = &A::ironthreecolortransform},
                   {.act = Act::TintPrecipitate, .colour = kRedBrown, .tint = &A::ironthreecolortransform},
                   kShow, kStart},
       .timer = TimedChange{.timer = &A::ironthreetimer, .repeats = 8, .kind = TickKind::Tinting,
                            .tick = "onironthreetimerstart", .complete = "onironthreetimerend",
                            .colour = kRedBrown, .tint = &A::ironthreecolortransform,
                            .completion = {kStop, kObserve}, .keeps = Keeps::Both},
       .observation = "A brown precipitate\ninsoluble in excess sodium hydroxide"},
      {.panel = &A::iron3, .slot = 2, .motion = "startmovingiron3", .dropper = "ammonia dropper",
       .reagent = kAmmonia, .shows = {&A::Ironiiieqn},
       .arrival = {{.act = Act::TintLiquid, .colour = kRedBrown, .tint = &A::ironthreecolortransformtwo},
                   {.act = Act::TintPrecipitate, .colour = kRedBrown, .tint = &A::ironthreecolortransformtwo},
                   kShow, kStart},
       .timer = TimedChange{.timer = &A::ironthreetimerpart, .repeats = 8, .kind = TickKind::Tinting,
                            .tick = "onironthreetimerpartstart", .complete = "onironthreetimerpartend",
                            .colour = kRedBrown, .tint = &A::ironthreecolortransformtwo,
                            .completion = {kStop, kObserve}, .keeps = Keeps::Both},
       .observation = "A brown precipitate\ninsoluble in excess ammonia \nsolution"},

      // ---- lead(II) ----
      {.panel = &A::lead, .slot = 1, .motion = "startmovinglead", .dropper = "sodium hydroxide dropper",
       .reagent = "contains sodium hydroxide\nsolution", .shows = {&A::pbeqn, &A::pbcq}, .arrival = {kShow, kStart},
       .timer = TimedChange{.timer = &A::leadiitimer, .repeats = 8, .kind = TickKind::ShrinkingFading,
                            .tick = "onleadtimerstartone", .complete = "onleadtimerendone",
                            .completion = {kStop, kObserve}, .keeps = Keeps::Both},
       .observation =
           "white precipitate soluble in\nexcess sodium hydroxide to\nsolution to give acolourless\nsolution"},
      {.panel = &A::lead, .slot = 2, .motion = "startmovingleadtwo", .dropper = "ammonia dropper",
       .reagent = "contains ammonia\nsolution", .shows = {&A::pbeqn}, .hides = {&A::pbcq}, .arrival = {kShow, kObserve},
       .observation = "white precipitate insoluble in \nexcess ammonia solution\n"},

      // ---- copper(II) ----
      // Sodium hydroxide gives the hydroxide only: the carbonate's equation
      // belongs to the sodium carbonate dropper.
      {.panel = &A::cup, .slot = 1, .motion = "startmovingcopper", .dropper = "sodium hydroxide dropper",
       .reagent = kSodiumHydroxide, .shows = {&A::cueqn}, .hides = {&A::coppera, &A::coppercarbonateeqn},
       .arrival = {kShow,
                   {.act = Act::TintLiquid, .colour = kPaleBlue, .tint = &A::coppercolorchangeone},
                   {.act = Act::TintPrecipitate, .colour = kPaleBlue, .tint = &A::coppercolorchangeone},
                   kObserve},
       .observation = "Apale blue precipitate insoluble in excess\nsodium hydroxide"},
      {.panel = &A::cup, .slot = 2, .motion = "startmovingcoppertwo", .dropper = "ammonia dropper",
       .reagent = kAmmonia, .shows = {&A::cueqn, &A::coppera}, .hides = {&A::coppercarbonateeqn},
       .arrival = {kShow,
                   {.act = Act::TintLiquid, .colour = kPaleBlue, .tint = &A::coppercolorchange},
                   {.act = Act::TintPrecipitate, .colour = kPaleBlue, .tint = &A::coppercolorchange},
                   kStart},
       .timer = TimedChange{.timer = &A::coppertimerone, .repeats = 8, .kind = TickKind::ShrinkingFading,
                            .tick = "oncoppertimeronestart", .complete = "oncoppertimeroneend",
                            .completion = {{.act = Act::HidePrecipitate},
                                           {.act = Act::TintLiquid, .colour = kDeepBlue, .tint = &A::coppercolorchange},
                                           kStop, kObserve},
                            .keeps = Keeps::CompletionOnly},
       .observation = "Apale blue precipitate soluble in excess\nammonia solution to give adeep\nblue solution"},
      {.panel = &A::cup, .slot = 3, .motion = "startmovingcopperthree", .dropper = "sodium carbonate dropper",
       .reagent = kSodiumCarbonate, .shows = {&A::coppercarbonateeqn}, .hides = {&A::cueqn, &A::coppera},
       .arrival = {kShow,
                   {.act = Act::TintPrecipitate, .colour = kBlueGreen, .tint = &A::coppercolorchangetwo},
                   {.act = Act::GrowPrecipitate},
                   {.act = Act::TintLiquid, .colour = kBlueGreen, .tint = &A::coppercolorchangetwo},
                   kObserve},
       .observation = "green precipitate forms"},

      // ---- sulphate ----
      {.panel = &A::sulphateion, .slot = 1, .motion = "startmovingsulphate", .dropper = "lead(II) nitrate dropper",
       .reagent = "contains lead(ii) nitrate solution", .shows = {&A::leadsulphat}, .hides = {&A::bariumsulphate},
       .arrival = {kShow}},
      {.panel = &A::sulphateion, .slot = 2, .motion = "startmovingsulphateone", .dropper = "barium nitrate dropper",
       .reagent = "contains barium nitrate solution", .shows = {&A::bariumsulphate}, .hides = {&A::leadsulphat},
       .arrival = {kShow}},

      // ---- chloride: the equation follows the drop that landed last ----
      {.panel = &A::chlorideion, .slot = 1, .motion = "startmovingchloride", .dropper = "lead(II) nitrate dropper",
       .reagent = "contains lead(II) nitrate solution",
       .arrival = {kShow, {.act = Act::Show, .object = &A::lcppt}, {.act = Act::Hide, .object = &A::ppt}}},
      {.panel = &A::chlorideion, .slot = 2, .motion = "startmovingchlorideone", .dropper = "silver nitrate dropper",
       .reagent = "contains sliver nitrate solution",
       .arrival = {kShow, {.act = Act::Show, .object = &A::ppt}, {.act = Act::Hide, .object = &A::lcppt}}},
      // Acidified silver nitrate, the test as it is set: silver chloride.
      {.panel = &A::chlorideion, .slot = 3, .motion = "startmovingchloridetwo",
       .dropper = "acidified silver nitrate dropper",
       .reagent = "contains acidified silver\nnitrate solution",
       .arrival = {kShow, {.act = Act::Show, .object = &A::ppt}, {.act = Act::Hide, .object = &A::lcppt}}},

      // ---- nitrate: every nitrate is soluble, so no reagent precipitates one ----
      // The other anions' reagents: none of them precipitates a nitrate.
      {.panel = &A::nitrateion, .slot = 1, .motion = "startmovingnitrate", .dropper = "barium nitrate dropper",
       .reagent = "contains barium nitrate solution", .arrival = {kObserve},
       .observation = "no precipitate with barium\nnitrate: all nitrates are\nsoluble; the brown-ring test\non the next page confirms it"},
      {.panel = &A::nitrateion, .slot = 2, .motion = "startmovingnitrateone", .dropper = "silver nitrate dropper",
       .reagent = "contains silver nitrate solution", .arrival = {kObserve},
       .observation = "no precipitate with silver\nnitrate: all nitrates are\nsoluble; the brown-ring test\non the next page confirms it"},
      {.panel = &A::nitrateion, .slot = 3, .motion = "startmovingnitratetwo", .dropper = "lead(II) nitrate dropper",
       .reagent = "contains lead(II) nitrate solution", .arrival = {kObserve},
       .observation = "no precipitate with lead(II)\nnitrate: all nitrates are\nsoluble; the brown-ring test\non the next page confirms it"},

      // ---- carbonate ----
      {.panel = &A::carbonateion, .slot = 1, .motion = "startmovingcarbonate", .dropper = "dilute nitric acid dropper",
       .reagent = "contains dilute nitric acid", .arrival = {kObserve},
       .observation = "effervescence: carbon\ndioxide is given off and\nturns limewater milky;\nno precipitate"},
      {.panel = &A::carbonateion, .slot = 2, .motion = "startmovingcarbonateone", .dropper = "barium nitrate dropper",
       .reagent = "contains barium nitrate solution", .arrival = {kShow, kObserve},
       .observation = "white precipitate: barium\ncarbonate; it dissolves in\ndilute acid with\neffervescence"},
      {.panel = &A::carbonateion, .slot = 3, .motion = "startmovingcarbonatetwo", .dropper = "lead(II) nitrate dropper",
       .reagent = "contains lead(II) nitrate solution", .arrival = {kShow, kObserve},
       .observation = "white precipitate: lead(II)\ncarbonate; it dissolves in\ndilute nitric acid with\neffervescence"},
  };
  // As with ionPanels, the span looks into a static const vector, so it may be kept. The rows hold
  // no state of a running panel: timers, tints and pictures live in the IonPage fields they point
  // to, and opening a panel again starts from the same rows.
  return slots;
}

}  // namespace saltlab::ions
