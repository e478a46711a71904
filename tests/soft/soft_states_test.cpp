// Every state of tools/states drawn by the software backend beside the
// toolkit's render of it (both render tools play the same steps, at scales
// 1 and 3): the mean difference per channel stays under kMeanTolerance.
// The two rasterisers part only at antialiased edges and glyph coverage, by
// a few levels there: the worst state measured 0.57 levels. A missing or
// misplaced picture, a wrong colour or gradient, or text set elsewhere
// moves the mean by more than the margin left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "platform/soft/soft_backend.h"
#include "tests/subprocess.h"

namespace saltlab {
namespace {

namespace fs = std::filesystem;

// Levels of 255, averaged over every channel of every pixel.
constexpr double kMeanTolerance = 1.0;

struct Rendered {
  std::string name;  // the picture's file name
  fs::path qt, soft;
};

// The state's steps with its pictures written under `dir`.
std::string stepsInto(const fs::path& state, const fs::path& dir, std::vector<std::string>& pictures) {
  std::ifstream in(state);
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string verb, path, scale;
    words >> verb;
    if (verb == "png" && (words >> path)) {
      words >> scale;
      const std::string name = fs::path(path).filename().string();
      pictures.push_back(name);
      out << "png " << (dir / name).string() << " " << scale << "\n";
    } else {
      out << line << "\n";
    }
  }
  return out.str();
}

double meanDifference(const Image& a, const Image& b) {
  if (a.null() || b.null() || a.width() != b.width() || a.height() != b.height()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const uint32_t p = a.row(y)[x], q = b.row(y)[x];
      for (int s = 0; s < 32; s += 8) sum += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
    }
  return sum / (4.0 * a.width() * a.height());
}

TEST(SoftStates, EveryStateLooksAsTheToolkitDrawsIt) {
  const fs::path root = fs::temp_directory_path() / ("saltlab-soft-states-" + std::to_string(getpid()));
  std::vector<fs::path> states;
  for (auto& e : fs::directory_iterator(SALTLAB_STATES_DIR))
    if (e.path().extension() == ".txt") states.push_back(e.path());
  std::sort(states.begin(), states.end());
  ASSERT_FALSE(states.empty());
  const char* only = std::getenv("SALTLAB_SOFT_STATES");  // a substring of the states to run, for a quick look
  if (only) std::erase_if(states, [&](const fs::path& p) { return p.string().find(only) == std::string::npos; });
  const auto env = testproc::environmentWith({"QT_QPA_PLATFORM=offscreen"});
  auto run = [&](const fs::path& state) {
    std::vector<std::string> errors;
    for (const char* which : {"qt", "soft"}) {
      const fs::path dir = root / which / state.stem();
      fs::create_directories(dir);
      std::vector<std::string> pictures;
      const fs::path steps = dir / "steps.txt";
      std::ofstream(steps) << stepsInto(state, dir, pictures);
      const std::string tool = which[0] == 'q' ? SALTLAB_QT_RENDER : SALTLAB_SOFT_RENDER;
      std::string script = "@";
      script += steps.string();
      auto f = testproc::runToEnd({tool, script}, env);
      if (f.code != 0) {
        std::ostringstream why;
        why << state.stem().string() << " (" << which << "): " << f.err;
        errors.push_back(why.str());
      }
    }
    return errors;
  };
  // A few states at a time: each is a process of its own.
  std::vector<std::future<std::vector<std::string>>> running;
  for (size_t i = 0; i < states.size(); ++i) {
    running.push_back(std::async(std::launch::async, run, states[i]));
    if (running.size() == 3 || i + 1 == states.size()) {
      for (auto& r : running)
        for (auto& e : r.get()) ADD_FAILURE() << e;
      running.clear();
    }
  }
  Backend& b = softBackend();
  double worst = 0;
  std::string worstName;
  int compared = 0;
  for (auto& state : states) {
    for (auto& e : fs::directory_iterator(root / "qt" / state.stem())) {
      if (e.path().extension() != ".png") continue;
      bool alpha = false;
      const Image qt = b.loadPng(e.path().string(), alpha);
      const Image soft = b.loadPng((root / "soft" / state.stem() / e.path().filename()).string(), alpha);
      const double d = meanDifference(qt, soft);
      ++compared;
      std::printf("%-48s %6.3f\n", e.path().filename().c_str(), d);
      EXPECT_LT(d, kMeanTolerance) << e.path().filename() << " differs from the toolkit's render";
      if (std::getenv("SALTLAB_SOFT_KEEP") && !qt.null() && !soft.null() && qt.width() == soft.width() &&
          qt.height() == soft.height()) {
        // Where they differ, eight times over, for a look.
        Image diff(qt.width(), qt.height(), Image::Format::Opaque);
        for (int y = 0; y < qt.height(); ++y)
          for (int x = 0; x < qt.width(); ++x) {
            uint32_t out = 0xFF000000u;
            for (int s = 0; s < 24; s += 8) {
              const int v = std::abs(int((qt.row(y)[x] >> s) & 0xFF) - int((soft.row(y)[x] >> s) & 0xFF));
              out |= uint32_t(std::min(255, v * 8)) << s;
            }
            diff.row(y)[x] = out;
          }
        b.savePng(diff, (root / "soft" / state.stem() / ("diff-" + e.path().filename().string())).string());
      }
      if (d > worst) worst = d, worstName = e.path().filename().string();
    }
  }
  std::printf("compared %d pictures; the worst, %s, by %.3f levels a channel\n", compared, worstName.c_str(), worst);
  EXPECT_GT(compared, 0);
  if (!std::getenv("SALTLAB_SOFT_KEEP")) fs::remove_all(root);
  else std::printf("pictures kept in %s\n", root.c_str());
}

}  // namespace
}  // namespace saltlab
