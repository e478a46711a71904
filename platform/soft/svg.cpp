/*
 * Turns SVG text into pixels on a SoftCanvas in two stages. The SvgDrawing constructor scans the
 * text once, storing elements in nodes_ as a flat tree linked by index and recording ids in ids_;
 * a document it refuses is left with no nodes, so render() then draws nothing. render() maps the
 * view box onto the target box and lets SvgPainter walk the tree from node 0, passing style,
 * matrix and opacity down by value. Each shape is built as an Outline in its own coordinates, then
 * filled and stroked with a plain colour or a gradient found through ids_.
 */
#include "platform/soft/svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/soft/fonts.h"
#include "platform/soft/soft_canvas.h"

namespace saltlab::soft {

namespace {

// Reading fails once this many elements are open, and draw() stops past the same depth, so
// recursion stays bounded.
constexpr int kDeepest = 64;          // elements within elements
constexpr size_t kMostNodes = 50000;  // elements in a document

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Replaces the five named references and numeric ones with UTF-8 bytes. Anything it can't decode
// stays as written: the ampersand is copied and the scan carries on with the next character.
std::string decodeEntities(const std::string& s) {
  if (s.find('&') == std::string::npos) return s;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const size_t semi = s.find(';', i);
    // The semicolon must be near, so a stray ampersand in long text isn't paired with a distant
    // one. At most nine characters of name remain, which also keeps a numeric reference within 32
    // bits.
    if (semi == std::string::npos || semi - i > 10) {
      out += s[i];
      continue;
    }
    const std::string name = s.substr(i + 1, semi - i - 1);
    uint32_t cp = 0;
    if (name == "amp") cp = '&';
    else if (name == "lt") cp = '<';
    else if (name == "gt") cp = '>';
    else if (name == "quot") cp = '"';
    else if (name == "apos") cp = '\'';
    else if (name.size() > 1 && name[0] == '#')
      cp = static_cast<uint32_t>(name[1] == 'x' ? std::strtoul(name.c_str() + 2, nullptr, 16)
                                                 : std::strtoul(name.c_str() + 1, nullptr, 10));
    // Zero covers both an unknown name and digits that didn't parse; above 0x10FFFF there is no
    // Unicode code point to encode.
    if (cp == 0 || cp > 0x10FFFF) {
      out += s[i];
      continue;
    }
    // The lead byte tells the length and each later byte carries six bits. For example 0xE9 takes
    // two bytes: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) out += static_cast<char>(0xC0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 0x3F));
    else if (cp < 0x10000)
      out += static_cast<char>(0xE0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
          out += static_cast<char>(0x80 | (cp & 0x3F));
    else
      out += static_cast<char>(0xF0 | (cp >> 18)), out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
          out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), out += static_cast<char>(0x80 | (cp & 0x3F));
    // Lands on the semicolon; the loop's own increment steps past it.
    i = semi;
  }
  return out;
}

// Numbers in a list ("1,2 3e1-4"), as many as there are.
std::vector<double> numbers(const std::string& s) {
  std::vector<double> out;
  const char* p = s.c_str();
  while (*p) {
    if (space(*p) || *p == ',') {
      ++p;
      continue;
    }
    // strtod stops where the number can't go on, so "3e1-4" gives 30 and then -4 with no separator
    // needed.
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // A character that starts no number is stepped over, so units and percent signs vanish: "10px
    // 5%" yields 10 and 5. Callers that care about percent must look for the sign themselves.
    if (end == p) {
      ++p;
      continue;
    }
    if (std::isfinite(v)) out.push_back(v);
    p = end;
  }
  return out;
}

// Reads the leading number and ignores a unit after it, so "12px" is 12, while "50%" becomes 0.5.
// Text with no finite number at the front gives `otherwise`.
double number(const std::string& s, double otherwise) {
  const char* p = s.c_str();
  char* end = nullptr;
  double v = std::strtod(p, &end);
  if (end == p || !std::isfinite(v)) return otherwise;
  if (*end == '%') v /= 100;
  return v;
}

// Reads a transform list such as "translate(10) scale(2)". The last entry written is the first
// applied to a point, so x = 1 goes to 2 and then to 12.
Matrix transformOf(const std::string& s) {
  Matrix m;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (space(s[i]) || s[i] == ',')) ++i;
    // Without a well-formed pair of brackets the reading stops, and the transforms gathered so far
    // are still returned.
    size_t open = s.find('(', i), close = s.find(')', i);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    std::string name = s.substr(i, open - i);
    while (!name.empty() && space(name.back())) name.pop_back();
    const std::vector<double> v = numbers(s.substr(open + 1, close - open - 1));
    // Stays at the default matrix when the name is unknown or there are too few numbers, so that
    // entry changes nothing.
    Matrix t;
    if (name == "matrix" && v.size() >= 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    else if (name == "translate" && !v.empty()) t = Matrix::translation(v[0], v.size() > 1 ? v[1] : 0);
    else if (name == "scale" && !v.empty()) t = Matrix::scaling(v[0], v.size() > 1 ? v[1] : v[0]);
    else if (name == "rotate" && !v.empty()) {
      t = Matrix::rotation(v[0] * M_PI / 180);
      // With a centre given, the centre is moved to the origin, the turn is made there, and the
      // centre is moved back.
      if (v.size() >= 3) t = Matrix::translation(-v[1], -v[2]).then(t).then(Matrix::translation(v[1], v[2]));
    } else if (name == "skewX" && !v.empty()) t = {1, 0, std::tan(v[0] * M_PI / 180), 1, 0, 0};
    else if (name == "skewY" && !v.empty()) t = {1, std::tan(v[0] * M_PI / 180), 0, 1, 0, 0};
    // The new entry goes in front of those already read; swapping the two would reverse the order
    // of the whole list.
    m = t.then(m);
    i = close + 1;
  }
  return m;
}

