// The stage object: owns every object that any page shows, the shared text
// fields and toggle flags, and all the handlers of the lessons.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

#include "app/panel.h"
#include "effects/ripple.h"
#include "platform/clock.h"
#include "platform/display/media_display.h"
#include "platform/services/services.h"
#include "platform/display/stage.h"
#include "platform/text/text.h"
#include "widgets/labelbutton.h"
#include "widgets/litmus.h"
#include "widgets/startbuttons.h"
#include "widgets/whiteppt.h"

namespace saltlab {

// The three web addresses, fixed when the application is built.
struct Addresses {
  std::string discussion;  // the online discussion page
  std::string meeting;     // the video meeting link
  std::string check;       // whose reachability opens the lessons
  static Addresses fromBuild();
};

class mobileapp : public Stage {
 public:
  mobileapp(Clock& clock, Services services, Addresses addresses);
  ~mobileapp() override;

  // ================= shared furniture =================
  // Text fields shared by the pages, each created once and kept to the end.
  TextFieldPtr output, cin, cout, reporttext, sendtext, colortext, confirm;
  // Toggle flags: true while their panel is closed.
  bool qualityshow = true, showing = true, buttonshow = true, noseshow = true, back = true;

  // A new shared text field in the lessons' format (see the format table),
  // placed and added to the stage.
  TextFieldPtr addSharedField(const TextFormat& format, double x, double y);
  static TextFormat titleFormat();   // "san" 24 black, bold italic
  static TextFormat lessonFormat();  // "arial" 12 black, bold

  // A topic button's open/close: with `flag` true, set it false, hide
  // `siblings` and run `open`; otherwise set it true, show `siblings`, run
  // `close`, then reclaim memory at once.
  void togglePanel(bool& flag, std::span<DisplayObject* const> siblings, const std::function<void()>& open,
                   const std::function<void()>& close);
  void togglePanel(bool& flag, std::initializer_list<DisplayObject*> siblings,
                   const std::function<void()>& open, const std::function<void()>& close) {
    togglePanel(flag, std::span<DisplayObject* const>(siblings.begin(), siblings.size()), open, close);
  }
  // A next-page button (artwork `nextbutton`) at (x, y) whose click runs `next`.
  ContainerPtr makeNextButton(double x, double y, std::function<void()> next);
  // Writes a page title.
  void setTitle(const std::string& title);
  // Logs the pointer position of every click anywhere.
  void registerClickTracer();
  // Adds a label button at (x, y) whose click runs `handler` (named for its listener).
  std::shared_ptr<videobutton> addButton(const std::string& caption, double x, double y,
                                         const std::string& handlerName, std::function<void()> handler);

  Services services;
  Addresses addresses;

  // ================= start screen =================
  ContainerPtr showstart;
  std::shared_ptr<lessonbutton> lesson;
  std::shared_ptr<videobutton> onlineclassroom;
  std::shared_ptr<zoomclass> zclass;
  std::unique_ptr<AvailabilityMonitor> monitar;  // made on the enter click, never stopped
  std::unique_ptr<WebPanel> view;                // while the web panel is up
  std::string local;                             // the temporary copy of the local page ("" if none)
  ContainerPtr continued;
  TextFieldPtr timeroutput;                      // the offline message
  static constexpr const char* localPage = "practical.html";
  void activatezoomclass(const PointerEvent& e);
  void onlinemenu(const PointerEvent& e);
  void onlesson(const PointerEvent& e);
  void loadstate();
  void changeover(const PointerEvent& e);
  void onChanging(LocationChange& e);
  void onChange(const std::string& location);
  void onViewError(const std::string& error);
  // Where the start screen is (the last two are the lessons).
  enum class StartState { Start, Checking, Offline, WebPanel, Introduction };
  StartState startState() const;

 private:
  void enterLessons();
  void showOffline();
  void loadLocal();
  bool lessonsEntered_ = false;

 public:

  // ================= introduction =================
  // Builds the introduction page (called once, when the lessons are entered).
  void init();
  ContainerPtr bound;    // page background
  ContainerPtr line;     // the white board
  ContainerPtr gobutton; // next button, hidden until the first topic closes
  std::shared_ptr<videobutton> qual, types, identification, swater, effect;
  ContainerPtr example;  // worked example of "Qualitative"
  // The heating page builder; the heating page defines it (intro.cpp holds a
  // temporary stand-in until then).
  void ongobutton();
  // What the open topic made, and what the open colour panel made.
  PanelContents topicparts, colourparts;

  // Coloured solutions explorer.
  void onidentification();
  std::shared_ptr<chembutton> chembuttonone, chembuttontwo, chembuttonthree, chembuttonfour,
      chembuttonfive, chembuttonsix;
  ContainerPtr blackbox, tube;
  std::shared_ptr<Ripple> htwoo;  // the rippling liquid
  ContainerPtr white, greencolor, bluecolor, ht;  // liquid pictures, never shown themselves
  FilterPtr waterdropfilter;
  ContainerPtr mg, nh, ca, ba, al, pb, copperc, coppercl, iron2, coppermetal, bariumc, leadc, leadi,
      leado, fe3, ion3, ion2, copperm, blackholder;

  // Solubility shooter.
  void onswater();
  void onstageclick(const PointerEvent& e);
  void moveman();
  ContainerPtr man, go, ballcl, ballso4, ballco, metalball, ballmetal, stone;
  bool fire = false;  // a shot is in flight
  std::unique_ptr<FrameHandler> manmotion;

  // Heat-drop quiz.
  void oneffect();
  void startdrag(const PointerEvent& e);
  void stopdrag(const PointerEvent& e);
  void movefireball();
  ContainerPtr carsalt, nitsalt, chlosalt, sulsalt, fireball;
  double vx = 7;  // fall speed per frame; carried from fall to fall, never reset
  std::unique_ptr<FrameHandler> fallmotion;

  // ================= heating page =================

  // ================= gas page =================

  // ================= ion page =================

  // ================= confirmation page =================

  // ================= classroom =================

 private:
  void buildStartScreen();
};

}  // namespace saltlab
