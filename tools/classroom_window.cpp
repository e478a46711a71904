// saltlab_classroom_window: the real window on the classroom page, with the
// serverless media service and test sources standing in for the camera and
// microphone (a moving ball on a colour, a tone). For trying the classroom
// by hand or under Xvfb with xdotool, several at once, inside a private
// network namespace. It enters the lessons and reaches the classroom as a
// student does, through each page's next button.
//
//   saltlab_classroom_window [RRGGBB [TONE_HZ]]     e.g. C03030 440
#include <QApplication>

#include <cstdlib>
#include <string>

#include "app/mobileapp.h"
#include "platform/qt/window.h"
#include "platform/services/real_services.h"
#include "platform/testing/headless.h"
#include "platform/testing/inert_services.h"
#include "platform/testing/media_participant.h"

using namespace saltlab;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  uint32_t colour = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 16)) : 0x3070C0;
  double tone = argc > 2 ? std::atof(argv[2]) : 440;
  MediaSettings settings = testDevices(colour, tone);
  settings.playSound = true;
  auto media = makeMediaService(settings);
  InertServices stand;
  Services services = stand.services();
  services.media = media.get();

  // The class code's field is the real one, over the window made below.
  StageWindow* shown = nullptr;
  services.makeTextEntry = [&shown](const std::string& name, int maxCharacters) -> std::unique_ptr<TextEntry> {
    return shown ? makeTextEntry(*shown, name, maxCharacters) : nullptr;
  };

  Clock clock(24);
  auto stage = std::make_shared<mobileapp>(clock, services, Addresses::fromBuild());
  StageWindow window(*stage);
  shown = &window;
  Driver student(*stage);
  student.click(320, 365);                  // enter
  stand.monitors.at(0)->report(true);       // the address answers
  student.click(100, 360);                  // continue past the web panel
  student.click(5, 130);                    // "Types of ions", open and closed
  student.click(5, 130);
  student.click(30, 360);                   // next: the heating page
  student.click(290, 342);                  // next: the gas page
  student.click(303, 346);                  // next: the ion page
  student.click(401, 342);                  // next: the confirmation page
  student.click(258, 339);                  // next: the classroom

  window.resize(640, 400);
  window.show();
  return app.exec();
}
