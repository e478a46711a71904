// The two text topics of the introduction: "Qualitative" and "Types of ions".
#include "app/intro_topics.h"

#include "assets/artwork.h"
#include "assets/equations.h"

namespace saltlab {

const TextTopic kQualitative{
    .button = &mobileapp::qual,
    .hint = "click again to go back home  or to see the options",
    .lesson =
    "Qualitative analysis is used to identify the ions that\n"
    "make up a salt. It is a chemical technique that detects\n"
    "the cations, anions and elements in a salt or sample,\n"
    "but not their quantities. An ionic bond holds the cations\n"
    "and anions of a salt together, so a salt is an ionic\n"
    "compound formed when all or part of the ionisable hydrogen\n"
    "ions of an acid are replaced by a metal or a metallic radical.",
    .picture = "exampleone",
    .at = {295, 200},
    .scale = 0.6,
};

// No picture is set, so the pointer stays null and opening skips the artwork; the default position
// and scale are then never read.
const TextTopic kTypesOfIons{
    .button = &mobileapp::types,
    .hint = "CLICK TO GO BACK HOME OR SEE OTHER OPTIONS",
    .lesson =
    "Cation:\n"
    "a positively charged ion formed from an element or a radical,\n"
    "e.g. copper(II) {Cu^2+}, potassium {K^+}, hydrogen {H^+},\n"
    "ammonium {NH4^+} and aluminium(III) {Al^3+} ions.\n"
    "Anion:\n"
    "a negatively charged ion formed from an element or a radical,\n"
    "e.g. the sulphate ion {SO4^2-} and the hydroxide ion {OH^-}.",
};

// Both text topics share the flag qualityshow, and the button passed as self tells them apart.
// That works while only one can be open, which holds because an open topic hides the other
// buttons.
void toggleTextTopic(mobileapp& app, const TextTopic& topic) {
  toggleTopic(
      app, app.qualityshow, (app.*topic.button).get(),
      [&app, &topic] {
        app.cout->setText("");
        app.cout->setText(topic.hint);
        app.cin->setSpans(formulaText(topic.lesson));  // its formulas typeset
        if (topic.picture) {
          // A reference to app.example, not a copy: the assignment below must fill the field that
          // topicparts has registered, or closing would not release the picture.
          auto& pic = app.topicparts.keep(app.example);
          pic = artwork(topic.picture);
          pic->setPosition(topic.at.x, topic.at.y);
          pic->setScale(topic.scale);
          app.addChild(pic);
        }
      },
      [&app] {
        // Needs no topic: what the opening registered is in topicparts, and a topic without a
        // picture has put nothing there.
        app.topicparts.releaseAll();
        app.cin->setText("");
        app.cout->setText("");
      });
}

}  // namespace saltlab
