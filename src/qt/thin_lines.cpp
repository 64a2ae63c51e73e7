#include "qt/thin_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tlm {

namespace {

// std::floor is a library call on the base x86-64 instruction set, and this runs several
// times per segment. Beyond 2^52 every double is a whole number already.
double Floor(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  const double t = static_cast<double>(static_cast<std::int64_t>(x));
  return t - static_cast<double>(t > x);  // without a branch: which way it goes is random
}

// Follows the dash pattern along the polyline, from its start.
class TDasher {
 public:
  explicit TDasher(std::span<const double> Dashes) {
    if (Dashes.size() % 2 != 0 || Dashes.size() > FEnds.size()) return;
    double end = 0;
    for (double d : Dashes) {
      if (!(d > 0) || !std::isfinite(d)) return;
      end += d;
      FEnds[FCount++] = end;
    }
    FPeriod = end;
  }

  bool Dashed() const { return FPeriod > 0; }
  bool On() const { return FIndex % 2 == 0; }

  // A long way at once, such as a stretch outside the image.
  void Skip(double Length) {
    if (!(Length > 0) || !Dashed()) return;
    if (FPhase + Length < FPeriod) {
      Advance(Length);
      return;
    }
    FPhase = std::fmod(FPhase + Length, FPeriod);
    if (!(FPhase >= 0 && FPhase < FPeriod)) FPhase = 0;
    FIndex = 0;
    while (FPhase >= FEnds[FIndex]) ++FIndex;
  }

  void Advance(double Step) {
    FPhase += Step;
    while (FPhase >= FEnds[FIndex]) {
      if (++FIndex == FCount) {
        FIndex = 0;
        FPhase -= FPeriod;
      }
    }
  }

 private:
  std::array<double, 8> FEnds{};  // where each dash and gap ends within the period
  std::size_t FCount = 0;
  std::size_t FIndex = 0;
  double FPeriod = 0;
  double FPhase = 0;
};

class TPixelWriter {
 public:
  TPixelWriter(QImage& Image, QRgb Color, std::span<const double> Dashes)
      : FBits(Image.bits()),
        FStride(Image.bytesPerLine()),
        FWidth(Image.width()),
        FHeight(Image.height()),
        FColor(Color | 0xFF000000u),
        FDasher(Dashes) {}

  // The polyline P[0] ... P[N-1], all points finite.
  void Polyline(const QPointF* P, int N) {
    // Slopes and dash steps of a batch of segments first: the divisions and roots do not
    // wait for each other then, while each segment's pixels need the one before.
    constexpr int kBatch = 64;
    std::array<double, kBatch> slope, along;
    for (int first = 1; first < N; first += kBatch) {
      const int count = std::min(kBatch, N - first);
      for (int j = 0; j < count; ++j) {
        const QPointF& a = P[first + j - 1];
        const QPointF& b = P[first + j];
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        const bool steep = std::fabs(dx) < std::fabs(dy);
        // A segment of no length draws nothing; it must not divide 0 by 0 either.
        slope[j] = steep ? dx / dy : dx != 0 ? dy / dx : 0;
        along[j] = std::sqrt(1 + slope[j] * slope[j]);
      }
      for (int j = 0; j < count; ++j) {
        const QPointF& a = P[first + j - 1];
        const QPointF& b = P[first + j];
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        const double step = FDasher.Dashed() ? along[j] : 0;
        if (std::fabs(dx) >= std::fabs(dy)) {
          if (dx != 0) Run<false>(a.x(), a.y(), b.x(), slope[j], step);
        } else {
          Run<true>(a.y(), a.x(), b.y(), slope[j], step);
        }
      }
    }
  }

