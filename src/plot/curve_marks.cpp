#include "plot/curve_marks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

constexpr double kPad = 0.08;        // marks from a panel's border
constexpr double kGap = 0.05;        // between names one above the other
constexpr double kLeaderRoom = 0.3;  // between the panels' right edge and the names' column
constexpr double kColumnGap = 0.15;  // between two columns of names
constexpr double kMinTextHeight = 0.2;
constexpr double kCharWidth = 0.62;   // per character, of the text height: wider than digits
constexpr double kBeside = 0.1;       // a name inside a panel from its curve's point
constexpr double kStep = 0.4;         // the sideways steps of a name looking for room
constexpr double kLeaderFrom = 0.15;  // a name farther from its point gets a leader
constexpr int kLeaderWidth = 1;       // 0.1 mm
constexpr int kCoverageStride = 4;    // samples the legend's placement looks at
constexpr int kAnchorStride = 4;      // samples looked at for a curve's last one in its panel
constexpr TColor kBlack = 0;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kLegendBorder = 0x999999;

std::size_t CodePoints(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

int Outputs(const TDiagramData& D) { return std::clamp(D.ONodeCount, 0, MaxOutNodes); }
int Variants(const TDiagramData& D) { return std::clamp(D.VarCount, 0, MaxVariants - 1); }

bool HasLabels(const TDiagramData& D) {
  return D.CurveLabels && !D.Family.Component.empty() && Variants(D) > 0;
}

bool Finite(const TFPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

bool Inside(const TFPoint& p, const TFRect& r) {
  return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Bottom && p.Y <= r.Top;
}

bool Overlap(const TFRect& a, const TFRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Bottom < b.Top && b.Bottom < a.Top;
}

TFRect Inset(const TFRect& r, double d) {
  return {r.Left + d, r.Top - d, r.Right - d, r.Bottom + d};
}

// The cell of a text of height h drawn left-aligned and centred on (x, y) (alignment 2): its
// top lies 0.55 of 0.9 of the height above y.
TFRect CellAt(double x, double y, double w, double h) {
  return {x, y + 0.495 * h, x + w, y - 0.505 * h};
}

double CentreOf(const TFRect& cell) { return cell.Top - 0.495 * (cell.Top - cell.Bottom); }

// Where the segment from a, inside r, to b leaves r.
TFPoint Leaving(const TFPoint& a, const TFPoint& b, const TFRect& r) {
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  double t = 1;
  if (dx > 0) t = std::min(t, (r.Right - a.X) / dx);
  if (dx < 0) t = std::min(t, (r.Left - a.X) / dx);
  if (dy > 0) t = std::min(t, (r.Top - a.Y) / dy);
  if (dy < 0) t = std::min(t, (r.Bottom - a.Y) / dy);
  t = std::clamp(t, 0.0, 1.0);
  return {a.X + t * dx, a.Y + t * dy};
}

// The points of a panel's curves in plot units, as the curves are drawn.
class TCurvePoints {
 public:
  TCurvePoints(const TPlot& Plot, const TMarksPanel& Panel)
      : FX(Plot.Xsc[0]), FY(Plot.Xsc[1]), FPanel(Panel) {}

  TFPoint At(int Curve, int i) {
    const double y = (*FPanel.Y)[Curve].Data[i];
    return {X(Curve, i), UserScaleValue(FY, FPanel.dB ? CurveDecibels(y) : y)};
  }

 private:
  // The frequencies' column is worked out once for all curves.
  double X(int Curve, int i) {
    if (FPanel.X != nullptr) return UserScaleValue(FX, (*FPanel.X)[Curve].Data[i]);
    if (FFreq.empty()) {
      FFreq.resize(NPkt + 1);
      for (int k = 0; k <= NPkt; ++k) FFreq[k] = UserScaleValue(FX, (*FPanel.Freq)[k]);
    }
    return FFreq[i];
  }

  const TUserScale& FX;
  const TUserScale& FY;
  const TMarksPanel& FPanel;
  std::vector<double> FFreq;
};

// The curve's right end in the panel: where it leaves the panel for the last time, or its
// last sample. Looked for in steps, so a curve that dips into the panel between two of them
// is named where it was last seen before.
std::optional<TFPoint> EndAnchor(TCurvePoints& Points, int Curve, const TFRect& Field) {
  auto inside = [&](int i) {
    const TFPoint p = Points.At(Curve, i);
    return Finite(p) && Inside(p, Field);
  };
  int last = -1;
  for (int i = NPkt; i > -kAnchorStride && last < 0; i -= kAnchorStride) {
    const int seen = std::max(i, 0);
    if (!inside(seen)) continue;
    // The samples since the one looked at before, which lay outside.
    for (int j = std::min(seen + kAnchorStride - 1, NPkt); j >= seen && last < 0; --j)
      if (inside(j)) last = j;
  }
  if (last < 0) return std::nullopt;
  const TFPoint p = Points.At(Curve, last);
  if (last < NPkt) {
    const TFPoint q = Points.At(Curve, last + 1);
    if (Finite(q)) return Leaving(p, q, Field);
  }
  return p;
}

}  // namespace

std::vector<int> ValueOrder(const TDiagramData& D) {
  const int n = Variants(D);
  std::vector<int> order(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) order[k] = k;
  const TDiagramFamily& F = D.Family;
  if (static_cast<int>(F.Values.size()) < n) return order;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return (a == 0 ? F.FixedValue : F.Values[a - 1]) < (b == 0 ? F.FixedValue : F.Values[b - 1]);
  });
  return order;
}

