// User field, user scales, grid steps, axes and their label writers.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "env/numtext.h"
#include "plot/winplot.h"

namespace tlm {

namespace {

constexpr const char* kMiddleDot = "\u00B7";

// More ticks than this on one axis only come from a range or step that makes no sense
// (a step of 0, a range of 1e300); such an axis is drawn without ticks.
constexpr double kMaxTicks = 100000;

// Significant digits that the label v, a multiple of the coarse step G, needs to be
// written exactly. The digit count derived from the range alone assumes steps of 1, 2 or 5
// near zero; a phase step of 15 or 25 (165 would read 160) or a range far from zero
// (-199,8 would read -200) needs more.
int ExactLabelDigits(double v, double G) {
  const double a = std::fabs(v);
  if (!(a > 0) || !(G > 0) || !std::isfinite(a) || !std::isfinite(G)) return 0;
  auto whole = [](double q) { return std::fabs(q - std::round(q)) <= 1e-7 * std::max(1.0, q); };
  // The place of the step's last significant digit: 25 -> 0, 0.5 -> -1.
  int e = static_cast<int>(std::floor(std::log10(G)));
  for (int i = 0; i < 3 && !whole(G / std::pow(10.0, e)); ++i) --e;
  // Zeros at the end of v need no digit.
  for (int i = 0; i < 20 && whole(a / std::pow(10.0, e + 1)); ++i) ++e;
  return std::clamp(static_cast<int>(std::floor(std::log10(a))) - e + 1, 0, 15);
}

std::string ReplaceDecimalPoint(std::string s, char DecSep) {
  for (char& ch : s)
    if (ch == '.') ch = DecSep;
  return s;
}

// No double has more than 1074 decimals; further fixed decimals are all zeros.
constexpr int kMaxExactDecimals = 1074;

std::string ToChars(double v, std::chars_format fmt, int precision) {
  char buf[1400];
  const int extra =
      fmt == std::chars_format::fixed ? std::max(precision - kMaxExactDecimals, 0) : 0;
  const auto res = std::to_chars(buf, buf + sizeof buf, v, fmt, precision - extra);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, res.ptr) + std::string(static_cast<std::size_t>(extra), '0');
}

// The exponent of a scientific to_chars text whose 'e' stands at position e.
int ExponentAt(const std::string& s, std::size_t e) {
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
  return exp;
}

// Scientific notation "1.23E-5" / "1.23E+5": mantissa with `digits` significant digits,
// exponent with its sign and at least one digit.
std::string Scientific(double v, int digits) {
  std::string s = ToChars(v, std::chars_format::scientific, std::max(digits - 1, 0));
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  const std::string mant = s.substr(0, e);
  const int exp = ExponentAt(s, e);
  return mant + "E" + (exp < 0 ? "-" : "+") + std::to_string(std::abs(exp));
}

// The shortest general notation with one significant digit: "0.003", "5", "5E1".
std::string GeneralOneDigit(double v) {
  if (v == 0) return "0";
  const std::string s = ToChars(v, std::chars_format::scientific, 0);  // "-5e+01"
  const int exp = ExponentAt(s, s.find('e'));
  const bool negative = s[0] == '-';
  const char digit = s[negative ? 1 : 0];
  std::string out = negative ? "-" : "";
  if (exp > 0 || exp < -5) return out + digit + "E" + std::to_string(exp);
  if (exp == 0) return out + digit;
  return out + "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digit;
}

}  // namespace

// --- mathematics helpers ---

double FloorValue(double x) { return std::floor(x); }

double RealMod(double a, double b) { return a - b * std::trunc(1.000001 * a / b); }

double Lg(double x) {
  static const long double kLn10 = std::log(10.0L);
  return static_cast<double>(std::log(static_cast<long double>(x)) / kLn10);
}

double PowerValue(double Base, double Exponent) {
  return static_cast<double>(
      std::exp(std::log(static_cast<long double>(Base)) * static_cast<long double>(Exponent)));
}

