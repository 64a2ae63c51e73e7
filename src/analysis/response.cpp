/*
 * Evaluates one variant's outputs, and on request their slopes, at frequencies given by the
 * caller. The constructor checks, orders and stamps the circuit, then loads the solver; FValid is
 * set last, so any early return leaves an object whose solves fail. SolveLanes works on a batch,
 * and LaneH and LaneSlope read from that latest batch, so they must be called before the next one.
 */
#include "analysis/response.h"

#include <cmath>

#include "analysis/fp_flags.h"
#include "analysis/sweep.h"

namespace tlm {

namespace {

bool Finite(const TComplex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

}  // namespace

TPointSolver::TPointSolver(const TCircuit& Circuit, int Variant, const double* Near, int Count)
    : FNet(std::make_unique<TNetwork>()), FSolver(std::make_unique<TNodalSolver>()) {
  if (!CheckCircuit(Circuit, TScales{}).empty()) return;
  // Equality is allowed because variant 0 is the fixed value: 3 variable values give variants 0 to
  // 3.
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
  // Without frequencies of the caller's, those of the default axis.
  const TScale axis = TScales{}.ScFreq;
  // The middle one is the geometric mean: for an axis from 10 to 100000 Hz it is 1000 Hz.
  const double defaults[] = {axis.SBeg, std::sqrt(axis.SBeg * axis.SEnd), axis.SEnd};
  if (Near == nullptr || Count < 1) {
    Near = defaults;
    Count = 3;
  }
  FSolver->Prepare(circuit, FOrder, *FNet, Near, Count);
  FSolver->Load(*FNet);
  FValid = true;
}

TPointSolver::~TPointSolver() = default;

int TPointSolver::Lanes() { return TNodalSolver::Lanes(); }

unsigned TPointSolver::SolveLanes(const double* f, int Count, bool WithSlope) {
  if (!FValid || Count < 1 || Count > Lanes()) return 0;
  unsigned ok = FSolver->Solve(f, Count, WithSlope);
  for (int l = 0; l < Count; ++l) {
    if (!std::isfinite(f[l])) ok &= ~(1u << l);
    // A lane's bit is cleared at its first value that is not finite, which also ends the loop for
    // that lane.
    for (int k = 1; k <= FOutputs && (ok & (1u << l)); ++k) {
      if (!Finite(LaneH(k, l)) || (WithSlope && !Finite(LaneSlope(k, l)))) ok &= ~(1u << l);
    }
  }
  return ok;
}

TComplex TPointSolver::LaneH(int Output, int Lane) const {
  return FSolver->X(FIndex[Output], Lane);
}

TComplex TPointSolver::LaneSlope(int Output, int Lane) const {
  return FSolver->Slope(FIndex[Output], Lane);
}

bool TPointSolver::Solve(double f, std::vector<TComplex>& H, std::vector<TComplex>* Slope) {
  // A batch of one, so success is exactly bit 0. On failure H and Slope keep what they held.
  if (SolveLanes(&f, 1, Slope != nullptr) != 1u) return false;
  H.assign(FOutputs + 1, TComplex{});
  if (Slope != nullptr) Slope->assign(FOutputs + 1, TComplex{});
  for (int k = 1; k <= FOutputs; ++k) {
    H[k] = LaneH(k, 0);
    if (Slope != nullptr) (*Slope)[k] = LaneSlope(k, 0);
  }
  return true;
}

bool IsSolved(const TSolvedVariants& Solved, int Variant) {
  if (Solved.empty()) return true;
  return Variant >= 0 && Variant < static_cast<int>(Solved.size()) && Solved[Variant];
}

}  // namespace tlm