namespace {

// Nyquist: the sample at which the curves of output o, in the order of their values, lie
// farthest apart from one to the next, all of them inside the panel; -1 when there is none.
int WidestSample(TCurvePoints& Points, const TDiagramData& D, int o, const TFRect& Field) {
  const std::vector<int> order = ValueOrder(D);
  int best = -1;
  double widest = -1;
  std::vector<TFPoint> at(order.size());
  for (int i = 0; i <= NPkt; i += 2) {
    bool all = true;
    for (std::size_t r = 0; r < order.size() && all; ++r) {
      at[r] = Points.At(CurveIndex(order[r], o), i);
      all = Finite(at[r]) && Inside(at[r], Field);
    }
    if (!all) continue;
    double sum = 0;
    for (std::size_t r = 1; r < at.size(); ++r) {
      const double dx = at[r].X - at[r - 1].X;
      const double dy = at[r].Y - at[r - 1].Y;
      sum += std::sqrt(dx * dx + dy * dy);  // hypot's care for overflow costs most of the time
    }
    if (sum > widest) {
      widest = sum;
      best = i;
    }
  }
  return best;
}

struct TLabel {
  std::string Text;
  // The output's colour of the fixed or the variable values: the lightest shades of a family
  // would be hard to read. The leader takes the curve's own.
  TColor Color = 0;
  TColor Curve = 0;
  TFPoint Anchor;
  bool AtEdge = false;  // the curve reaches the panel's right edge
  double Width = 0;     // at the labels' text height
  double Height = 0;    // as drawn
  TFRect Box;
  bool Placed = false;
  bool InColumn = false;
};

// Names in one column, from the top: their centres as near to the heights of their points as
// names Pitch apart allow (least squares, by pooling adjacent violators), within Lo ... Hi.
void SpreadColumn(std::vector<TLabel*>& Names, double Pitch, double Lo, double Hi) {
  std::sort(Names.begin(), Names.end(),
            [](const TLabel* a, const TLabel* b) { return a->Anchor.Y > b->Anchor.Y; });
  // With z_j = y_j + j Pitch the names keep apart exactly when z does not increase.
  struct TBlock {
    double Sum;
    int Count;
  };
  std::vector<TBlock> blocks;
  for (std::size_t j = 0; j < Names.size(); ++j) {
    blocks.push_back({Names[j]->Anchor.Y + static_cast<double>(j) * Pitch, 1});
    while (blocks.size() > 1) {
      const TBlock& b = blocks.back();
      const TBlock& a = blocks[blocks.size() - 2];
      if (a.Sum / a.Count >= b.Sum / b.Count) break;
      const TBlock merged{a.Sum + b.Sum, a.Count + b.Count};
      blocks.pop_back();
      blocks.back() = merged;
    }
  }
  std::size_t j = 0;
  const double m = static_cast<double>(Names.size());
  for (const TBlock& b : blocks) {
    for (int n = 0; n < b.Count; ++n, ++j) {
      const double i = static_cast<double>(j);
      double y = b.Sum / b.Count - i * Pitch;
      // Clamping every name by its place keeps the pitch: both bounds move by Pitch a name.
      y = std::clamp(y, Lo + (m - 1 - i) * Pitch, Hi - i * Pitch);
      TLabel& l = *Names[j];
      l.Box = CellAt(l.Box.Left, y, l.Box.Right - l.Box.Left, l.Height);
    }
  }
}

// The column right of a Bode panel: the names sorted by height go to the columns in turn, so
// that each stays near its point.
void PlaceInColumn(std::vector<TLabel*>& Names, const TLabelColumn& C, const TFRect& Field) {
  if (C.Columns <= 0 || Names.empty()) return;
  const double h = C.TextHeight;
  const double lo = Field.Bottom + kPad + 0.505 * h;
  const double hi = Field.Top - kPad - 0.495 * h;
  std::sort(Names.begin(), Names.end(),
            [](const TLabel* a, const TLabel* b) { return a->Anchor.Y > b->Anchor.Y; });
  std::vector<std::vector<TLabel*>> columns(static_cast<std::size_t>(C.Columns));
  for (std::size_t j = 0; j < Names.size(); ++j) {
    auto& column = columns[j % columns.size()];
    // A page too narrow for all its columns leaves the lowest names out.
    if (static_cast<int>(column.size()) < C.PerColumn) column.push_back(Names[j]);
  }
  for (std::size_t m = 0; m < columns.size(); ++m) {
    const double left =
        Field.Right + kLeaderRoom + static_cast<double>(m) * (C.ColumnWidth + kColumnGap);
    for (TLabel* l : columns[m]) {
      // A name wider than its column, in a font wider than reckoned, is drawn smaller.
      const double w = std::min(l->Width, C.ColumnWidth);
      l->Height = l->Width > C.ColumnWidth ? h * C.ColumnWidth / l->Width : h;
      l->Box = CellAt(left, l->Anchor.Y, w, l->Height);
      l->Placed = l->InColumn = true;
    }
    SpreadColumn(columns[m], h + kGap, lo, hi);
  }
}

// The offsets a name inside a panel tries, nearest first: beside its point to the right, then
// to the left, then moved up and down and farther sideways.
struct TTry {
  int Side;  // +1 right of the point, -1 left of it
  int Up;    // in pitches
  int Away;  // in kStep
};

const std::vector<TTry>& Tries() {
  static const std::vector<TTry> tries = [] {
    std::vector<TTry> t;
    for (int away = 0; away <= 6; ++away)
      for (int up = -12; up <= 12; ++up)
        for (int side : {1, -1}) t.push_back({side, up, away});
    std::stable_sort(t.begin(), t.end(), [](const TTry& a, const TTry& b) {
      return std::abs(a.Up) + 0.75 * a.Away < std::abs(b.Up) + 0.75 * b.Away;
    });
    return t;
  }();
  return tries;
}

// Beside its point inside the panel where it meets nothing placed yet; false when no place
// tried is free.
bool PlaceBeside(TLabel& l, const TFRect& Room, double Pitch, const std::vector<TFRect>& Taken) {
  const double w = l.Width;
  const double h = l.Height;
  if (w > Room.Right - Room.Left || h > Room.Top - Room.Bottom) return false;
  for (const TTry& t : Tries()) {
    const double offset = kBeside + t.Away * kStep;
    double left = t.Side > 0 ? l.Anchor.X + offset : l.Anchor.X - offset - w;
    double y = l.Anchor.Y + t.Up * Pitch;
    left = std::clamp(left, Room.Left, Room.Right - w);
    y = std::clamp(y, Room.Bottom + 0.505 * h, Room.Top - 0.495 * h);
    const TFRect box = CellAt(left, y, w, h);
    if (std::any_of(Taken.begin(), Taken.end(), [&](const TFRect& r) { return Overlap(r, box); }))
      continue;
    l.Box = box;
    l.Placed = true;
    return true;
  }
  return false;
}

struct TLegend {
  TFRect Box;
  double TextHeight = 0;
  double Row = 0;
  double Sample = 0;
  bool VarSample = false;
  std::vector<std::string> Texts;
};

constexpr double kLegendPad = 0.15;

// The legend's size, at the top left corner of the panel.
TLegend LegendOf(TPlot& Plot, const TDiagramData& D, const TFRect& Field) {
  TLegend g;
  g.TextHeight = Plot.AxisProperties.TSz;
  g.Row = 1.5 * g.TextHeight;
  g.Sample = 0.7;
  g.VarSample = Variants(D) > 0;
  Plot.SetTextHeight(g.TextHeight);
  double text = 0;
  for (int o = 1; o <= Outputs(D); ++o) {
    g.Texts.push_back(LegendText(D.Family, o));
    text = std::max(text, Plot.DrawnTextWidth(g.Texts.back(), false));
  }
  const double w = 2 * kLegendPad + g.Sample + (g.VarSample ? 0.1 + g.Sample : 0) + 0.15 + text;
  const double h = 2 * kLegendPad + static_cast<double>(Outputs(D) - 1) * g.Row + g.TextHeight;
  g.Box = {Field.Left, Field.Top, Field.Left + w, Field.Top - h};
  return g;
}

// The corner (or the middle of a side) of the panel where the legend covers the fewest curve
// points and none of the texts or the names' points.
void PlaceLegend(TLegend& g, TCurvePoints& Points, const TDiagramData& D, const TFRect& Room,
                 const std::vector<TFRect>& Obstacles, const std::vector<TLabel>& Labels) {
  const double w = g.Box.Right - g.Box.Left;
  const double h = g.Box.Top - g.Box.Bottom;
  const double cx = (Room.Left + Room.Right - w) / 2;
  const double cy = (Room.Bottom + Room.Top + h) / 2;
  const std::pair<double, double> corners[] = {{Room.Right - w, Room.Top},
                                               {Room.Left, Room.Top},
                                               {Room.Right - w, Room.Bottom + h},
                                               {Room.Left, Room.Bottom + h},
                                               {cx, Room.Top},
                                               {cx, Room.Bottom + h},
                                               {Room.Left, cy},
                                               {Room.Right - w, cy}};
  std::vector<TFPoint> samples;
  for (int o = 1; o <= Outputs(D); ++o)
    for (int k = 0; k <= Variants(D); ++k)
      for (int i = 0; i <= NPkt; i += kCoverageStride)
        samples.push_back(Points.At(CurveIndex(k, o), i));
  double best = -1;
  for (const auto& [left, top] : corners) {
    const TFRect box{left, top, left + w, top - h};
    double cost = 0;
    for (const TFRect& r : Obstacles)
      if (Overlap(r, box)) cost += 1e6;
    for (const TLabel& l : Labels)
      if (Inside(l.Anchor, Inset(box, -0.2))) cost += 1e3;
    for (const TFPoint& p : samples)
      if (Inside(p, box)) cost += 1;
    if (best < 0 || cost < best) {
      best = cost;
      g.Box = box;
    }
  }
}

void DrawLegend(TPlot& Plot, const TDiagramData& D, const TLegend& g) {
  const TFRect& b = g.Box;
  Plot.PlotRect(b.Left, b.Bottom, b.Right, b.Top, kWhite);
  Plot.SetLineStyle(0);
  Plot.SetLineWidth(kLeaderWidth);
  Plot.PenColor(kLegendBorder);
  Plot.CPlot(b.Left, b.Top, 3);
  for (const TFPoint& p : {TFPoint{b.Right, b.Top}, TFPoint{b.Right, b.Bottom},
                           TFPoint{b.Left, b.Bottom}, TFPoint{b.Left, b.Top}})
    Plot.CPlot(p.X, p.Y, 2);
  const TLineSettings& L = D.Lines;
  // A line sample no thicker than a line of text.
  auto width = [](std::int32_t w) { return static_cast<std::uint16_t>(std::clamp(w, 0, 20)); };
  auto sample = [&](double x0, double x1, double y, TColor color) {
    Plot.PenColor(color);
    Plot.CPlot(x0, y, 3);
    Plot.CPlot(x1, y, 2);
  };
  Plot.SetTextHeight(g.TextHeight);
  for (int o = 1; o <= Outputs(D); ++o) {
    const double y = b.Top - kLegendPad - 0.495 * g.TextHeight - (o - 1) * g.Row;
    double x = b.Left + kLegendPad;
    Plot.SetLineStyle(L.CvFixStyle);
    Plot.SetLineWidth(width(L.CvFixWidth));
    sample(x, x + g.Sample, y, CurveColor(D, o, 0));
    x += g.Sample;
    if (g.VarSample) {
      x += 0.1;
      Plot.SetLineStyle(L.CvVarStyle);
      Plot.SetLineWidth(width(L.CvVarWidth));
      if (L.Shades) {
        // The family's way from light to dark.
        for (int r = 0; r < 3; ++r)
          sample(x + r * g.Sample / 3, x + (r + 1) * g.Sample / 3, y,
                 FamilyShade(L.CvVarColors[o], r, 3));
      } else {
        sample(x, x + g.Sample, y, CurveColor(D, o, 1));
      }
      x += g.Sample;
    }
    Plot.SetLineStyle(0);
    Plot.PlotColStr(x + 0.15, y, g.Texts[o - 1], false, 2, kBlack);
  }
}

// The leader from a name's point to the name, when it needs one: in the column a name level
// with its point does not, inside a panel one close to it.
void DrawLeader(TPlot& Plot, const TLabel& l) {
  const TFRect& b = l.Box;
  const double y = CentreOf(b);
  std::optional<TFPoint> to;
  if (l.InColumn) {
    if (!l.AtEdge || std::fabs(y - l.Anchor.Y) > 0.3 * l.Height) to = TFPoint{b.Left - 0.03, y};
  } else {
    const TFPoint near{std::clamp(l.Anchor.X, b.Left, b.Right),
                       std::clamp(l.Anchor.Y, b.Bottom, b.Top)};
    if (std::hypot(near.X - l.Anchor.X, near.Y - l.Anchor.Y) > kLeaderFrom) to = near;
  }
  if (!to) return;
  Plot.PenColor(l.Curve);
  Plot.CPlot(l.Anchor.X, l.Anchor.Y, 3);
  Plot.CPlot(to->X, to->Y, 2);
}

void DrawLabel(TPlot& Plot, const TLabel& l) {
  Plot.SetTextHeight(l.Height);
  Plot.PlotColStr(l.Box.Left, CentreOf(l.Box), l.Text, false, 2, l.Color);
}

}  // namespace