// --- label writers ---

std::string FloatToPlotStr(double Value, int n, char DecSep) {
  std::string s = FloatToNormStr(Value, n, DecSep);
  const std::size_t e = s.find('E');
  if (e == std::string::npos) return s;
  return s.substr(0, e) + kMiddleDot + "10^" + s.substr(e + 1) + "_";
}

std::string FloatToDigitsStr(int Digits, char DecSep, double Value) {
  // The digit count of an infinite value does not exist; written as the other writers do.
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  const char sep = DecSep != 0 ? DecSep : DecimalSeparator();
  if (Digits == 1) {
    const double r = std::nearbyint(Value);
    return ToChars(r == 0 ? 0.0 : r, std::chars_format::fixed, 0);
  }
  if (Digits == 0) return ReplaceDecimalPoint(GeneralOneDigit(Value), sep);
  int dec = Digits / 100;
  int prec = Digits % 100;
  if (dec == 0) {
    const int i = Value == 0 ? 1 : rnd(FloorValue(Lg(std::fabs(Value)))) + 1;
    if (i >= 0) {
      dec = prec < i ? 0 : prec - i;
    } else if (prec + i >= 0) {
      dec = prec;
      ++prec;
    } else {
      dec = prec + i;
    }
  }
  if (prec < 1) prec = 1;
  if (dec >= 0) {
    const int intDigits = Value == 0 ? 1 : static_cast<int>(FloorValue(Lg(std::fabs(Value)))) + 1;
    if (intDigits > prec) return ReplaceDecimalPoint(Scientific(Value, prec), sep);
    return ReplaceDecimalPoint(ToChars(Value, std::chars_format::fixed, dec), sep);
  }
  return ReplaceDecimalPoint(Scientific(Value, prec), sep);
}

// --- user field and scales ---

const TUserScale* TPlot::ScaleOf(int varNr) const {
  const int n = std::abs(varNr);
  return n >= 1 && n <= 8 ? &Xsc[n - 1] : nullptr;
}

void TPlot::DefUserField(int Mode, double XL, double XR, double YU, double YO) {
  if (Mode == 1) {
    UserField = {XL, YO, XR, YU};
    return;
  }
  UserField.Left = PlotField.Left + XL - UserOrigin.X;
  UserField.Right = PlotField.Right - XR - UserOrigin.X;
  UserField.Bottom = PlotField.Bottom + YU - UserOrigin.Y;
  UserField.Top = PlotField.Top - YO - UserOrigin.Y;
}

bool TPlot::InUserField(double x, double y) const {
  return UserField.Left <= x && x <= UserField.Right && UserField.Bottom <= y && y <= UserField.Top;
}

void TPlot::DefUserScale(int varNr, TScaleTypes ScalTyp, double XLL, double XUR) {
  const int n = std::abs(varNr);
  if (n < 1 || n > 8) return;
  TUserScale& S = Xsc[n - 1];
  const bool vert = ScalTyp.Has(stVert);
  const double o = vert ? UserField.Bottom : UserField.Left;
  const double L = vert ? UserField.Top - UserField.Bottom : UserField.Right - UserField.Left;
  S.lin = !ScalTyp.Has(stLog);
  S.hor = !vert;
  if (S.lin) {
    S.scfak = L / (XUR - XLL);
    S.scoff = o - S.scfak * XLL;
  } else {
    S.scfak = L / Lg(XUR / XLL);
    S.scoff = o - S.scfak * Lg(XLL);
  }
  S.scanf = XLL;
  S.scend = XUR;
}

double TPlot::UserScale(int varNr, double Val) const {
  const TUserScale* S = ScaleOf(varNr);
  return S ? UserScaleValue(*S, Val) : 1;
}

double TPlot::RelUserScale(int varNr, double Val) const {
  const TUserScale* S = ScaleOf(varNr);
  if (!S) return 1;
  return (S->lin ? Val : Lg(Val)) * S->scfak;
}