 private:
  // Steps along the major axis u (pixel columns for flat lines, rows for steep ones) from
  // (u0, v0) towards u1 and lights the pixel that the line crosses at each centre. The
  // pixel that the previous segment ended on is not visited again, so that the dash
  // pattern runs on evenly across the vertices. Pixels outside the image still count for
  // the dashes, so that clipping moves none.
  // Dashes are measured along the line, so they keep their length on steep parts: Along is
  // the length of one step along u, 0 for solid lines.
  template <bool Steep>
  void Run(double u0, double v0, double u1, double Slope, double Along) {
    const int uSize = Steep ? FHeight : FWidth;
    const int step = u1 > u0 ? 1 : -1;
    const double along = Along;
    if (u0 >= 0 && u0 < uSize && u1 >= 0 && u1 < uSize) {
      // The common case, in whole numbers: truncation is the floor for these.
      int u = static_cast<int>(u0);
      int count = std::abs(static_cast<int>(u1) - u) + 1;
      double v = v0 + (u + 0.5 - u0) * Slope;
      if (Shared<Steep>(u, v)) {
        if (--count == 0) return;
        u += step;
        v += Slope * step;
      }
      Pixels<Steep>(u, v, step, count, Slope, along);
      return;
    }
    // In floating point, so that far-away ends never overflow an int.
    double first = Floor(u0);
    const double last = Floor(u1);
    if (Shared<Steep>(first, v0 + (first + 0.5 - u0) * Slope)) {
      if (first == last) return;
      first += step;
    }
    const double lo = std::max(std::min(first, last), 0.0);
    const double hi = std::min(std::max(first, last), uSize - 1.0);
    if (lo > hi) {
      FDasher.Skip((std::fabs(last - first) + 1) * along);
    } else {
      const double start = step > 0 ? lo : hi;
      FDasher.Skip(std::fabs(start - first) * along);
      const int u = static_cast<int>(start);
      Pixels<Steep>(u, v0 + (u + 0.5 - u0) * Slope, step, static_cast<int>(hi - lo) + 1, Slope,
                    along);
      FDasher.Skip(std::fabs(last - (step > 0 ? hi : lo)) * along);
    }
    FLastU = last;
    FLastV = Floor(v0 + (last + 0.5 - u0) * Slope);
  }

  // Whether the pixel at (U, floor V) is the one the previous segment ended on; either
  // way it becomes that for the next segment until the segment's own end is known.
  template <bool Steep>
  bool Shared(double U, double V) {
    const bool shared = FLastSteep == Steep && U == FLastU && Floor(V) == FLastV;
    FLastSteep = Steep;
    return shared;
  }

  // Count pixels from column (or row) U on, V being the minor coordinate at its centre and
  // Along the length of one step.
  template <bool Steep>
  void Pixels(int U, double V, int Step, int Count, double Slope, double Along) {
    const double vSize = Steep ? FWidth : FHeight;
    const double dv = Slope * Step;
    const bool dashed = FDasher.Dashed();
    for (; Count > 0; --Count, U += Step, V += dv) {
      // Truncation is the floor here, as V is not negative.
      if (V >= 0 && V < vSize && (!dashed || FDasher.On())) {
        if constexpr (Steep) {
          Put(static_cast<int>(V), U);
        } else {
          Put(U, static_cast<int>(V));
        }
      }
      if (dashed) FDasher.Advance(Along);
    }
    FLastU = U - Step;
    const double last = V - dv;
    FLastV = last >= 0 && last < vSize ? static_cast<int>(last) : Floor(last);
  }

  void Put(int x, int y) const { reinterpret_cast<QRgb*>(FBits + y * FStride)[x] = FColor; }

  uchar* FBits;
  qsizetype FStride;
  int FWidth;
  int FHeight;
  QRgb FColor;
  TDasher FDasher;
  // The pixel where the last segment ended, in its own axes.
  bool FLastSteep = false;
  double FLastU = NAN;
  double FLastV = NAN;
};

bool Finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

}  // namespace

bool HasThinLineFormat(const QImage& Image) {
  switch (Image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return true;
    default:
      return false;
  }
}

void DrawThinPolyline(QImage& Image, const QPointF* P, int N, QRgb Color,
                      std::span<const double> Dashes) {
  if (N < 2 || Image.isNull() || !HasThinLineFormat(Image)) return;
  // A point that is not finite splits the polyline.
  int start = 0;
  for (int i = 0; i <= N; ++i) {
    if (i < N && Finite(P[i])) continue;
    if (i - start >= 2) TPixelWriter(Image, Color, Dashes).Polyline(P + start, i - start);
    start = i + 1;
  }
}

}  // namespace tlm