std::string CurveLabelText(const TDiagramFamily& Family, int Variant) {
  if (Family.Component.empty()) return {};
  if (Variant == 0) return Family.Component + " = " + FloatToShortPrefixStr(Family.FixedValue);
  if (Variant < 1 || Variant > static_cast<int>(Family.Values.size())) return {};
  return FloatToShortPrefixStr(Family.Values[Variant - 1]);
}

std::string LegendText(const TDiagramFamily& Family, int Output) {
  const int node = Output >= 1 && Output <= MaxOutNodes ? Family.OutNodes[Output] : 0;
  // Node 0 is never an output: the caller did not name the nodes.
  if (node == 0) return FormatText(Tr("Output %1"), {std::to_string(Output)});
  return FormatText(Tr("Output %1 (node %2)"), {std::to_string(Output), std::to_string(node)});
}

double TLabelColumn::Width() const {
  if (Columns <= 0) return 0;
  return kLeaderRoom + Columns * ColumnWidth + (Columns - 1) * kColumnGap;
}

TLabelColumn LabelColumnOf(const TDiagramData& Data, double PanelHeight, double Room,
                           double TextHeight) {
  if (!HasLabels(Data) || Outputs(Data) == 0) return {};
  const int n = Outputs(Data) * (Variants(Data) + 1);
  std::size_t chars = 0;
  for (int k = 0; k <= Variants(Data); ++k)
    chars = std::max(chars, CodePoints(CurveLabelText(Data.Family, k)));
  // As large as the names fit one column, but not below a readable size.
  const double usable = PanelHeight - 2 * kPad;
  double h = TextHeight;
  const double fit = (usable - (n - 1) * kGap) / n;
  if (fit < h) h = std::max(kMinTextHeight, fit);
  const double room = Room - kLeaderRoom;
  if (usable < h || room <= 0) return {};
  TLabelColumn c;
  c.TextHeight = h;
  c.PerColumn = static_cast<int>(std::floor((usable - h) / (h + kGap) + 1e-9)) + 1;
  c.ColumnWidth = std::min(static_cast<double>(chars) * kCharWidth * h, room);
  const int fitting =
      std::max(1, static_cast<int>(std::floor((room + kColumnGap) / (c.ColumnWidth + kColumnGap))));
  c.Columns = std::min((n + c.PerColumn - 1) / c.PerColumn, fitting);
  return c;
}

