/*
 * Turns a circuit and its measurements into derivatives of the measured quantities, each taken as
 * x dm/dx so that component values of very different size compare directly. The network of a
 * variant is stamped once, together with a small description of where each parameter enters it.
 * Each requested frequency then costs one factorisation, which the forward and the transposed
 * solves share. The measurement code asks for such points at the frequencies a measurement found
 * and converts complex derivatives into shifts of amplitudes, frequencies and margins. The
 * parameter list fixes the index that names, stamps and derivative vectors share, so its order
 * must not change in between. The worst case is a separate last step that needs the finished
 * derivatives.
 */
#include "analysis/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "analysis/complex_lu.h"
#include "analysis/fp_flags.h"
#include "analysis/shared_work.h"
#include "analysis/solver.h"
#include "analysis/sweep.h"

namespace tlm {

namespace {

constexpr TComplex J{0.0, 1.0};
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
// 20 / ln 10 is about 8.686: a change of ln|H| by 0.01 is a change of about 0.087 dB.
const double kDbPerNeper = 20.0 / std::log(10.0);

bool Finite(TComplex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// Where a parameter enters the equations: x dF/dx = Scalar(fk) (V[ColA] - V[ColB]) (e_RowA -
// e_RowB) for the residual F = A V - I, with V of the input node 1 and of node 0 zero. A row
// or column 0 stands for none.
struct TStamp {
  TParamKind Kind = pkValue;
  TPartType Typ = ptR;
  int RowA = 0, RowB = 0, ColA = 0, ColB = 0;
  double Coef = 0.0;  // x dy/dx of the stamped coefficient; gain; 1000 / corner frequency
  // Gives x dF/dx without the voltages. For an amplifier corner at 10 Hz, Coef is 1000 / 10 = 100;
  // at 1 kHz fk is 1 and the result is -100j, which is -j f / fg.
  TComplex Scalar(double fk) const {
    switch (Kind) {
      case pkGain:
        return -Coef;
      case pkCorner:
        return -J * fk * Coef;
      default:
        return Typ == ptR ? TComplex{Coef} : Typ == ptC ? J * Coef * fk : -J * Coef / fk;
    }
  }
  // d Scalar / d fk.
  TComplex Slope(double fk) const {
    switch (Kind) {
      case pkGain:
        return 0.0;
      case pkCorner:
        return -J * Coef;
      default:
        return Typ == ptR ? TComplex{} : Typ == ptC ? J * Coef : J * Coef / (fk * fk);
    }
  }
};

}  // namespace

// The place in this vector is the parameter's index everywhere else: in the names, in Hx and in
// every derivative vector. A resistor followed by an amplifier gives three entries, at 0, 1 and 2.
std::vector<TSensitivityParam> SensitivityParams(const TCircuit& Circuit) {
  std::vector<TSensitivityParam> params;
  for (int q = 1; q <= std::min<int>(Circuit.PartCount, MaxParts); ++q) {
    if (Circuit.Parts[q].Typ == ptOP) {
      params.push_back({q, pkGain});
      params.push_back({q, pkCorner});
    } else {
      params.push_back({q, pkValue});
    }
  }
  return params;
}

std::vector<std::string> SensitivityParamNames(const TCircuit& Circuit,
                                               const std::vector<TSensitivityParam>& Params) {
  // Counts over the whole component table, not over Params, so an amplifier's two parameters do
  // not make its name look shared.
  std::map<std::string, int> count;
  for (int q = 1; q <= std::min<int>(Circuit.PartCount, MaxParts); ++q)
    ++count[PartName(Circuit.Parts[q])];
  std::vector<std::string> names;
  for (const TSensitivityParam& p : Params) {
    std::string name = PartName(Circuit.Parts[p.Place]);
    // The suffix is the table place, not a running number: two parts named R1 at places 1 and 3
    // become "R1#1" and "R1#3". It goes before ".gain" or ".fg".
    if (count[name] > 1) name += "#" + std::to_string(p.Place);
    if (p.Kind == pkGain) name += ".gain";
    if (p.Kind == pkCorner) name += ".fg";
    names.push_back(std::move(name));
  }
  return names;
}

struct TResponseDerivatives::TImpl {
  TNodeOrder Order;
  TNetwork Net;
  std::vector<int> OutIndex;  // equation index of each output
  std::vector<TStamp> Stamps;
  TComplexLu Lu;
  // Work space of At, with matrices stored row by row and index 0 standing for equation 1. It is
  // kept between calls to reuse the memory, so one object must not serve two threads at once.
  std::vector<TComplex> A, Af, I, If, V, Vf, Vff, L, Lf, Work;
};

// Every early return leaves FValid false, and At then refuses. FValid is set last, once the
// network, the outputs and all stamps are in place.
TResponseDerivatives::TResponseDerivatives(const TCircuit& Circuit, int Variant,
                                           const std::vector<TSensitivityParam>& Params)
    : F(std::make_unique<TImpl>()) {
  if (!CheckCircuit(Circuit, TScales{}).empty()) return;
  if (Variant < 0 || Variant > static_cast<int>(Circuit.VarValues.size())) return;
  TCircuit circuit = Circuit;
  // Variant 1 takes VarValues[0]. The change goes into the local copy, so the caller's circuit
  // keeps its fixed value.
  if (Variant > 0) circuit.Parts[circuit.VarNdx].Value = circuit.VarValues[Variant - 1];
  F->Order = OrderNodes(circuit);
  const TNodeOrder& order = F->Order;
  const int n = order.n;
  const TFlagScope keeper;
  try {
    StampCircuit(circuit, order, F->Net);
  } catch (const EArithmeticFault&) {
    return;
  }
  F->OutIndex.assign(circuit.ONodeCount + 1, 0);
  for (int k = 1; k <= circuit.ONodeCount; ++k) {
    F->OutIndex[k] = order.IndexOf(circuit.OutNodes[k]);
    // An output has to be one of the n unknowns, because At reads its voltage straight from the
    // solution vector.
    if (F->OutIndex[k] < 1 || F->OutIndex[k] > n) return;
  }
  const TRowFlags ampRows = AmplifierRows(circuit, order);
  // A component's current enters only the node equations. Ground and the input have none, and an
  // amplifier's output row holds the amplifier's own equation, so those ends map to 0. The columns
  // are not filtered this way, since the voltages there still drive the current.
  auto row = [&](int i) { return i >= 1 && i <= n && !ampRows[i] ? i : 0; };
  for (const TSensitivityParam& p : Params) {
    const TPart& part = circuit.Parts[p.Place];
    TStamp s;
    s.Kind = p.Kind;
    s.Typ = part.Typ;
    if (p.Kind == pkValue) {
      const int a = order.IndexOf(part.KnP);
      const int b = order.IndexOf(part.KnN);
      const double y = part.Typ == ptR   ? kG / part.Value
                       : part.Typ == ptL ? kL / part.Value
                                         : part.Value / kC;
      // A resistor's or inductor's admittance goes as 1 / x, so x dy/dx = -y; a capacitor's goes
      // as x, which gives +y.
      s.Coef = part.Typ == ptC ? y : -y;
      // With both ends on one node the part carries no current; the indices stay 0 and its
      // derivative comes out as zero.
      if (a != b) {
        s.RowA = row(a);
        s.RowB = row(b);
        s.ColA = a;
        s.ColB = b;
      }
    } else {
      const int k = order.IndexOf(part.KnO);
      s.RowA = k >= 1 && k <= n ? k : 0;
      if (p.Kind == pkGain) {
        s.Coef = part.Value;
        s.ColA = order.IndexOf(part.KnP);
        s.ColB = order.IndexOf(part.KnN);
      } else {
        s.Coef = 1000.0 / part.Freq;
        s.ColA = k;
      }
    }
    // Pushed even when the stamp has no effect, so that stamp q remains parameter q.
    F->Stamps.push_back(s);
  }
  // A division by a zero value, for example, raises a flag instead of throwing, so the flags are
  // read once after all coefficients are formed.
  if (TFlagScope::Faulted()) return;
  FValid = true;
}

TResponseDerivatives::~TResponseDerivatives() = default;

bool TResponseDerivatives::At(double f, int Output, bool Curvature, TPoint& Point) {
  // Written as !(f > 0) so that NaN is refused too; zero must be refused because the inductor
  // terms divide by fk.
  if (!FValid || !(f > 0) || !std::isfinite(f) || Output < 1 ||
      Output >= static_cast<int>(F->OutIndex.size()))
    return false;
  const TFlagScope keeper;
  TImpl& w = *F;
  const TNetwork& net = w.Net;
  const int n = net.n;
  const int N = w.Order.N;
  const double fk = f / 1000.0;
  const auto size = static_cast<std::size_t>(n);
  // The amplifier rows multiplied by 1 + j f / fg, which leaves the solution as it is and
  // makes every entry a polynomial in fk and 1 / fk:
  // A = G (1 + j fk p) + Am + j (fk Cm - Lm / fk), I = sG + sA + j (fk sC - sL / fk).
  w.A.assign(size * size, {});
  w.Af.assign(size * size, {});
  w.I.assign(size, {});
  w.If.assign(size, {});
  for (int r = 1; r <= n; ++r) {
    const double p = net.p[r];
    for (int c = 1; c <= n; ++c) {
      const std::size_t at = static_cast<std::size_t>(r - 1) * size + (c - 1);
      w.A[at] = net.G[r][c] * TComplex{1.0, fk * p} + net.Am[r][c] +
                J * (fk * net.Cm[r][c] - net.Lm[r][c] / fk);
      // Derivative with respect to fk, not f. The sign of the inductor term turns, since d(-1 /
      // fk)/dfk = 1 / fk^2.
      w.Af[at] = J * (net.G[r][c] * p + net.Cm[r][c] + net.Lm[r][c] / (fk * fk));
    }
    w.I[r - 1] = net.sG[r] + net.sA[r] + J * (fk * net.sC[r] - net.sL[r] / fk);
    w.If[r - 1] = J * (net.sC[r] + net.sL[r] / (fk * fk));
  }
  if (!w.Lu.Factor(n, w.A)) return false;
  auto times = [&](const std::vector<TComplex>& M, const std::vector<TComplex>& x, bool transposed,
                   std::vector<TComplex>& out) {
    out.assign(size, {});
    for (std::size_t r = 0; r < size; ++r)
      for (std::size_t c = 0; c < size; ++c) {
        const TComplex m = M[r * size + c];
        if (m == TComplex{}) continue;
        if (transposed)
          out[c] += m * x[r];
        else
          out[r] += m * x[c];
      }
  };
  w.V = w.I;
  w.Lu.Solve(w.V);
  // A Vf = If - Af V.
  times(w.Af, w.V, false, w.Work);
  w.Vf.resize(size);
  for (std::size_t r = 0; r < size; ++r) w.Vf[r] = w.If[r] - w.Work[r];
  w.Lu.Solve(w.Vf);
  const int k = w.OutIndex[Output] - 1;
  Point.H = w.V[k];
  // The solves work per kilohertz; dividing by 1000 gives per hertz, and the second derivative
  // below needs 1000 squared.
  Point.Hf = w.Vf[k] / 1000.0;
  if (Curvature) {
    // A Vff = Iff - 2 Af Vf - Aff V, with Aff = -2 j Lm / fk^3 and Iff = -2 j sL / fk^3.
    times(w.Af, w.Vf, false, w.Work);
    w.Vff.resize(size);
    const double c3 = 2.0 / (fk * fk * fk);
    for (int r = 1; r <= n; ++r) {
      TComplex affV{};
      for (int c = 1; c <= n; ++c) affV += -J * c3 * net.Lm[r][c] * w.V[c - 1];
      w.Vff[r - 1] = -J * c3 * net.sL[r] - 2.0 * w.Work[r - 1] - affV;
    }
    w.Lu.Solve(w.Vff);
    Point.Hff = w.Vff[k] / 1e6;
  }
  // The adjoint: A^T L = e_k gives dH = -L^T dF for any change dF of the residual.
  w.L.assign(size, {});
  // Picks the output's equation, so a single transposed solve serves all parameters instead of one
  // solve for each.
  w.L[k] = 1.0;
  w.Lu.SolveTransposed(w.L);
  if (Curvature) {
    // A^T Lf = -Af^T L.
    times(w.Af, w.L, true, w.Lf);
    for (TComplex& z : w.Lf) z = -z;
    w.Lu.SolveTransposed(w.Lf);
  }
  // Voltage by equation index: 0 is ground and N is the driven input, neither of which is in the
  // solution vector. The input is 1 for V but 0 for Vf, as the drive does not change with
  // frequency.
  auto full = [&](const std::vector<TComplex>& x, int i, TComplex input) {
    if (i == 0) return TComplex{};
    return i == N ? input : x[i - 1];
  };
  auto rows = [&](const std::vector<TComplex>& x, const TStamp& s) {
    return (s.RowA != 0 ? x[s.RowA - 1] : TComplex{}) - (s.RowB != 0 ? x[s.RowB - 1] : TComplex{});
  };
  Point.Hx.assign(w.Stamps.size(), {});
  Point.Hxf.assign(Curvature ? w.Stamps.size() : 0, {});
  for (std::size_t q = 0; q < w.Stamps.size(); ++q) {
    const TStamp& s = w.Stamps[q];
    const TComplex dv = full(w.V, s.ColA, 1.0) - full(w.V, s.ColB, 1.0);
    const TComplex scalar = s.Scalar(fk);
    const TComplex dl = rows(w.L, s);
    // Take two equal resistors as a divider, each with conductance 1: A = 2, so V = 0.5 and L =
    // 0.5. For the upper one Coef = -1, dv = 1 - 0.5 and dl = 0 - 0.5, giving -0.25, the same as
    // -R1 R2 / (R1 + R2)^2.
    Point.Hx[q] = -scalar * dv * dl;
    if (Curvature) {
      const TComplex dvf = full(w.Vf, s.ColA, 0.0) - full(w.Vf, s.ColB, 0.0);
      // Product rule over the three factors of Hx, each of which depends on frequency.
      Point.Hxf[q] =
          -(rows(w.Lf, s) * scalar * dv + dl * (s.Slope(fk) * dv + scalar * dvf)) / 1000.0;
    }
  }
  // Point may already be filled when this returns false, so its contents count only after true.
  if (TFlagScope::Faulted() || !Finite(Point.H) || !Finite(Point.Hf)) return false;
  if (Curvature && !Finite(Point.Hff)) return false;
  for (const TComplex& z : Point.Hx)
    if (!Finite(z)) return false;
  for (const TComplex& z : Point.Hxf)
    if (!Finite(z)) return false;
  return true;
}

namespace {

using TDerivative = std::optional<std::vector<double>>;

// The derivatives of one measurement from the conditions that define its quantities.
class TMeasureDeriver {
 public:
  TMeasureDeriver(TResponseDerivatives& Response, int Output, std::size_t Params, double Lowest,
                  double Highest)
      : FResponse(Response), FOutput(Output), FCount(Params), FLowest(Lowest), FHighest(Highest) {}