double TPlot::InvUserScale(int varNr, double Val) const {
  const TUserScale* S = ScaleOf(varNr);
  if (!S) return 1;
  const double v = (Val - S->scoff) / S->scfak;
  return S->lin ? v : PowerValue(10, v);
}

bool TPlot::InUserRange(int varNr, double& Val) const {
  const TUserScale* S = ScaleOf(varNr);
  if (!S) return false;
  const double lo = std::min(S->scanf, S->scend), hi = std::max(S->scanf, S->scend);
  if (Val >= lo && Val <= hi) return true;
  Val = Val < lo ? lo : hi;
  return false;
}

double TPlot::GetUserMinValue(int varNr) const {
  const TUserScale* S = ScaleOf(varNr);
  return S ? S->scanf : 0;
}

double TPlot::GetUserMaxValue(int varNr) const {
  const TUserScale* S = ScaleOf(varNr);
  return S ? S->scend : 10;
}

void TPlot::SetAxisProp(int ADec, double ASize, double AThick, double ADist, double ACoLen,
                        double AFiLen) {
  AxisProperties.Digits = ADec;
  AxisProperties.TSz = ASize;
  AxisProperties.LnTh = AThick;
  AxisProperties.Abst = ADist;
  AxisProperties.XG = ACoLen;
  AxisProperties.XF = AFiLen;
}

// --- grid steps ---

namespace {

// The power of ten just below |d|, with 5 % of a decade of tolerance; 1 for a zero range.
double DecadeBelow(double d) {
  const double p = PowerValue(10, FloorValue(Lg(std::fabs(d)) - 0.05));
  return std::isfinite(p) && p > 0 ? p : 1.0;
}

// The ticks of one decade of a logarithmic axis: J + 1 major steps of A from the power of
// ten, each followed by the fine ticks of its row; from major step Split on the Late row,
// and a label only on every LabelEvery-th major step (0: on none).
struct TDecadeRow {
  int K;     // fine ticks after the major one
  double B;  // their spacing
};
struct TDecadePattern {
  int J;
  double A;
  int Split;
  TDecadeRow Early, Late;
  int LabelEvery;
};

// By the ratio q of the scale's ends, which covers D decades.
const TDecadePattern& DecadePattern(double q, int D) {
  // clang-format off
  static constexpr TDecadePattern kUpTo2       {89, 0.1, 25, {3, 0.025}, {1, 0.05}, 2};
  static constexpr TDecadePattern kUpTo5       {44, 0.2, 12, {3, 0.05},  {1, 0.1},  5};
  static constexpr TDecadePattern kUpTo20      {17, 0.5, 5,  {4, 0.1},   {1, 0.25}, 2};
  static constexpr TDecadePattern kTwoDecades  {8,  1,   5,  {4, 0.2},   {1, 0.5},  0};
  static constexpr TDecadePattern kUpTo100     {8,  1,   5,  {9, 0.1},   {4, 0.2},  1};
  static constexpr TDecadePattern kUpTo500000  {1,  4,   1,  {7, 0.5},   {4, 1},    1};
  static constexpr TDecadePattern kPowersOfTen {0,  9,   1,  {9, 1},     {9, 1},    1};
  // clang-format on
  if (q <= 2) return kUpTo2;
  if (q <= 5) return kUpTo5;
  if (q <= 20) return kUpTo20;
  if (q <= 100) return D == 2 ? kTwoDecades : kUpTo100;
  if (q <= 500000) return kUpTo500000;
  return kPowersOfTen;
}

}  // namespace

double TPlot::GetGrid(int varNr) const {
  const TUserScale* S = ScaleOf(varNr);
  if (!S) return 1;
  // A descending scale gets the steps of the ascending one.
  const double d = std::fabs(S->scend - S->scanf);
  const double p = DecadeBelow(d);
  const double r = d / p;
  if (r <= 2.1) return 0.5 * p;
  if (r <= 5.1) return p;
  return 2 * p;
}

