// Text laid out by the software backend as the toolkit lays it: the same
// metrics, advances, glyphs (fallback faces included) and positions, so
// that fields sized by one draw right with the other.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace saltlab
