#include "analysis/response.h"

#include <bit>
#include <cfenv>
#include <cmath>

#include "analysis/sweep.h"

namespace tlm {

struct TPointSolver::TWork {
  alignas(64) TSysMatrix M;
  alignas(64) TSysVector b, x, d, dx, rhs;
};

namespace {

class TFlagKeeper {
 public:
  TFlagKeeper() {
    std::fegetexceptflag(&FFlags, FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~TFlagKeeper() { std::fesetexceptflag(&FFlags, FE_ALL_EXCEPT); }
  TFlagKeeper(const TFlagKeeper&) = delete;
  TFlagKeeper& operator=(const TFlagKeeper&) = delete;
  static bool Faulted() { return std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW) != 0; }

 private:
  std::fexcept_t FFlags{};
};

// d/dfk of the system BuildSystem makes, applied to x: rhs = db - dM * x. Follows the entries
// of BuildSystem term by term (fk in kilohertz).
void SlopeRightSide(const TNetwork& Net, double fk, const TSysVector& x, TSysVector& rhs) {
  const int n = Net.n;
  for (int r = 1; r <= n; ++r) {
    const double pr = Net.p[r];
    const double t = fk * pr;
    const double den = 1.0 + t * t;
    const double dre = -2.0 * t * pr / (den * den);       // d(1/den)
    const double dim = pr * (1.0 - t * t) / (den * den);  // d(t/den)
    double accRe = 0.0;
    double accIm = 0.0;
    for (std::uint32_t mask = Net.RowMask[r]; mask != 0; mask &= mask - 1) {
      const int c = std::countr_zero(mask);
      double re = 0.0;
      double im = -Net.Lm[r][c] / (fk * fk) - Net.Cm[r][c];
      if (pr != 0.0) {
        re += Net.Am[r][c] * dre;
        im += Net.Am[r][c] * dim;
      }
      // Rows r and n + r of dM times x.
      accRe += re * x[c] + im * x[n + c];
      accIm += -im * x[c] + re * x[n + c];
    }
    double br = 0.0;
    double bi = Net.sC[r] + Net.sL[r] / (fk * fk);
    if (pr != 0.0) {
      br += Net.sA[r] * dre;
      bi -= Net.sA[r] * dim;
    }
    rhs[r] = br - accRe;
    rhs[n + r] = bi - accIm;
  }
}

}  // namespace

TPointSolver::TPointSolver(const TCircuit& Circuit, int Variant)
    : FNet(std::make_unique<TNetwork>()), FWork(std::make_unique<TWork>()) {
  if (!CheckCircuit(Circuit, TScales{}).empty()) return;
  if (Variant < 0 || Variant > static_cast<int>(Circuit.VarValues.size())) return;
  TCircuit circuit = Circuit;
  if (Variant > 0) circuit.Parts[circuit.VarNdx].Value = circuit.VarValues[Variant - 1];
  FOrder = OrderNodes(circuit);
  FOutputs = circuit.ONodeCount;
  FIndex.assign(FOutputs + 1, 0);
  const TFlagKeeper keeper;
  try {
    StampCircuit(circuit, FOrder, *FNet);
  } catch (const EArithmeticFault&) {
    return;
  }
  if (TFlagKeeper::Faulted()) return;
  for (int k = 1; k <= FOutputs; ++k) {
    FIndex[k] = FOrder.IndexOf(circuit.OutNodes[k]);
    if (FIndex[k] < 1 || FIndex[k] > FNet->n) return;
  }
  FValid = true;
}

TPointSolver::~TPointSolver() = default;

bool TPointSolver::Solve(double f, std::vector<TComplex>& H, std::vector<TComplex>* Slope) {
  if (!FValid || !std::isfinite(f)) return false;
  const TFlagKeeper keeper;
  const int n = FNet->n;
  TWork& w = *FWork;
  try {
    BuildSystem(*FNet, f, w.M, w.b);
    if (!HouseholderSolve(2 * n, 2 * n, w.M, w.x, w.b, w.d)) return false;
    if (Slope != nullptr) {
      // M dx = db - dM x, with M built afresh as the solve overwrote it.
      const double fk = f / 1000.0;
      SlopeRightSide(*FNet, fk, w.x, w.rhs);
      BuildSystem(*FNet, f, w.M, w.b);
      if (!HouseholderSolve(2 * n, 2 * n, w.M, w.dx, w.rhs, w.d)) return false;
    }
  } catch (const EArithmeticFault&) {
    return false;
  }
  if (TFlagKeeper::Faulted()) return false;
  H.assign(FOutputs + 1, TComplex{});
  if (Slope != nullptr) Slope->assign(FOutputs + 1, TComplex{});
  for (int k = 1; k <= FOutputs; ++k) {
    const int i = FIndex[k];
    H[k] = {w.x[i], w.x[n + i]};
    if (Slope != nullptr) (*Slope)[k] = TComplex{w.dx[i], w.dx[n + i]} / 1000.0;
    if (!std::isfinite(H[k].real()) || !std::isfinite(H[k].imag())) return false;
    if (Slope != nullptr &&
        !(std::isfinite((*Slope)[k].real()) && std::isfinite((*Slope)[k].imag())))
      return false;
  }
  return true;
}

bool IsSolved(const TSolvedVariants& Solved, int Variant) {
  if (Solved.empty()) return true;
  return Variant >= 0 && Variant < static_cast<int>(Solved.size()) && Solved[Variant];
}

}  // namespace tlm