double TPlot::GetDegreeGrid(int varNr) const {
  const TUserScale* S = ScaleOf(varNr);
  if (!S) return 1;
  const double d = std::fabs(S->scend - S->scanf);
  const double p = DecadeBelow(d);
  const double r = d / p;
  if (r <= 1.9) return 0.25 * p;
  if (r <= 4.6) return 0.5 * p;
  if (r <= 6.1) return p;
  return 1.5 * p;
}

int TPlot::GetFGrid(int varNr, double Grob) const {
  const TUserScale* S = ScaleOf(varNr);
  if (!S) return 2;
  const double t = std::fabs(S->scfak * Grob) / AxisProperties.XF;
  if (t <= 8) return 2;
  if (t <= 15) return 5;
  return 10;
}

// --- axes ---

void TPlot::AxisLabel(const TUserScale& S, int n, double v, int m, double dx, double dy, int Align,
                      TAxisStyles AxStyle, TColor Farbe, double Pos, double Shift) {
  std::string text;
  if (AxStyle.Has(asPrefix))
    text = FloatToPrefixStr(v, m, "", 0);
  else if (AxStyle.Has(asFixed))
    text = FloatToDigitsStr(m, 0, v);
  else
    text = FloatToPlotStr(v, m);
  const double u = UserScale(n, v) + Shift;
  const double w = DrawnTextWidth(text, true);
  const double g = 0.9 * GetTextHeight();
  TAxisLabel label{text, S.hor ? u + dx : Pos + dx, S.hor ? Pos + dy : u + dy, Align, 0, 0, 0,
                   Farbe};
  if (AxStyle.Has(asBeside)) {
    // Align is that of the labels across the tick; the side and the alignment along the axis
    // follow from the room up to the end of the user field.
    const bool other = AxStyle.Has(asTop) || AxStyle.Has(asRight);
    const double gap = 0.5 * AxisProperties.Abst;
    const double size = S.hor ? w : g;
    const bool after = u + gap + size <= (S.hor ? UserField.Right : UserField.Top);
    if (S.hor)
      label.Align = after ? (other ? 1 : 3) : (other ? 7 : 9);
    else
      label.Align = other ? (after ? 1 : 3) : (after ? 7 : 9);
    (S.hor ? label.X : label.Y) = after ? u + gap : u - gap;
    label.Lo = after ? u + gap : u - gap - size;
    label.Hi = label.Lo + size;
  } else {
    // Centred on the tick: across a horizontal axis by the width, beside a vertical one by
    // the cell, along a rotated one by the width again.
    const double half = S.hor || TextAngle != 0 ? w / 2 : 0.55 * g;
    label.Lo = u - half;
    label.Hi = u + half;
  }
  // On a logarithmic axis the powers of ten come first, then the fives, then the twos.
  if (!S.lin && v > 0) {
    const double mantissa = v / PowerValue(10, FloorValue(Lg(v) + 1e-9));
    auto near = [&](double x) { return std::fabs(mantissa - x) < 1e-6 * x; };
    label.Rank = near(1) || near(10) ? 0 : near(5) ? 1 : near(2) ? 2 : 3;
  }
  FLabels.push_back(std::move(label));
}

