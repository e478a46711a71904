// The stage object: owns every object that any page shows, the shared text
// fields and toggle flags, and all the handlers of the lessons.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/classroom_page.h"
#include "app/confirmation_page.h"
#include "app/gas_page.h"
#include "app/heating_page.h"
#include "app/intro_page.h"
#include "app/ion_page.h"
#include "app/panel.h"
#include "app/practical_page.h"
#include "app/start_page.h"
#include "platform/clock.h"
#include "platform/display/stage.h"
#include "platform/services/services.h"
#include "platform/text/text.h"
#include "widgets/labelbutton.h"

namespace saltlab {

// The three web addresses, fixed when the application is built. An empty one
// is a build that has none: no check address opens the lessons at once, a
// link button without an address says so instead of opening a browser.
struct Addresses {
  std::string discussion;  // the online discussion page
  std::string meeting;     // the video meeting link
  std::string check;       // whose reachability opens the lessons
  static Addresses fromBuild();
};

// Each page keeps its fields in a struct of its own (app/*_page.h); the stage
// object combines them, so every field is a field of `mobileapp`.
class mobileapp : public Stage,
                  public StartPage,
                  public IntroPage,
                  public HeatingPage,
                  public GasPage,
                  public IonPage,
                  public ConfirmationPage,
                  public ClassroomPage,
                  public PracticalPage {
 public:
  mobileapp(Clock& clock, Services services, Addresses addresses);
  ~mobileapp() override;

  // ================= shared furniture =================
  // Text fields shared by the pages, each created once and kept to the end.
  TextFieldPtr output, cin, cout, reporttext, sendtext, colortext, confirm;
  // Toggle flags: true while their panel is closed.
  bool qualityshow = true, showing = true, buttonshow = true, noseshow = true, back = true;
  // The open page's or panel's one line of what to do next: below the frame,
  // right of the discussion button, where nothing else stands. Each lesson
  // page keeps it with its buttons, so the next page takes it away.
  TextFieldPtr instruction;
  static constexpr Point kInstructionAt{330, 378};
  // Writes `line` there (making the field, kept in `page`, if need be) and
  // speaks it.
  void instruct(PanelContents& page, const std::string& line);

  // A new shared text field in the lessons' format (see the format table),
  // placed and added to the stage; what is written in it is spoken.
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
  // The same for one of a page's topic buttons, `self` among `topics`: the
  // page's other topic buttons and its next button are the siblings.
  void toggleTopicPanel(bool& flag, std::span<DisplayObject* const> topics, const DisplayObject* self,
                        DisplayObject* next, const std::function<void()>& open, const std::function<void()>& close);
  // A next-page button (artwork `nextbutton`) at (x, y) whose click runs `next`.
  ContainerPtr makeNextButton(double x, double y, std::function<void()> next);
  // Writes a page title.
  void setTitle(const std::string& title);
  static constexpr double kTitleGap = 4;  // between a title and the meeting button
  // Puts the title and the meeting button above the page's backdrop, whose
  // frame would otherwise cut through them.
  void raiseTopEdge();
  // Logs the pointer position of every click anywhere.
  void registerClickTracer();
  // Adds a label button at (x, y) whose click runs `handler` (named for its listener).
  std::shared_ptr<videobutton> addButton(const std::string& caption, double x, double y,
                                         const std::string& handlerName, std::function<void()> handler);

  Services services;
  Addresses addresses;

  // ================= start screen (fields: app/start_page.h) =================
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
  void showNoAddress();
  void loadLocal();
  bool lessonsEntered_ = false;

 public:
  // ================= introduction (fields: app/intro_page.h) =================
  // Builds the introduction page (called once, when the lessons are entered).
  void init();
  void onidentification();  // coloured solutions explorer
  void onswater();          // solubility shooter
  void onstageclick(const PointerEvent& e);
  void moveman();
  void oneffect();          // heat-drop quiz
  void startdrag(const PointerEvent& e);
  void stopdrag(const PointerEvent& e);
  void movefireball();

  // ================= heating page (fields: app/heating_page.h) =================
  void ongobutton();
  void oncarbonatef();
  void onitratef();
  void onsulphatef();
  void onchloridef();
  // The four group buttons, in stacking order.
  std::vector<DisplayObject*> groupButtons();

  // ================= gas page (fields: app/gas_page.h) =================
  void ongobuttontwo();
  // The open gas panel's liquid, shaken by drifting noise every frame.
  void onwatereffect();
  // The seven gas buttons, top to bottom.
  std::vector<DisplayObject*> gasButtons();

  // ================= ion page (fields: app/ion_page.h) =================
  void onnextbuttonthree();

  // ================= confirmation page (fields: app/confirmation_page.h) =================
  void onnextbuttonfour();

  // ================= classroom (fields: app/classroom_page.h) =================
  void onnextvideobutton();
  void onjoin();
  // Reports of `netconnection` and `outstream`; of `instream`.
  void onstatus(const MediaReport& report);
  void oninstream(const MediaReport& report);
  // Writes a line of the classroom's state and says it.
  void showjoinstate(const std::string& line, const std::string& camera);
  // Leaves the class after its code was refused: the code can be typed again.
  void leaveclass();

  // ================= practical test (fields: app/practical_page.h) =================
  void onnextpracticalbutton();

 private:
  void buildStartScreen();
};

// The buttons of a page's topic rows (each row names its button field), in
// the rows' order.
template <class Rows>
std::vector<DisplayObject*> buttonsOf(mobileapp& app, const Rows& rows) {
  std::vector<DisplayObject*> all;
  for (const auto& row : rows) all.push_back((app.*row.button).get());
  return all;
}

}  // namespace saltlab
