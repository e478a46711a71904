// The software backend beside the toolkit's in one binary. Text laid out as
// the toolkit lays it: the same metrics, advances, glyphs (fallback faces
// included) and positions, so that fields sized by one draw right with the
// other. Every SVG picture of the lessons drawn alike by both renderers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/backend.h"
#include "platform/soft/soft_backend.h"

namespace saltlab {
namespace {

TEST(SoftText, LinesAreLaidOutAsTheToolkitLaysThem) {
  Backend& qt = backend();
  Backend& soft = softBackend();
  qt.start();
  const std::string samples[] = {"AVAWaYo Hello, Ty.", "CuSO\u2084 \u21cc Cu\u00b2\u207a + SO\u2084\u00b2\u207b",
                                 "heat \u2192 gas (NH\u2083)", "Fe(OH)\u2083 is red-brown"};
  for (const char* family : {"Liberation Sans", "Liberation Serif", "DejaVu Sans", "No Such Face"})
    for (int size : {8, 12, 13, 20, 36})
      for (int style = 0; style < 4; ++style) {
        const Font f{family, size, (style & 1) != 0, (style & 2) != 0};
        SCOPED_TRACE(std::string(family) + " " + std::to_string(size) + " style " + std::to_string(style));
        const FontMetrics a = qt.metrics(f), b = soft.metrics(f);
        EXPECT_NEAR(a.ascent, b.ascent, 0.02);
        EXPECT_NEAR(a.descent, b.descent, 0.02);
        EXPECT_NEAR(a.leading, b.leading, 0.02);
        for (const std::string& text : samples) {
          SCOPED_TRACE(text);
          EXPECT_NEAR(qt.advance(f, text), soft.advance(f, text), 0.05);
          const TextLine l = qt.layoutLine(f, text), m = soft.layoutLine(f, text);
          ASSERT_EQ(l.valid, m.valid);
          EXPECT_NEAR(l.ascent, m.ascent, 0.02);
          // Glyph by glyph, whatever order the runs come in.
          std::vector<std::pair<double, uint32_t>> lg, mg;
          for (auto& r : l.runs)
            for (size_t i = 0; i < r.glyphs.size(); ++i) lg.push_back({r.positions[i].x, r.glyphs[i]});
          for (auto& r : m.runs)
            for (size_t i = 0; i < r.glyphs.size(); ++i) mg.push_back({r.positions[i].x, r.glyphs[i]});
          std::sort(lg.begin(), lg.end());
          std::sort(mg.begin(), mg.end());
          ASSERT_EQ(lg.size(), mg.size());
          for (size_t i = 0; i < lg.size(); ++i) {
            EXPECT_EQ(lg[i].second, mg[i].second) << "glyph " << i;
            EXPECT_NEAR(lg[i].first, mg[i].first, 0.05) << "glyph " << i;
          }
        }
      }
}

double meanDifference(const Image& a, const Image& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int s = 0; s < 32; s += 8)
        sum += std::abs(int((a.row(y)[x] >> s) & 0xFF) - int((b.row(y)[x] >> s) & 0xFF));
  return sum / (4.0 * a.width() * a.height());
}

// Levels of 255 a channel over the picture's box, as in the states'
// comparison: the renderers part only at antialiased edges.
constexpr double kSvgTolerance = 2.0;

TEST(SoftSvg, EveryLessonPictureIsDrawnAsTheToolkitDrawsIt) {
  Backend& qt = backend();
  Backend& soft = softBackend();
  qt.start();
  int pictures = 0;
  double worst = 0;
  std::string worstName;
  for (auto& e : std::filesystem::directory_iterator(SALTLAB_SVG_DIR)) {
    if (e.path().extension() != ".svg") continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    SCOPED_TRACE(e.path().filename().string());
    auto a = qt.parseSvg(text.str()), b = soft.parseSvg(text.str());
    ASSERT_TRUE(b->valid());
    EXPECT_EQ(a->viewBox(), b->viewBox());
    // At three times its size, on a clear picture.
    const Rect box = b->viewBox();
    const int w = std::clamp(static_cast<int>(std::ceil(box.width * 3)), 1, 2000);
    const int h = std::clamp(static_cast<int>(std::ceil(box.height * 3)), 1, 2000);
    Image p(w, h), q(w, h);
    qt.canvas(p)->drawSvg(*a, {0, 0, double(w), double(h)});
    soft.canvas(q)->drawSvg(*b, {0, 0, double(w), double(h)});
    const double d = meanDifference(p, q);
    EXPECT_LT(d, kSvgTolerance);
    if (const char* keep = std::getenv("SALTLAB_SOFT_KEEP")) {  // a folder for a look at both
      const std::string stem = std::string(keep) + "/" + e.path().stem().string();
      soft.savePng(p, stem + "-toolkit.png");
      soft.savePng(q, stem + "-soft.png");
    }
    if (d > worst) worst = d, worstName = e.path().filename().string();
    ++pictures;
  }
  EXPECT_GT(pictures, 0);
  std::printf("%d pictures; the worst, %s, by %.3f levels a channel\n", pictures, worstName.c_str(), worst);
}

TEST(SoftText, CaptionsAreDrawnWhereTheToolkitDrawsThem) {
  Backend& qt = backend();
  Backend& soft = softBackend();
  qt.start();
  for (double scale : {1.0, 3.0})
    for (const char* family : {"Liberation Sans", "Liberation Serif", "DejaVu Sans"})
      for (int style = 0; style < 4; ++style) {
        SCOPED_TRACE(std::string(family) + " style " + std::to_string(style) + " at " + std::to_string(scale));
        const Font f{family, 14, (style & 1) != 0, (style & 2) != 0};
        const int w = static_cast<int>(260 * scale), h = static_cast<int>(60 * scale);
        Image p(w, h), q(w, h);
        for (auto [b, img] : {std::pair<Backend*, Image*>{&qt, &p}, {&soft, &q}}) {
          auto c = b->canvas(*img);
          c->setTransform(Matrix::scaling(scale, scale));
          c->drawText(f, {4, 18}, "Cu\u00b2\u207a + 2OH\u207b \u2192 Cu(OH)\u2082", colour64(0x17263D));
          c->drawTextCentred(f, {0, 30, 260, 30}, "blue precipitate", colour64(0x7A3D00));
        }
        // Measured at most 0.25 levels; the same text one device pixel
        // astray differs from the toolkit's by 1.4 to 4.6.
        EXPECT_LT(meanDifference(p, q), 0.5);
      }
}

}  // namespace
}  // namespace saltlab
