// Where the pictures put things that the pages rely on, in each symbol's own
// units (origin = the point the pages place). The boxes are the overlap
// operands; see the table for how they meet the pages' positions.
//
// symbol          box (x, y, w, h)      what lines up
// --------------  --------------------  -------------------------------------------
// beaker          0, 0, 30, 122         sample tube: walls x 1.5..28.5, round bottom
//                                       centred (15, 107), inner bottom y ~119.
//                                       Salts at (3..5, 90..95) lie on the bottom;
//                                       plume source (10, 55)/(10, 95) is inside;
//                                       liquid boxes 30 x 50 at (-4..2, 69..75)
//                                       cover the lower body.
// znco            -3.5, 3.5, 62, 63     pile drawn for offset (4, 93) at 0.4: shows
//                                       as x 2.6..27.4, y 94.4..119.6 of the tube
//                                       (used at (5, 95), (3, 93), (3, 90))
// cuco            -1.33, -2, 82.67, 84  the same pile for (3, 95) at 0.3
// cuno            -1.33, 14.67, 82.67, 84   the same pile for (3, 90) at 0.3
// nhco            5.33, 22.33, 69.33, 61.33  a smaller heap for (3, 93.5) at 0.3:
//                                       20.8 x 18.4 shown, so a shrink of 20 in
//                                       width and height leaves nothing to see
// pbno            -0.4, 4.4, 24.8, 25.2 the pile for (3, 90) unscaled
// testtube        0, -31, 38, 82.5      tube x 2..36, lip y -30, bottom y 51.3:
//                                       inside the 60 x 90 dark box of the colour
//                                       panels; 55 x 30 liquid at (-7.25, 20.7)
//                                       covers its lower body; at scale 2 the
//                                       gas source (18, 27.5) is in the water.
// nose            -152, 0, 188, 43.2    picture x 1.2..36 with its caption card to
//                                       the left: at (164.3, 54.2) it stays above
//                                       and left of the gas panel's plume box
//                                       (x 220.., y 100..) and clear of the title
// whitewater      0, 0, 58, 69          opaque over 30 x 50 from the origin; its
//                                       round bottom (centre (29, 37), radius 32)
//                                       lies in the gas tube's at scale 1 from
//                                       (4.5, 15) of the tube's units x 2.
// whitecolor, green, blue, yellow
//                 0, 0, 60, 36          opaque over 55 x 30 from the origin
// dropper         16, -23, 19, 55       tip at (25.5, 31.5): drops start right
//                                       under it at every scale the pages use
// bunsen          -7, 0, 55, 101        barrel top centre (18.5, 1): at (489, 262)
//                                       it meets the flame base (507.5, 263)
// bunsenburner    -10, 2, 55, 81        barrel top centre (15.5, 3): at (465, 280)
//                                       it meets the flame base (480.5, 283), and its
//                                       foot (y 362) stays inside the page's frame
// shooter         0, 0, 40, 60          muzzle centre x 20
// bullet          17, 0, 6, 12          centred on the muzzle when placed at the
//                                       shooter's x; y 260 is above the shooter
// balls           0, 0, 56, 56          at x 184..504.5 (65 apart): gaps of 6..9
// *salth groups   0, 0, 80, 48          at y 316: x 202.. covers the fireball's
//                                       x 199..239 (carbonates first)
// brownring       -30, 17, 30, 32       a band across the tube of the nitrate test
//                                       after its 45 degree tilt, placed (305, 217):
//                                       23 units below the liquid's top, where the
//                                       acid layer meets the solution
// brownsurface    0, 0, 30, 7           over the top 7 of a 30-wide liquid surface
// bgstart         0, 0, 640, 400        the whole stage
// nextbutton      0, 0, 84, 40;  contine 0, 0, 140, 40;  zpng 0, 0, 80, 80
// substances      0, 10, 60, 63         sample on a watch glass with its name;
//                                       rows 62..70 apart in the colour panels
// blackcontainer  10, 10, 80, 108       shown at 0.5
// exampleone      0, 0, 440, 200        shown at 0.6 from (295, 200) on the board
// equations       0, 0, 260..455, 53..59  card; at 0.6 the widest 0.6-row (iron(II)
//                                       oxidation, 392) ends before x 640 from 393
// heating eqns    0, 0, 287..413, 42.3  low card, "heat" in a tab over the arrow:
//                                       the widest (413) ends before x 640 from 214
//                                       unsqueezed; at the heating page's places all
//                                       end above the frame's inner edge (y 365)
// lessonbutton    0, 0, 307, 47;  zoomclass 0, 0, 171, 33 (push button + shadow)
#pragma once

#include "platform/geometry.h"

namespace saltlab::layout {

inline constexpr Rect kBeakerBox{0, 0, 30, 122};
inline constexpr double kBeakerInnerBottom = 119.5;
inline constexpr Point kDropperTip{25.5, 31.5};
inline constexpr Point kBunsenFlameBase{18.5, 1};
inline constexpr Point kBunsenburnerFlameBase{15.5, 3};
inline constexpr double kShooterMuzzleX = 20;

}  // namespace saltlab::layout