  // Fills D by fixed index, and the order matters: bandwidth (7) is built from the corners (5, 6),
  // and Q (8) from the peak frequency (2) and the bandwidth. An entry whose inputs are missing
  // stays empty.
  void Run(const TMeasurement& m, TMeasureDerivatives& out) {
    TResponseDerivatives::TPoint p;
    if (m.LowestValue && At(FLowest, false, p)) out.D[0] = AmplitudeSlope(p);
    // Kept apart from p, which each later At overwrites, because both corners refer back to the
    // peak. Curvature is requested only inside the axis, as a peak at an end does not shift.
    TResponseDerivatives::TPoint peak;
    const bool hasPeak = m.MaxFreq && m.MaxValue && At(*m.MaxFreq, Interior(*m.MaxFreq), peak);
    if (hasPeak) {
      out.D[1] = AmplitudeSlope(peak);
      out.D[2] = ExtremumShift(peak, *m.MaxFreq, true);
    }
    if (m.MinFreq && m.MinValue && At(*m.MinFreq, Interior(*m.MinFreq), p)) {
      // A notch down to the rounding of the solution has a kink, not a slope: its depth grows
      // with |x - x0| whichever way x moves.
      const bool kink = m.MaxValue && *m.MinValue <= 1e-12 * *m.MaxValue;
      if (!kink) out.D[3] = AmplitudeSlope(p);
      out.D[4] = ExtremumShift(p, *m.MinFreq, false);
    }
    // At a corner |H|^2 - |H(peak)|^2 / 2 = 0.
    auto corner = [&](const std::optional<double>& fc) -> TDerivative {
      if (!hasPeak || !fc || !At(*fc, false, p)) return std::nullopt;
      std::vector<double> d(FCount);
      // Slope of the condition in frequency. If it is zero the corner has no defined shift, so the
      // entry stays empty. The peak's own movement needs no term, since |H| is level there or the
      // peak is held at an axis end.
      const double gf = NormSlope(p, p.Hf);
      if (gf == 0) return std::nullopt;
      for (std::size_t i = 0; i < FCount; ++i)
        d[i] = -(NormSlope(p, p.Hx[i]) - 0.5 * NormSlope(peak, peak.Hx[i])) / gf;
      return d;
    };
    out.D[5] = corner(m.LowerCutoff);
    out.D[6] = corner(m.UpperCutoff);
    if (m.Bandwidth && out.D[5] && out.D[6]) out.D[7] = Combine(*out.D[6], 1, *out.D[5], -1);
    if (m.Q && out.D[2] && out.D[7] && m.Bandwidth && m.MaxFreq) {
      const double bw = *m.Bandwidth;
      // Quotient rule for Q = f0 / bw: with f0 = 1000 and bw = 100, dQ = 0.01 df0 - 0.1 dbw.
      out.D[8] = Combine(*out.D[2], 1 / bw, *out.D[7], -*m.MaxFreq / (bw * bw));
    }
    // Unity gain: |H|^2 = 1; the phase margin moves with the phase there.
    if (m.UnityFreq && At(*m.UnityFreq, false, p)) {
      const double gf = NormSlope(p, p.Hf);
      if (gf != 0) {
        std::vector<double> d(FCount), pm(FCount);
        for (std::size_t i = 0; i < FCount; ++i) {
          d[i] = -NormSlope(p, p.Hx[i]) / gf;
          // The imaginary part of dH / H is the change of phase in radians. The first term is the
          // change at fixed frequency, the second the phase picked up as the crossing moves by
          // d[i].
          pm[i] = kDegPerRad * ((p.Hx[i] / p.H).imag() + (p.Hf / p.H).imag() * d[i]);
        }
        out.D[9] = d;
        if (m.PhaseMargin) out.D[10] = pm;
      }
    }
    // At the -180 degree crossing the phase stays put; the gain margin moves with |H| there.
    if (m.CrossFreq && At(*m.CrossFreq, false, p)) {
      const double phiF = (p.Hf / p.H).imag();
      if (phiF != 0) {
        std::vector<double> d(FCount), gm(FCount);
        for (std::size_t i = 0; i < FCount; ++i) {
          d[i] = -(p.Hx[i] / p.H).imag() / phiF;
          // The real part of dH / H is the change of ln|H|. The minus sign is there because a
          // larger |H| at the crossing leaves less gain margin.
          gm[i] = -kDbPerNeper * ((p.Hx[i] / p.H).real() + (p.Hf / p.H).real() * d[i]);
        }
        out.D[11] = d;
        if (m.GainMargin) out.D[12] = gm;
      }
    }
  }