void DrawCurveMarks(TPlot& Plot, const TDiagramData& D, const TMarksPanel& Panel) {
  const bool labels = HasLabels(D);
  if ((!labels && !(D.Legend && Panel.Legend)) || Panel.Y == nullptr || Outputs(D) == 0) return;
  TCurvePoints points(Plot, Panel);
  const TFRect room = Inset(Panel.Field, kPad);
  const double textHeight =
      Panel.Column.Columns > 0 ? Panel.Column.TextHeight : Plot.AxisProperties.TSz;

  std::vector<TLabel> names;
  if (labels) {
    // Each text measured once: the outputs repeat the values.
    std::vector<std::pair<std::string, double>> widths;
    Plot.SetTextHeight(textHeight);
    for (int o = 1; o <= Outputs(D); ++o) {
      const int widest = Panel.SpreadAnchors ? WidestSample(points, D, o, Panel.Field) : -1;
      for (int k = Variants(D); k >= 0; --k) {
        const int c = CurveIndex(k, o);
        std::optional<TFPoint> anchor;
        if (widest >= 0)
          anchor = points.At(c, widest);
        else
          anchor = EndAnchor(points, c, Panel.Field);
        const std::string text = CurveLabelText(D.Family, k);
        if (!anchor || text.empty()) continue;
        TLabel& l = names.emplace_back();
        l.Text = text;
        l.Color = k == 0 ? D.Lines.CvFixColors[o] : D.Lines.CvVarColors[o];
        l.Curve = CurveColor(D, o, k);
        l.Anchor = *anchor;
        l.AtEdge = !Panel.SpreadAnchors && anchor->X >= Panel.Field.Right - 1e-9;
        auto known = std::find_if(widths.begin(), widths.end(),
                                  [&](const auto& w) { return w.first == text; });
        if (known == widths.end())
          known = widths.insert(widths.end(), {text, Plot.DrawnTextWidth(text, false)});
        l.Width = known->second;
        l.Height = textHeight;
      }
    }
  }

  std::vector<TFRect> taken = Panel.Obstacles;
  std::optional<TLegend> legend;
  if (D.Legend && Panel.Legend) {
    legend = LegendOf(Plot, D, room);
    if (legend->Box.Right <= room.Right && legend->Box.Bottom >= room.Bottom) {
      PlaceLegend(*legend, points, D, room, Panel.Obstacles, names);
      taken.push_back(legend->Box);
    } else {
      legend.reset();  // a panel too small for it
    }
  }

  // The names of curves that reach the right edge of a Bode panel go into the column beside
  // it; the others are put beside their points, and into the column when no room is found.
  std::vector<TLabel*> column;
  for (TLabel& l : names) {
    if (Panel.Column.Columns > 0 && l.AtEdge) {
      column.push_back(&l);
    } else if (PlaceBeside(l, room, textHeight + kGap, taken)) {
      taken.push_back(l.Box);
    } else if (Panel.Column.Columns > 0) {
      column.push_back(&l);
    }
  }
  PlaceInColumn(column, Panel.Column, Panel.Field);

  if (legend) DrawLegend(Plot, D, *legend);
  // The leaders first: a name's cell covers those that cross it.
  Plot.SetLineStyle(0);
  Plot.SetLineWidth(kLeaderWidth);
  for (const TLabel& l : names)
    if (l.Placed) DrawLeader(Plot, l);
  for (const TLabel& l : names)
    if (l.Placed) DrawLabel(Plot, l);
}

}  // namespace tlm