struct NamedColour {
  const char* name;
  uint32_t rgb;
};
// Names must be in lower case, because colourOf() lowers its input before comparing.
constexpr NamedColour kColours[] = {
    {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0xFF0000},    {"green", 0x008000}, {"blue", 0x0000FF},
    {"yellow", 0xFFFF00}, {"gray", 0x808080},  {"grey", 0x808080},   {"orange", 0xFFA500}, {"silver", 0xC0C0C0},
    {"navy", 0x000080},  {"purple", 0x800080}, {"brown", 0xA52A2A}, {"lime", 0x00FF00},  {"maroon", 0x800000},
};

// A colour ("#abc", "#aabbcc", "rgb(..)", a name); false for none or unknown.
bool colourOf(const std::string& raw, uint32_t& rgb) {
  std::string s = raw;
  while (!s.empty() && space(s.front())) s.erase(s.begin());
  while (!s.empty() && space(s.back())) s.pop_back();
  if (s.size() == 4 && s[0] == '#') {
    char* end = nullptr;
    uint32_t v = static_cast<uint32_t>(std::strtoul(s.c_str() + 1, &end, 16));
    if (*end) return false;
    // Each hex digit is doubled by multiplying by 0x11 in its own byte, so "#abc" becomes
    // 0xAABBCC.
    rgb = ((v >> 8) & 0xF) * 0x110000 + ((v >> 4) & 0xF) * 0x1100 + (v & 0xF) * 0x11;
    return true;
  }
  if (s.size() == 7 && s[0] == '#') {
    char* end = nullptr;
    // rgb is written before the digits are checked, so after a false return its value must not be
    // relied on.
    rgb = static_cast<uint32_t>(std::strtoul(s.c_str() + 1, &end, 16));
    return *end == 0;
  }
  if (s.rfind("rgb(", 0) == 0) {
    auto v = numbers(s.substr(4));
    if (v.size() < 3) return false;
    // One percent sign anywhere makes all three channels percentages, since numbers() has already
    // dropped the signs. Channels are clamped to 0..255 before rounding, so 100% and 120% both
    // give 255.
    const bool percent = s.find('%') != std::string::npos;
    auto ch = [&](double x) { return static_cast<uint32_t>(std::clamp(percent ? x * 2.55 : x, 0.0, 255.0) + 0.5); };
    rgb = (ch(v[0]) << 16) | (ch(v[1]) << 8) | ch(v[2]);
    return true;
  }
  std::string n;
  for (char c : s) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : kColours)
    if (n == c.name) {
      rgb = c.rgb;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- path data

struct PathReader {
  // Held by reference, so the path string must outlive the reader.
  const std::string& d;
  size_t i = 0;
  void skip() {
    while (i < d.size() && (space(d[i]) || d[i] == ',')) ++i;
  }
  // Moves the cursor past the number only on success; on failure at most separators have been
  // skipped.
  bool number(double& v) {
    skip();
    if (i >= d.size()) return false;
    const char* p = d.c_str() + i;
    char* end = nullptr;
    v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    i += static_cast<size_t>(end - p);
    return true;
  }
  // Takes exactly one digit, because arc flags may be packed against what follows: "0110,5" is the
  // flags 0 and 1 and then the point 10,5. number() would swallow all of "0110".
  bool flag(bool& f) {
    skip();
    if (i >= d.size() || (d[i] != '0' && d[i] != '1')) return false;
    f = d[i++] == '1';
    return true;
  }
  // Tells readPath() whether the previous command repeats with more arguments.
  bool startsNumber() {
    skip();
    return i < d.size() && (std::isdigit(static_cast<unsigned char>(d[i])) || d[i] == '-' || d[i] == '+' || d[i] == '.');
  }
};

// An elliptical arc from `p0` to `p1` by the endpoint rules of SVG.
void arcTo(Outline& o, Point p0, double rx, double ry, double angle, bool large, bool sweep, Point p1) {
  rx = std::abs(rx), ry = std::abs(ry);
  // With a zero radius or no distance to cover there is no ellipse to solve for, and the divisions
  // below would fail, so a straight line stands in.
  if (rx < 1e-12 || ry < 1e-12 || (p0.x == p1.x && p0.y == p1.y)) {
    o.lineTo(p1);
    return;
  }
  const double phi = angle * M_PI / 180, cs = std::cos(phi), sn = std::sin(phi);
  // Half the chord is turned into the ellipse's own axes, where the centre can be solved for
  // without the rotation.
  const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
  const double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
  // Above 1 the radii are too small to reach both ends, so both grow by the square root. With
  // radii 1 and ends 4 apart, lambda is 4 and the radii become 2, which just fits.
  double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // After such growth the numerator should be zero but rounding can take it slightly below, and
  // the square root would then give NaN.
  double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // Two ellipses of this size pass through both ends, with centres on opposite sides of the chord;
  // the sign picks the one matching the two flags.
  if (large == sweep) k = -k;
  const double cxp = k * rx * y1 / ry, cyp = -k * ry * x1 / rx;
  const double cx = cs * cxp - sn * cyp + (p0.x + p1.x) / 2, cy = sn * cxp + cs * cyp + (p0.y + p1.y) / 2;
  auto ang = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double t1 = ang(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
  double dt = ang((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
  // atan2 gives the shorter turn, between -π and π. A full turn is added or taken away when its
  // direction disagrees with the sweep flag.
  if (!sweep && dt > 0) dt -= 2 * M_PI;
  else if (sweep && dt < 0) dt += 2 * M_PI;
  const double r = std::max(rx, ry);
  // The widest angle whose chord stays within the tolerance of a circle with the larger radius.
  // With radius 100 and tolerance 0.1 it is about 0.089, so a quarter turn takes 18 pieces.
  double step = r > o.tolerance() ? 2 * std::acos(1 - o.tolerance() / r) : M_PI / 2;
  // At least one piece, at most 512; the floor on the step prevents a division by zero when the
  // tolerance is tiny beside the radius.
  const int n = std::clamp(static_cast<int>(std::ceil(std::abs(dt) / std::max(step, 1e-3))), 1, 512);
  for (int j = 1; j < n; ++j) {
    const double t = t1 + dt * j / n;
    const double ex = rx * std::cos(t), ey = ry * std::sin(t);
    o.lineTo({cs * ex - sn * ey + cx, sn * ex + cs * ey + cy});
  }
  // The last point is p1 itself, not a computed one, so rounding leaves no gap before the next
  // segment.
  o.lineTo(p1);
}

// Runs the path commands one segment at a time into the outline. It keeps the current point, the
// start of the subpath for Z, and the last control point for the smooth curves S and T.
void readPath(const std::string& d, Outline& o) {
  PathReader r{d};
  char cmd = 0;
  Point cur{0, 0}, start{0, 0}, lastControl{0, 0};
  char lastCmd = 0;
  // Caps the passes. Z reads no numbers, so a number right after it would otherwise repeat the
  // same pass for ever.
  for (int guard = 0; guard < 1000000; ++guard) {
    r.skip();
    if (r.i >= d.size()) break;
    const char c = d[r.i];
    // A letter sets a new command; a number in its place repeats the old one, so "L1 2 3 4" is two
    // lines.
    if (std::isalpha(static_cast<unsigned char>(c))) {
      cmd = c;
      ++r.i;
    } else if (!cmd || !r.startsNumber()) {
      break;  // malformed: what came before is kept
    }
    const bool rel = std::islower(static_cast<unsigned char>(cmd));
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    // Captures cur by reference, so every point of a segment must be worked out before cur is
    // moved; relative control points count from the segment's start.
    auto pt = [&](double x, double y) { return rel ? Point{cur.x + x, cur.y + y} : Point{x, y}; };
    double v[7];
    auto read = [&](int n) {
      for (int k = 0; k < n; ++k)
        if (!r.number(v[k])) return false;
      return true;
    };
    bool ok = true;
    switch (up) {
      case 'M':
        if (!(ok = read(2))) break;
        cur = start = pt(v[0], v[1]);
        o.moveTo(cur);
        cmd = rel ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L':
        if (!(ok = read(2))) break;
        cur = pt(v[0], v[1]);
        o.lineTo(cur);
        break;
      case 'H':
        if (!(ok = read(1))) break;
        cur = {rel ? cur.x + v[0] : v[0], cur.y};
        o.lineTo(cur);
        break;
      case 'V':
        if (!(ok = read(1))) break;
        cur = {cur.x, rel ? cur.y + v[0] : v[0]};
        o.lineTo(cur);
        break;
      case 'C': {
        if (!(ok = read(6))) break;
        const Point c1 = pt(v[0], v[1]), c2 = pt(v[2], v[3]), p = pt(v[4], v[5]);
        o.cubicTo(c1, c2, p);
        lastControl = c2;
        cur = p;
        break;
      }
      case 'S': {
        if (!(ok = read(4))) break;
        const char lu = static_cast<char>(std::toupper(static_cast<unsigned char>(lastCmd)));
        // After a cubic the first control point mirrors the previous one through the current
        // point: at (10,0) with a last control of (8,3) it is (12,-3). After any other command it
        // is the current point itself.
        const Point c1 = (lu == 'C' || lu == 'S') ? Point{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y} : cur;
        const Point c2 = pt(v[0], v[1]), p = pt(v[2], v[3]);
        o.cubicTo(c1, c2, p);
        lastControl = c2;
        cur = p;
        break;
      }
      case 'Q': {
        if (!(ok = read(4))) break;
        const Point c1 = pt(v[0], v[1]), p = pt(v[2], v[3]);
        o.quadTo(c1, p);
        lastControl = c1;
        cur = p;
        break;
      }
      case 'T': {
        if (!(ok = read(2))) break;
        const char lu = static_cast<char>(std::toupper(static_cast<unsigned char>(lastCmd)));
        const Point c1 = (lu == 'Q' || lu == 'T') ? Point{2 * cur.x - lastControl.x, 2 * cur.y - lastControl.y} : cur;
        const Point p = pt(v[0], v[1]);
        o.quadTo(c1, p);
        // The mirrored point is stored although it was never written in the data, so a chain of T
        // commands keeps reflecting from one to the next.
        lastControl = c1;
        cur = p;
        break;
      }
      case 'A': {
        bool large = false, sweep = false;
        if (!(ok = r.number(v[0]) && r.number(v[1]) && r.number(v[2]) && r.flag(large) && r.flag(sweep) &&
                   r.number(v[3]) && r.number(v[4])))
          break;
        const Point p = pt(v[3], v[4]);
        arcTo(o, cur, v[0], v[1], v[2], large, sweep, p);
        cur = p;
        break;
      }
      case 'Z':
        o.close();
        // The pen returns to the start of the subpath, which is where a relative command after Z
        // counts from.
        cur = start;
        break;
      default: ok = false; break;
    }
    // A segment short of arguments adds nothing, while the segments before it stay in the outline.
    if (!ok) break;
    lastCmd = cmd;
  }
}

}  // namespace

// ---------------------------------------------------------------- reading

SvgDrawing::SvgDrawing(const std::string& text) {
  // Holds indexes rather than pointers, since nodes_ moves its elements as it grows. The back is
  // the innermost open element.
  std::vector<int> open;  // the elements not yet closed
  size_t i = 0;
  const size_t n = text.size();
  bool broken = false;
  while (i < n && !broken) {
    if (text[i] != '<') {
      const size_t next = text.find('<', i);
      const size_t end = next == std::string::npos ? n : next;
      // Text goes to the innermost open element, joined across any children between its pieces;
      // text outside the root is dropped.
      if (!open.empty()) nodes_[open.back()].text += decodeEntities(text.substr(i, end - i));
      i = end;
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) {
      const size_t e = text.find("-->", i + 4);
      i = e == std::string::npos ? n : e + 3;
      continue;
    }
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      const size_t e = text.find("]]>", i + 9);
      // CDATA is taken literally, without decoding entities. If it is never ended, the rest of the
      // text belongs to it.
      if (!open.empty()) nodes_[open.back()].text += text.substr(i + 9, (e == std::string::npos ? n : e) - i - 9);
      i = e == std::string::npos ? n : e + 3;
      continue;
    }
    if (i + 1 < n && (text[i + 1] == '?' || text[i + 1] == '!')) {
      const size_t e = text.find('>', i);
      i = e == std::string::npos ? n : e + 1;
      continue;
    }
    if (i + 1 < n && text[i + 1] == '/') {
      const size_t e = text.find('>', i);
      // Closes the innermost element without comparing names; an extra end tag with nothing open
      // has no effect.
      if (!open.empty()) open.pop_back();
      i = e == std::string::npos ? n : e + 1;
      continue;
    }
    // A start tag.
    size_t p = i + 1;
    while (p < n && !space(text[p]) && text[p] != '>' && text[p] != '/') ++p;
    SvgNode node;
    node.tag = text.substr(i + 1, p - i - 1);
    // A namespace prefix is dropped, so "svg:rect" is drawn as "rect".
    if (const size_t colon = node.tag.find(':'); colon != std::string::npos) node.tag = node.tag.substr(colon + 1);
    bool selfClosing = false;
    for (;;) {
      while (p < n && space(text[p])) ++p;
      if (p >= n) {
        broken = true;
        break;
      }
      if (text[p] == '>') {
        ++p;
        break;
      }
      if (text[p] == '/') {
        selfClosing = true;
        ++p;
        continue;
      }
      size_t q = p;
      while (q < n && text[q] != '=' && !space(text[q]) && text[q] != '>' && text[q] != '/') ++q;
      std::string name = text.substr(p, q - p);
      while (q < n && space(text[q])) ++q;
      if (q >= n || text[q] != '=') {
        // A name without a value is ignored, and p moves on by at least one character so the loop
        // can't stall.
        p = std::max(q, p + 1);
        continue;
      }
      ++q;
      while (q < n && space(text[q])) ++q;
      if (q >= n || (text[q] != '"' && text[q] != '\'')) {
        broken = true;
        break;
      }
      const char quote = text[q];
      const size_t end = text.find(quote, q + 1);
      if (end == std::string::npos) {
        broken = true;
        break;
      }
      // A repeated attribute replaces the earlier one.
      node.attributes[name] = decodeEntities(text.substr(q + 1, end - q - 1));
      p = end + 1;
    }
    if (broken) break;
    i = p;
    // Checked before the node is stored, so neither limit is ever exceeded.
    if (nodes_.size() >= kMostNodes || static_cast<int>(open.size()) >= kDeepest) {
      broken = true;
      break;
    }
    // The inline style's properties stand as attributes.
    if (auto st = node.attributes.find("style"); st != node.attributes.end()) {
      // A copy, because a property itself called "style" would overwrite the string being split.
      const std::string style = st->second;
      size_t k = 0;
      while (k < style.size()) {
        size_t semi = style.find(';', k);
        if (semi == std::string::npos) semi = style.size();
        const std::string decl = style.substr(k, semi - k);
        if (const size_t colon = decl.find(':'); colon != std::string::npos) {
          std::string key = decl.substr(0, colon), value = decl.substr(colon + 1);
          while (!key.empty() && space(key.front())) key.erase(key.begin());
          while (!key.empty() && space(key.back())) key.pop_back();
          while (!value.empty() && space(value.front())) value.erase(value.begin());
          // Written over an attribute of the same name, so the inline style wins: fill="red" with
          // style="fill: blue" is blue.
          node.attributes[key] = value;
        }
        k = semi + 1;
      }
    }
    // The position the node will take; it must be read before the push, and it puts a parent
    // before its children in nodes_.
    const int index = static_cast<int>(nodes_.size());
    if (nodes_.empty() && node.tag != "svg") {
      broken = true;
      break;
    }
    node.parent = open.empty() ? -1 : open.back();
    if (node.parent < 0 && index > 0) {
      broken = true;  // a second root
      break;
    }
    // emplace keeps the first element when an id occurs twice.
    if (auto id = node.attributes.find("id"); id != node.attributes.end()) ids_.emplace(id->second, index);
    nodes_.push_back(std::move(node));
    if (nodes_[index].parent >= 0) nodes_[nodes_[index].parent].children.push_back(index);
    if (!selfClosing) open.push_back(index);
  }
  // Elements still open when the text ends are accepted as they stand.
  if (nodes_.empty()) return;
  const auto& root = nodes_[0].attributes;
  auto get = [&](const char* k) {
    auto it = root.find(k);
    return it == root.end() ? std::string() : it->second;
  };
  const std::vector<double> vb = numbers(get("viewBox"));
  // The view box needs four numbers and a positive size; otherwise width and height stand in, with
  // the origin at 0,0.
  if (vb.size() == 4 && vb[2] > 0 && vb[3] > 0) viewBox_ = {vb[0], vb[1], vb[2], vb[3]};
  else viewBox_ = {0, 0, number(get("width"), 0), number(get("height"), 0)};
  valid_ = !broken && viewBox_.width > 0 && viewBox_.height > 0;
  // A refused document keeps no partial tree.
  if (!valid_) nodes_.clear();
}

// ---------------------------------------------------------------- drawing

struct SvgPainter {
  const SvgDrawing& doc;
  SoftCanvas& canvas;

  // The properties a child takes from its parent, starting from the values here. Opacity is left
  // out because it multiplies down the tree instead of being replaced.
  struct Style {
    std::string fill = "#000000", stroke = "none";
    double fillOpacity = 1, strokeOpacity = 1, strokeWidth = 1, miterLimit = 4;
    Cap cap = Cap::Butt;
    Join join = Join::Miter;
    bool nonZero = true;
    std::string family = "DejaVu Sans";
    double fontSize = 12;
    bool bold = false, italic = false;
    std::string anchor = "start";
  };

  // Overwrites only what the element names, so `s` must arrive holding the parent's style.
  // Unreadable numbers fall back to a default, not to the parent's value.
  static void inherit(Style& s, const std::map<std::string, std::string>& a) {
    auto has = [&](const char* k) -> const std::string* {
      auto it = a.find(k);
      return it == a.end() ? nullptr : &it->second;
    };
    if (auto v = has("fill")) s.fill = *v;
    if (auto v = has("stroke")) s.stroke = *v;
    if (auto v = has("fill-opacity")) s.fillOpacity = std::clamp(number(*v, 1), 0.0, 1.0);
    if (auto v = has("stroke-opacity")) s.strokeOpacity = std::clamp(number(*v, 1), 0.0, 1.0);
    if (auto v = has("stroke-width")) s.strokeWidth = std::max(0.0, number(*v, 1));
    if (auto v = has("stroke-miterlimit")) s.miterLimit = std::max(1.0, number(*v, 4));
    if (auto v = has("stroke-linecap")) s.cap = *v == "round" ? Cap::Round : *v == "square" ? Cap::Square : Cap::Butt;
    if (auto v = has("stroke-linejoin"))
      s.join = *v == "round" ? Join::Round : *v == "bevel" ? Join::Bevel : Join::Miter;
    if (auto v = has("fill-rule")) s.nonZero = *v != "evenodd";
    if (auto v = has("font-family")) {
      std::string f = *v;
      // Only the first family of a list is used, with its quotes removed: "'Arial', sans-serif"
      // becomes Arial.
      if (const size_t comma = f.find(','); comma != std::string::npos) f = f.substr(0, comma);
      f.erase(std::remove(f.begin(), f.end(), '\''), f.end());
      f.erase(std::remove(f.begin(), f.end(), '"'), f.end());
      while (!f.empty() && space(f.front())) f.erase(f.begin());
      while (!f.empty() && space(f.back())) f.pop_back();
      s.family = f;
    }
    if (auto v = has("font-size")) s.fontSize = std::clamp(number(*v, 12), 0.0, 10000.0);
    if (auto v = has("font-weight")) s.bold = *v == "bold" || *v == "bolder" || number(*v, 400) >= 600;
    if (auto v = has("font-style")) s.italic = *v == "italic" || *v == "oblique";
    if (auto v = has("text-anchor")) s.anchor = *v;
  }

  const std::string& attr(const SvgNode& n, const char* k) const {
    // Static, so the reference returned for a missing attribute stays valid after the call.
    static const std::string none;
    auto it = n.attributes.find(k);
    return it == n.attributes.end() ? none : it->second;
  }
  double num(const SvgNode& n, const char* k, double otherwise = 0) const {
    auto it = n.attributes.find(k);
    return it == n.attributes.end() ? otherwise : number(it->second, otherwise);
  }

  // The paint a fill or stroke value names, at `opacity`; false for none.
  bool paintOf(const std::string& value, double opacity, const Rect& bounds, Paint& out) const {
    if (value.empty() || value == "none" || value == "transparent") return false;
    if (value.rfind("url(", 0) == 0) {
      size_t hash = value.find('#'), close = value.find(')');
      if (hash == std::string::npos || close == std::string::npos || close < hash) return false;
      auto it = doc.ids_.find(value.substr(hash + 1, close - hash - 1));
      // A reference to an unknown id paints nothing.
      if (it == doc.ids_.end()) return false;
      return gradientOf(it->second, opacity, bounds, out);
    }
    uint32_t rgb = 0;
    if (!colourOf(value, rgb)) return false;
    // Cleared first because shape() reuses one Paint for fill and stroke, and a gradient from the
    // fill must not leak into the stroke.
    out = Paint{};
    out.colour = colour64(rgb, opacity);
    return true;
  }

  bool gradientOf(int index, double opacity, const Rect& bounds, Paint& out) const {
    const SvgNode& g = doc.nodes_[index];
    const bool linear = g.tag == "linearGradient";
    if (!linear && g.tag != "radialGradient") return false;
    // Stops, and attributes left out, may come from the gradient it refers to.
    std::vector<int> chain{index};
    // Follows at most eight references and stops on a gradient already in the chain, so two that
    // refer to each other can't loop.
    for (int k = 0; k < 8; ++k) {
      const SvgNode& last = doc.nodes_[chain.back()];
      std::string href = attr(last, "href");
      if (href.empty()) break;
      auto it = doc.ids_.find(href[0] == '#' ? href.substr(1) : href);
      if (it == doc.ids_.end() || std::find(chain.begin(), chain.end(), it->second) != chain.end()) break;
      chain.push_back(it->second);
    }
    // The nearest gradient in the chain that has the attribute wins.
    auto lookup = [&](const char* k) -> const std::string* {
      for (int c : chain) {
        auto it = doc.nodes_[c].attributes.find(k);
        if (it != doc.nodes_[c].attributes.end()) return &it->second;
      }
      return nullptr;
    };
    auto value = [&](const char* k, double otherwise) {
      const std::string* v = lookup(k);
      return v ? number(*v, otherwise) : otherwise;
    };
    out = Paint{};
    for (int c : chain) {
      double at = 0;
      for (int child : doc.nodes_[c].children) {
        const SvgNode& s = doc.nodes_[child];
        if (s.tag != "stop") continue;
        uint32_t rgb = 0;
        const std::string& sc = attr(s, "stop-color");
        // A missing or unreadable colour is black; the reset matters because colourOf() may have
        // written to rgb before failing.
        if (sc.empty() || !colourOf(sc, rgb)) rgb = 0;
        const double so = std::clamp(num(s, "stop-opacity", 1), 0.0, 1.0);
        // Offsets never go backwards: a stop at 0.3 after one at 0.5 is placed at 0.5.
        at = std::max(at, std::clamp(num(s, "offset", 0), 0.0, 1.0));
        out.stops.push_back({at, colour64(rgb, so * opacity)});
      }
      // Stops all come from the first gradient that has any; they are not merged along the chain.
      if (!out.stops.empty()) break;
    }
    if (out.stops.empty()) return false;
    const std::string* spread = lookup("spreadMethod");
    out.spread = !spread ? SpreadMethod::Pad : *spread == "reflect" ? SpreadMethod::Reflect
                 : *spread == "repeat"       ? SpreadMethod::Repeat
                                             : SpreadMethod::Pad;
    const std::string* units = lookup("gradientUnits");
    const bool user = units && *units == "userSpaceOnUse";
    if (linear) {
      out.kind = Paint::Linear;
      out.x0 = value("x1", 0), out.y0 = value("y1", 0);
      out.x1 = value("x2", user ? 0 : 1), out.y1 = value("y2", 0);
    } else {
      out.kind = Paint::Radial;
      out.x0 = value("cx", 0.5), out.y0 = value("cy", 0.5);
      out.radius = value("r", 0.5);
      out.x1 = value("fx", out.x0), out.y1 = value("fy", out.y0);
      // A focal point on or beyond the circle is brought just inside it.
      const double dx = out.x1 - out.x0, dy = out.y1 - out.y0, d = std::hypot(dx, dy);
      if (out.radius > 0 && d > out.radius * 0.999) {
        out.x1 = out.x0 + dx * out.radius * 0.999 / d;
        out.y1 = out.y0 + dy * out.radius * 0.999 / d;
      }
    }
    Matrix m;
    if (const std::string* t = lookup("gradientTransform")) m = transformOf(*t);
    if (!user) {
      if (bounds.empty()) return false;
      // The gradient's own transform acts in the unit square, which is then stretched over the
      // shape's bounds. With bounds starting at x = 10 and 40 wide, 0.5 lands on 30.
      m = m.then(Matrix{bounds.width, 0, 0, bounds.height, bounds.x, bounds.y});
    }
    out.matrix = m;
    return true;
  }

  // Fills first and strokes second, so the stroke lies on top. Both paints use the bounds of the
  // bare outline, without the stroke's width.
  void shape(const Outline& o, const Style& s) {
    if (o.empty()) return;
    const Rect b = o.bounds();
    Paint p;
    if (paintOf(s.fill, s.fillOpacity, b, p)) canvas.fillOutline(o, s.nonZero ? FillRule::NonZero : FillRule::EvenOdd, p);
    if (s.strokeWidth > 0 && paintOf(s.stroke, s.strokeOpacity, b, p)) {
      StrokeStyle st;
      st.width = s.strokeWidth;
      st.cap = s.cap;
      st.join = s.join;
      st.miterLimit = s.miterLimit;
      canvas.strokeOutline(o, st, p);
    }
  }

  void text(const SvgNode& n, const Style& s) {
    std::string t;
    for (char c : n.text) t += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    // Runs of spaces are one, and none at the ends.
    std::string collapsed;
    for (char c : t)
      if (!(c == ' ' && (collapsed.empty() || collapsed.back() == ' '))) collapsed += c;
    while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
    if (collapsed.empty() || !(s.fontSize > 0)) return;
    Font f;
    f.family = s.family;
    f.bold = s.bold;
    f.italic = s.italic;
    // The font record holds a whole pixel size of at least 1; the exact fractional size travels
    // beside it to both measuring and drawing.
    f.pixelSize = std::max(1, static_cast<int>(std::lround(s.fontSize)));
    Paint p;
    if (!paintOf(s.fill, s.fillOpacity, {0, 0, 1, 1}, p)) return;
    const double w = advanceAt(f, s.fontSize, collapsed);
    double x = num(n, "x"), y = num(n, "y");
    // Glyphs are drawn from their left end, so the anchor shifts x: with x = 100 and a width of
    // 40, middle starts at 80 and end at 60.
    if (s.anchor == "middle") x -= w / 2;
    else if (s.anchor == "end") x -= w;
    canvas.drawGlyphs(f, s.fontSize, {x, y}, collapsed, p);
  }

  // Draws one element and, for containers, its children. It returns before touching the canvas for
  // anything hidden, so every save() below meets its restore().
  void draw(int index, const Style& parent, const Matrix& parentMatrix, double opacity, int depth) {
    if (depth > kDeepest) return;
    const SvgNode& n = doc.nodes_[index];
    // Definitions and metadata are never drawn in place, nor are their children; gradients are
    // reached by id from paintOf() instead.
    if (n.tag == "defs" || n.tag == "linearGradient" || n.tag == "radialGradient" || n.tag == "title" ||
        n.tag == "desc" || n.tag == "metadata" || n.tag == "style" || n.tag == "clipPath" || n.tag == "mask" ||
        n.tag == "symbol" || n.tag == "pattern" || n.tag == "filter")
      return;
    if (attr(n, "display") == "none") return;
    Style s = parent;
    inherit(s, n.attributes);
    Matrix m = parentMatrix;
    // The element's own transform applies first and its ancestors' after it.
    if (const std::string& t = attr(n, "transform"); !t.empty()) m = transformOf(t).then(parentMatrix);
    // Opacities multiply, so 0.5 inside 0.5 is 0.25. The product is applied to each shape
    // separately, so overlapping shapes in a faded group show through each other.
    const double op = opacity * std::clamp(num(n, "opacity", 1), 0.0, 1.0);
    if (op <= 0) return;
    if (n.tag == "svg" || n.tag == "g" || n.tag == "a") {
      for (int c : n.children) draw(c, s, m, op, depth + 1);
      return;
    }
    canvas.save();
    canvas.setTransform(m);
    canvas.setOpacity(op);
    // Read after setTransform() so that curves are made fine enough for this element's own scale.
    const double ppu = canvas.pixelsPerUnit();
    Outline o(ppu);
    if (n.tag == "path") {
      readPath(attr(n, "d"), o);
    } else if (n.tag == "rect") {
      const double w = num(n, "width"), h = num(n, "height");
      if (w > 0 && h > 0) {
        double rx = num(n, "rx", -1), ry = num(n, "ry", -1);
        // A missing radius copies the other, so rx="5" alone rounds both ways by 5. With neither
        // given both stay at -1 and are raised to 0 below, giving square corners.
        if (rx < 0) rx = ry;
        if (ry < 0) ry = rx;
        o.addRoundRect(num(n, "x"), num(n, "y"), w, h, std::max(0.0, rx), std::max(0.0, ry));
      }
    } else if (n.tag == "circle") {
      const double r = num(n, "r");
      if (r > 0) o.addEllipse(num(n, "cx") - r, num(n, "cy") - r, 2 * r, 2 * r);
    } else if (n.tag == "ellipse") {
      const double rx = num(n, "rx"), ry = num(n, "ry");
      if (rx > 0 && ry > 0) o.addEllipse(num(n, "cx") - rx, num(n, "cy") - ry, 2 * rx, 2 * ry);
    } else if (n.tag == "line") {
      o.moveTo({num(n, "x1"), num(n, "y1")});
      o.lineTo({num(n, "x2"), num(n, "y2")});
    } else if (n.tag == "polygon" || n.tag == "polyline") {
      const std::vector<double> v = numbers(attr(n, "points"));
      // Points are taken in pairs, and an odd number left at the end is dropped.
      for (size_t k = 0; k + 1 < v.size(); k += 2) {
        if (k == 0) o.moveTo({v[0], v[1]});
        else o.lineTo({v[k], v[k + 1]});
      }
      if (n.tag == "polygon") o.close();
    } else if (n.tag == "text") {
      // Draws directly on the canvas while this element's transform and opacity are set, and
      // leaves the outline without any points.
      text(n, s);
    }
    shape(o, s);
    canvas.restore();
  }
};

void SvgDrawing::render(SoftCanvas& canvas, const Rect& box) const {
  if (!valid_ || nodes_.empty() || box.empty()) return;
  canvas.save();
  const Matrix outer = canvas.transform();
  // Moves the view box to the origin, scales it, places it in the box and then applies the
  // caller's transform. A view box of 0 0 24 24 in a box 48 wide at x = 10 sends x = 12 to 34. The
  // axes scale separately, so a box of another shape stretches the picture.
  const Matrix toBox = Matrix::translation(-viewBox_.x, -viewBox_.y)
                           .then(Matrix::scaling(box.width / viewBox_.width, box.height / viewBox_.height))
                           .then(Matrix::translation(box.x, box.y))
                           .then(outer);
  // These settings hold for every element, as draw() saves and restores around each shape; the
  // caller's own come back at the end.
  canvas.setAntialiasing(true);
  canvas.setSmoothPictures(true);
  canvas.setGradientsByComponent(true);
  SvgPainter painter{*this, canvas};
  SvgPainter::Style root;
  // The caller's opacity is the starting factor, because draw() sets the canvas opacity outright
  // and would otherwise lose it.
  painter.draw(0, root, toBox, canvas.opacity(), 0);
  canvas.restore();
}

}  // namespace saltlab::soft