 private:
  bool At(double f, bool curvature, TResponseDerivatives::TPoint& p) {
    // A zero H counts as a failure, since the callers divide by H.
    return FResponse.At(f, FOutput, curvature, p) && p.H != TComplex{};
  }
  bool Interior(double f) const { return f > FLowest && f < FHighest; }

  // Re(conj(H) dH): half the change of |H|^2.
  static double NormSlope(const TResponseDerivatives::TPoint& p, TComplex dH) {
    return (std::conj(p.H) * dH).real();
  }

  std::vector<double> AmplitudeSlope(const TResponseDerivatives::TPoint& p) const {
    std::vector<double> d(FCount);
    const double a = std::abs(p.H);
    for (std::size_t i = 0; i < FCount; ++i) d[i] = a * (p.Hx[i] / p.H).real();
    return d;
  }

  // A maximum or minimum between the axis ends sits where s = Re(conj(H) dH/df) = 0, so it
  // moves by -s_x / s_f (a zero of H as well); one at an end of the axis stays there. A
  // sample that is no stationary point (the refinement found none) stays where it is, too.
  TDerivative ExtremumShift(const TResponseDerivatives::TPoint& p, double f, bool Maximum) const {
    if (!Interior(f)) return std::vector<double>(FCount, 0.0);
    const double s = NormSlope(p, p.Hf);
    // Derivative of s in frequency, half the second derivative of |H|^2: negative at a maximum,
    // positive at a minimum.
    const double sf = std::norm(p.Hf) + NormSlope(p, p.Hff);
    // The negated comparisons also turn away zero and NaN, so the division by sf below is defined.
    if (Maximum ? !(sf < 0) : !(sf > 0)) return std::nullopt;
    // |s / sf| estimates the distance to the true stationary point; at 1000 Hz more than 0.001 Hz
    // counts as not being on one.
    if (std::fabs(s) > 1e-6 * f * std::fabs(sf)) return std::vector<double>(FCount, 0.0);
    std::vector<double> d(FCount);
    for (std::size_t i = 0; i < FCount; ++i)
      d[i] = -((std::conj(p.Hx[i]) * p.Hf).real() + NormSlope(p, p.Hxf[i])) / sf;
    return d;
  }

