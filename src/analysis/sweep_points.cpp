// The sweep's point solving: the frequencies of the axis and the solution at each of them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/fp_flags.h"
#include "analysis/sweep_internal.h"
#include "analysis/zero_hz.h"
#include "env/faults.h"

namespace tlm {

namespace {

// At 0 Hz every inductor is divided by 0; the one on the first free node comes first.
std::string InductorAtFirstNode(const TCircuit& Circuit, const TNodeOrder& Order) {
  for (int q = 1; q <= std::clamp<int>(Circuit.PartCount, 0, MaxParts); ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ == ptL && p.KnP != p.KnN && (Order.IndexOf(p.KnP) == 1 || Order.IndexOf(p.KnN) == 1))
      return PartName(p);
  }
  return {};
}

}  // namespace

TFaultPlace FaultAt(double f, std::string Part) { return {std::move(Part), true, false, f}; }

TSweepFrequencies SweepFrequencies(const TScale& ScFreq) {
  TSweepFrequencies out;
  std::feclearexcept(FaultFlags);
  const bool linear = ScFreq.Mode == scLin;
  double delta = 0.0;
  double q = 0.0;
  if (linear) {
    delta = (ScFreq.SEnd - ScFreq.SBeg) / NPkt;
  } else {
    q = std::exp(std::log(ScFreq.SEnd / ScFreq.SBeg) / NPkt);
  }
  ThrowOnFault();
  double f = ScFreq.SBeg;
  for (int i = 0; i <= NPkt; ++i) {
    out.Freq[i] = f;
    // No step after the last point: only a point that cannot be reached is a fault.
    if (i == NPkt) break;
    f = linear ? f + delta : f * q;
    out.StepFault = std::fetestexcept(FaultFlags);
    if (out.StepFault != 0) {
      out.Last = i;
      break;
    }
  }
  std::feclearexcept(FaultFlags);
  return out;
}

