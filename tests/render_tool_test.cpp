// The render tool takes only steps it can carry out: a number out of its
// range is refused with a message and status 2, never run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/real_services.h"
#include "platform/toolkit.h"
#include "subprocess.h"

using namespace saltlab;

TEST(RenderTool, StepsWithNumbersOutOfRangeAreRefused) {
  ensureToolkit();
  const std::string tool = applicationDirectory() + "/../tools/saltlab_render";
  ASSERT_EQ(access(tool.c_str(), X_OK), 0) << tool;
  struct Case {
    std::string step;
    int code;
  };
  const Case cases[] = {
      {"frames 2", 0},         {"seed 7", 0},          {"advance 50", 0},       {"click 10 10", 0},
      {"frames 1e300", 2},     {"frames -1", 2},       {"frames 2.5", 2},       {"frames nan", 2},
      {"seed -1", 2},          {"seed 1e300", 2},      {"seed 0.5", 2},         {"advance 1e12", 2},
      {"advance -5", 2},       {"advance inf", 2},     {"png /dev/null 1e6", 2}, {"png /dev/null 0", 2},
      {"png /dev/null x", 2},  {"click 1e300 0", 2},   {"drag 0 0 nan 1", 2},   {"move 5", 2},
      {"click 10 10abc", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    auto f = testproc::runToEnd({tool, c.step}, testproc::environmentWith({"QT_QPA_PLATFORM=offscreen"}));
    EXPECT_EQ(f.code, c.code) << f.err;
    if (c.code == 2) {
      EXPECT_NE(f.err.find("saltlab_render: refused step '" + c.step + "'"), std::string::npos) << f.err;
    }
  }
}