  static std::vector<double> Combine(const std::vector<double>& a, double ka,
                                     const std::vector<double>& b, double kb) {
    std::vector<double> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) d[i] = ka * a[i] + kb * b[i];
    return d;
  }

  TResponseDerivatives& FResponse;
  int FOutput;
  std::size_t FCount;
  double FLowest, FHighest;
};

}  // namespace

TSensitivities CalculateSensitivities(const TCircuit& Circuit, const TFreqArr& Freq,
                                      const std::vector<TMeasurement>& Measurements) {
  TSensitivities sens;
  sens.Params = SensitivityParams(Circuit);
  sens.Names = SensitivityParamNames(Circuit, sens.Params);
  sens.Rows.resize(Measurements.size());
  // Rows grouped by variant, so each network is stamped once: measurements of variants 0, 1, 0
  // give {0, 2} and {1}.
  std::vector<std::vector<std::size_t>> byVariant;
  for (std::size_t r = 0; r < Measurements.size(); ++r) {
    sens.Rows[r].Nominal = Measurements[r];
    const int v = Measurements[r].Variant;
    // A row with a variant out of range keeps its nominal values and has no derivatives.
    if (v < 0 || v > MaxVarValues) continue;
    if (v >= static_cast<int>(byVariant.size())) byVariant.resize(v + 1);
    byVariant[v].push_back(r);
  }
  // The frequency points may run in either direction, so the limits are sorted here.
  const double lowest = std::min(Freq[0], Freq[NPkt]);
  const double highest = std::max(Freq[0], Freq[NPkt]);
  // Checked here, so that the helper threads never translate a refusal.
  if (!CheckCircuit(Circuit, TScales{}).empty()) return sens;
  // Runs on several threads without a lock: each call has its own response object and writes only
  // the rows of its variant, and sens.Rows is not resized meanwhile.
  auto variant = [&](int v) {
    if (byVariant[v].empty()) return;
    TResponseDerivatives response(Circuit, v, sens.Params);
    if (!response.Valid()) return;
    for (std::size_t r : byVariant[v]) {
      const TMeasurement& m = Measurements[r];
      TMeasureDeriver(response, m.Output, sens.Params.size(), lowest, highest).Run(m, sens.Rows[r]);
    }
  };
  RunShared(WorkThreads(PointSolverThreads), static_cast<int>(byVariant.size()),
            [&](TSharedItems& items) {
              for (int v; (v = items.Next()) >= 0;) variant(v);
            });
  return sens;
}

void AddLinearWorstCase(TSensitivities& Sens, const TCircuit& Circuit,
                        const TToleranceSettings& Settings) {
  std::vector<double> tol;
  for (const TSensitivityParam& p : Sens.Params)
    tol.push_back(p.Kind == pkCorner ? 0.0 : PartTolerance(Circuit.Parts[p.Place], Settings));
  for (TMeasureDerivatives& row : Sens.Rows) {
    for (std::size_t q = 0; q < MeasuredQuantityCount; ++q) {
      // Cleared first, so that a repeated call with other tolerances leaves no old value behind.
      row.Deviation[q].reset();
      if (!row.D[q]) continue;
      double sum = 0;
      // Absolute values assume that every part errs in the unfavourable direction: slopes of 200
      // and -100 Hz with tolerances 0.05 and 0.1 add up to 10 + 10 = 20 Hz rather than cancelling.
      for (std::size_t i = 0; i < tol.size() && i < row.D[q]->size(); ++i)
        sum += std::fabs((*row.D[q])[i]) * tol[i];
      row.Deviation[q] = sum;
    }
  }
}

}  // namespace tlm