bool SolvePoints(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
                 const TSweepFrequencies& Sweep, int From, int To, TVariantRun& Run,
                 TPiecePoints& Points, TSweepWork& Work) {
  const int n = Net.n;
  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  std::array<int, MaxOutNodes + 1> index{};
  for (int k = 1; k <= outputs; ++k) {
    index[k] = Order.IndexOf(Circuit.OutNodes[k]);
    // CheckCircuit admits only output nodes that are free nodes of the system.
    if (index[k] < 1 || index[k] > n)
      throw EInternalFault("output node " + std::to_string(Circuit.OutNodes[k]) +
                           " has no place among the " + std::to_string(n) + " free nodes");
  }
  const TFreqArr& freq = Sweep.Freq;

  // A point counts as reached once its frequency is written, solved or not.
  Points = {From, From};
  auto reach = [&](int i) {
    Run.Freq[i] = freq[i];
    Points.Reached = i + 1;
  };
  auto store = [&](int i, const double* re, const double* im) {
    for (int k = 1; k <= outputs; ++k) {
      Run.Real[k].Data[i] = re[k];
      Run.Imag[k].Data[i] = im[k];
    }
    Points.Stored = i + 1;
  };
  // The system at freq[i], with the fault's place. Throws EArithmeticFault.
  auto build = [&](int i) {
    try {
      BuildSystem(Net, freq[i], Work.M, Work.b);
    } catch (const EArithmeticFault& fault) {
      const bool inductor = fault.Kind() == fkDivByZero;
      throw EArithmeticFault(fault.Kind(),
                             FaultAt(freq[i], inductor ? InductorAtFirstNode(Circuit, Order) : ""));
    }
  };
  // The point at 0 Hz: the limit, or left empty with the fault the system meets there.
  auto solveZero = [&](int i) {
    reach(i);
    std::array<double, MaxOutNodes + 1> re{}, im{};
    if (!SolveAtZeroHz(Circuit, Order, re)) {
      re.fill(std::numeric_limits<double>::quiet_NaN());
      im = re;
      Run.MissingPoint = i;
      Run.PointFault = fkInvalid;
      Run.PointPlace = FaultAt(freq[i]);
      try {
        build(i);
      } catch (const EArithmeticFault& fault) {
        Run.PointFault = fault.Kind();
        Run.PointPlace = fault.Place();
      }
    }
    store(i, re.data(), im.data());
  };

  const int lanes = BatchLanes();
  for (int i0 = From; i0 <= To; i0 += lanes) {
    const int count = std::min(lanes, Sweep.Last - i0 + 1);
    // The lane of a point at 0 Hz, which the batch cannot solve: it repeats another point.
    int zero = -1;
    for (int l = 0; l < count; ++l)
      if (freq[i0 + l] == 0.0) zero = l;
    const int other = zero == 0 ? 1 : 0;
    double group[MaxBatchLanes];
    for (int l = 0; l < lanes; ++l) {
      const int at = std::min(l, count - 1);
      group[l] = freq[i0 + (at == zero ? other : at)];
    }
    bool clean = (zero < 0 || count > 1) && SolveBatch(Net, Work.Plan, group, Work.Batch) &&
                 !TFlagScope::Faulted();
    for (int l = 0; clean && l < count; ++l) {
      for (int k = 1; k <= outputs; ++k) {
        if (!std::isfinite(Work.Batch.X(index[k], l)) ||
            !std::isfinite(Work.Batch.X(n + index[k], l)))
          clean = false;
      }
    }
    if (clean) {
      for (int l = 0; l < count; ++l) {
        if (l == zero) {
          solveZero(i0 + l);
          continue;
        }
        double re[MaxOutNodes + 1], im[MaxOutNodes + 1];
        for (int k = 1; k <= outputs; ++k) {
          re[k] = Work.Batch.X(index[k], l);
          im[k] = Work.Batch.X(n + index[k], l);
        }
        reach(i0 + l);
        store(i0 + l, re, im);
      }
      continue;
    }
    // Something in this group failed: go through its points one by one, so that the points
    // before the failure are kept and the fault is the one of the failing point.
    std::feclearexcept(FaultFlags);
    for (int i = i0; i < i0 + count; ++i) {
      if (freq[i] == 0.0) {
        solveZero(i);
        continue;
      }
      reach(i);
      build(i);
      const bool solved = HouseholderSolve(2 * n, 2 * n, Work.M, Work.x, Work.b, Work.d);
      ThrowOnFault(FaultAt(freq[i]));
      if (!solved) return false;
      double re[MaxOutNodes + 1], im[MaxOutNodes + 1];
      for (int k = 1; k <= outputs; ++k) {
        re[k] = Work.x[index[k]];
        im[k] = Work.x[n + index[k]];
        if (!std::isfinite(re[k]) || !std::isfinite(im[k]))
          throw EArithmeticFault(fkInvalid, FaultAt(freq[i]));
      }
      store(i, re, im);
    }
  }
  return true;
}

namespace {

// The frequency loop of one variant with its stamped network. False when the system cannot be
// solved at some point: the points before it keep their new real and imaginary parts, the
// rest of the variant's curves is not renewed. Throws EArithmeticFault.
bool SweepVariant(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
                  const TScale& ScFreq, TVariantRun& Run, TSweepWork& Work) {
  // A fault in a frequency step only shows after the point before it has been computed.
  const TSweepFrequencies sweep = SweepFrequencies(ScFreq);
  PlanBatch(Net, Work.Plan);
  TPiecePoints points;
  bool solved = false;
  try {
    solved = SolvePoints(Circuit, Order, Net, sweep, 0, sweep.Last, Run, points, Work);
  } catch (const EArithmeticFault&) {
    Run.Reached = points.Reached;
    throw;
  }
  Run.Reached = points.Reached;
  if (!solved) return false;
  FinishVariant(Circuit, sweep, Run);
  return true;
}

}  // namespace

void SweepCircuit(const TCircuit& Circuit, const TNodeOrder& Order, const TScale& ScFreq,
                  TVariantRun& Run, TNetwork& Net, TSweepWork& Work) {
  Run.Solved = false;
  Run.Faulted = false;
  Run.MissingPoint = -1;
  try {
    std::feclearexcept(FaultFlags);
    StampCircuit(Circuit, Order, Net);
    ThrowOnFault();
    Run.Solved = SweepVariant(Circuit, Order, Net, ScFreq, Run, Work);
  } catch (const EArithmeticFault& fault) {
    Run.Faulted = true;
    Run.Fault = fault.Kind();
    Run.FaultPlace = fault.Place();
  }
}

}  // namespace tlm
