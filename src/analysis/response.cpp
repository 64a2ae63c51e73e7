#include "analysis/response.h"

#include <bit>
#include <cmath>

#include "analysis/fp_flags.h"
#include "analysis/sweep.h"

namespace tlm {

struct TPointSolver::TWork {
  alignas(64) TSysMatrix M;
  alignas(64) TSysVector b, x, d, dx, rhs;
};

namespace {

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

// Solves with the factor HouseholderSolve left in M and d for a further right-hand side: each
// reflection's vector is column k from row k down (u on the diagonal), beta = 1 / (u sigma)
// with sigma = -d[k]; entries outside the pattern are 0 and add nothing.
void SolveWithFactor(int Size, const TSysMatrix& M, const TSysVector& d, TSysVector& rhs,
                     TSysVector& x) {
  for (int k = 1; k <= Size; ++k) {
    const double beta = 1.0 / (M[k][k] * -d[k]);
    double tau = 0.0;
    for (int r = k; r <= Size; ++r) tau += M[r][k] * rhs[r];
    tau = beta * tau;
    for (int r = k; r <= Size; ++r) rhs[r] = rhs[r] - tau * M[r][k];
  }
  for (int i = Size; i >= 1; --i) {
    double sum = 0.0;
    for (int c = i + 1; c <= Size; ++c) sum += M[i][c] * x[c];
    x[i] = (rhs[i] - sum) / d[i];
  }
}

}  // namespace

TPointSolver::TPointSolver(const TCircuit& Circuit, int Variant)
    : FNet(std::make_unique<TNetwork>()), FWork(std::make_unique<TWork>()) {
  if (!CheckCircuit(Circuit, TScales{}).empty()) return;
  if (Variant < 0 || Variant > static_cast<int>(Circuit.VarValues.size())) return;
  const TCircuit circuit = VariantCircuit(Circuit, Variant);
  FOrder = OrderNodes(circuit);
  FOutputs = circuit.ONodeCount;
  FIndex.assign(FOutputs + 1, 0);
  const TFlagScope flags;
  try {
    StampCircuit(circuit, FOrder, *FNet);
  } catch (const EArithmeticFault&) {
    return;
  }
  if (TFlagScope::Faulted()) return;
  for (int k = 1; k <= FOutputs; ++k) {
    FIndex[k] = FOrder.IndexOf(circuit.OutNodes[k]);
    if (FIndex[k] < 1 || FIndex[k] > FNet->n) return;
  }
  FValid = true;
}

TPointSolver::~TPointSolver() = default;

bool TPointSolver::Solve(double f, std::vector<TComplex>& H, std::vector<TComplex>* Slope) {
  if (!FValid || !std::isfinite(f)) return false;
  const TFlagScope flags;
  const int n = FNet->n;
  TWork& w = *FWork;
  try {
    BuildSystem(*FNet, f, w.M, w.b);
    if (!HouseholderSolve(2 * n, 2 * n, w.M, w.x, w.b, w.d)) return false;
    if (Slope != nullptr) {
      // M dx = db - dM x, with the factor of M that the solve left.
      SlopeRightSide(*FNet, f / 1000.0, w.x, w.rhs);
      SolveWithFactor(2 * n, w.M, w.d, w.rhs, w.dx);
    }
  } catch (const EArithmeticFault&) {
    return false;
  }
  if (TFlagScope::Faulted()) return false;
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