void TPlot::DrawAxisLabels() {
  // Labels that would run into one already placed are left out, those of a lower rank and
  // further along the axis first: a crowded axis keeps its decades.
  std::vector<const TAxisLabel*> order;
  for (const TAxisLabel& l : FLabels) order.push_back(&l);
  std::stable_sort(order.begin(), order.end(), [](const TAxisLabel* a, const TAxisLabel* b) {
    return a->Rank != b->Rank ? a->Rank < b->Rank : a->Lo < b->Lo;
  });
  const double gap = 0.1 * GetTextHeight();
  std::vector<const TAxisLabel*> placed;
  for (const TAxisLabel* l : order) {
    const bool free = std::none_of(placed.begin(), placed.end(), [&](const TAxisLabel* p) {
      return l->Lo < p->Hi + gap && p->Lo < l->Hi + gap;
    });
    if (free) placed.push_back(l);
  }
  std::sort(placed.begin(), placed.end(),
            [](const TAxisLabel* a, const TAxisLabel* b) { return a->Lo < b->Lo; });
  for (const TAxisLabel* l : placed) PlotColStr(l->X, l->Y, l->Text, true, l->Align, l->Color);
  FLabels.clear();
}

void TPlot::PlotColAxis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle,
                        TColor Farbe, TColor RastFarbe) {
  const int n = std::abs(varNr);
  if (n < 1 || n > 8 || !PlotCanvas) return;
  const TUserScale S = Xsc[n - 1];
  const bool vertical = !S.hor;

  const TColor oldPenColor = PenColor();
  const int oldPenWidth = PlotCanvas->PenWidth();
  PenColor(Farbe);
  PlotCanvas->SetPenWidth(rnd(scx0 * AxisProperties.LnTh));
  const TFontStyles oldStyle = TextStyle;
  const double oldHgt = TextHgt;
  const double oldAngle = TextAngle;

  const bool other = AxStyle.Has(asTop) || AxStyle.Has(asRight);
  const bool text = !AxStyle.Has(asNoText);
  const bool rotate = AxStyle.Has(asRotate) && vertical;
  if (text) {
    SetTextHeight(AxisProperties.TSz);
    SetTextStyle(0);
    SetTextDir(rotate ? 90 : 0);
  }
  if (Teil == 0) Teil = 10;

  double dx = 0, dy = 0;
  int align;
  if (vertical) {
    dx = other ? AxisProperties.Abst : -AxisProperties.Abst;
    align = other ? (rotate ? 6 : 2) : (rotate ? 4 : 8);
  } else {
    dy = other ? AxisProperties.Abst : -AxisProperties.Abst;
    align = other ? 4 : 6;
  }

  // Points on the axis at plot coordinate u, and ticks of half length t across it.
  auto at = [&](double u, int pen) {
    if (vertical)
      CPlot(Pos, u, pen);
    else
      CPlot(u, Pos, pen);
  };
  auto tick = [&](double u, double t) {
    if (vertical) {
      CPlot(Pos - t, u, 3);
      CPlot(Pos + t, u, 2);
    } else {
      CPlot(u, Pos - t, 3);
      CPlot(u, Pos + t, 2);
    }
  };
  // Grid lines across the user field, in their own colour unless clAxisColor.
  auto grid = [&](double u) {
    if (RastFarbe != clAxisColor) PenColor(RastFarbe);
    if (vertical) {
      CPlot(UserField.Left, u, 3);
      CPlot(UserField.Right, u, 2);
    } else {
      CPlot(u, UserField.Top, 3);
      CPlot(u, UserField.Bottom, 2);
    }
    if (RastFarbe != clAxisColor) PenColor(Farbe);
  };

  // A descending scale (its end below its start) is walked from its lower value as well; its
  // axis line is drawn from the side where that value lies.
  const bool descending = S.scend < S.scanf;
  const double lo = descending ? S.scend : S.scanf;
  const double hi = descending ? S.scanf : S.scend;
  const double nearEnd = vertical ? UserField.Bottom : UserField.Left;
  const double farEnd = vertical ? UserField.Top : UserField.Right;

  if (S.lin) {
    const double G = std::fabs(Grob);
    const double f = G / std::fabs(static_cast<double>(Teil));
    const double k0 = FloorValue(lo / f - 0.1);
    const double k1 = FloorValue(hi / f + 0.1);
    const double span = std::fabs(k1 - k0);
    if (f > 0 && std::isfinite(span) && span <= kMaxTicks) {
      const int N = rnd(span);
      const int m = AxisProperties.Digits != -999
                        ? AxisProperties.Digits
                        : rnd(Lg(2 * std::fabs(S.scanf - S.scend) / G) + 1);
      const double shift = AxStyle.Has(asCenterText) ? RelUserScale(n, -f / 2) : 0;
      for (int i = 0; i <= N; ++i) {
        // Summed in extended precision, so that the ends of the range stay on the grid.
        double v =
            static_cast<double>(static_cast<long double>(i) * f + static_cast<long double>(k0) * f);
        if (!(lo <= v && v <= hi)) continue;
        const double u = UserScale(n, v);
        if (std::fabs(RealMod(v, G)) < 0.5 * f) {
          if (std::fabs(v) < 0.1 * f) v = 0;
          if (AxStyle.Has(asGrid)) grid(u);
          tick(u, AxisProperties.XG);
          const bool noZero = AxStyle.Has(asNoZero) && std::fabs(v) < f;
          const bool beyondMax = S.hor && std::fabs(FXMaxLabel) > 1e-12 && v > FXMaxLabel;
          if (text && !noZero && !beyondMax) {
            // asFixed alone takes m as a digit code, not as a number of digits.
            const bool digitCode = AxStyle.Has(asFixed) && !AxStyle.Has(asPrefix);
            const int digits = AxisProperties.Digits != -999 || digitCode
                                   ? m
                                   : std::max(m, ExactLabelDigits(v, G));
            AxisLabel(S, n, v, digits, dx, dy, align, AxStyle, Farbe, Pos, shift);
          }
        } else {
          tick(u, AxisProperties.XF);
        }
      }
    }
    at(farEnd, 3);
    at(nearEnd, 2);
  } else {
    const double q = hi / lo;
    const double lq = Lg(q);
    const bool usable = lo > 0 && std::isfinite(lq) && std::fabs(lq) <= kMaxTicks / 100;
    at(descending ? farEnd : nearEnd, 3);
    if (usable) {
      const int D = static_cast<int>(std::trunc(lq)) + 1;
      const int e0 = rnd(FloorValue(Lg(lo) + 0.001));
      const TDecadePattern& P = DecadePattern(q, D);
      for (int d = 0; d <= D; ++d) {
        const double p = PowerValue(10, d + e0);
        for (int j = 0; j <= P.J; ++j) {
          const bool late = j >= P.Split;
          const TDecadeRow& rw = late ? P.Late : P.Early;
          const bool label = !late || (P.LabelEvery > 0 && j % P.LabelEvery == 0);
          for (int k = 0; k <= rw.K; ++k) {
            const double v = static_cast<double>(p * (1.0L + static_cast<long double>(j) * P.A +
                                                      static_cast<long double>(k) * rw.B));
            if (!(lo < v && v < hi)) continue;
            const double u = UserScale(n, v);
            at(u, 2);
            if (k == 0) {
              if (AxStyle.Has(asGrid)) grid(u);
              if (text && label) AxisLabel(S, n, v, 0, dx, dy, align, AxStyle, Farbe, Pos, 0);
              tick(u, AxisProperties.XG);
            } else {
              tick(u, AxisProperties.XF);
            }
            at(u, 3);
          }
        }
      }
    }
    at(descending ? nearEnd : farEnd, 2);
  }

  DrawAxisLabels();
  PenColor(oldPenColor);
  PlotCanvas->SetPenWidth(oldPenWidth);
  if (text) {
    TextStyle = oldStyle;
    SetTextHeight(oldHgt);
    TextAngle = static_cast<float>(oldAngle);
  }
}

void TPlot::Axis(int varNr, double Pos, double Grob, int Teil, TAxisStyles AxStyle,
                 unsigned TPFarbe) {
  PlotColAxis(varNr, Pos, Grob, Teil, AxStyle, PaletteColor(TPFarbe), clAxisColor);
}

}  // namespace tlm
