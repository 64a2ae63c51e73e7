#include "analysis/sweep.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "analysis/fp_flags.h"
#include "analysis/shared_work.h"
#include "env/faults.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

namespace {

constexpr int FaultFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// Variants computed side by side at most.
constexpr unsigned SweepThreads = 8;
// Variants times the cube of the free nodes below which one thread does the whole sweep.
constexpr long MinWorkForHelpers = 500;

// An invalid operation mostly follows from an infinity made just before, so that is named.
void ThrowOnFault(const TFaultPlace& Place = {}) {
  const int raised = std::fetestexcept(FaultFlags);
  if (raised == 0) return;
  if (raised & FE_DIVBYZERO) throw EArithmeticFault(fkDivByZero, Place);
  if (raised & FE_OVERFLOW) throw EArithmeticFault(fkOverflow, Place);
  throw EArithmeticFault(fkInvalid, Place);
}

TFaultPlace At(double f, std::string Part = {}) { return {std::move(Part), true, false, f}; }

// At 0 Hz every inductor is divided by 0; the one on the first free node comes first.
std::string InductorAtFirstNode(const TCircuit& Circuit, const TNodeOrder& Order) {
  for (int q = 1; q <= std::clamp<int>(Circuit.PartCount, 0, MaxParts); ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ == ptL && p.KnP != p.KnN && (Order.IndexOf(p.KnP) == 1 || Order.IndexOf(p.KnN) == 1))
      return PartName(p);
  }
  return {};
}

int Quadrant(double re, double im) {
  if (re >= 0.0) return im >= 0.0 ? 1 : 4;
  return im >= 0.0 ? 2 : 3;
}

}  // namespace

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

std::string CheckCircuit(const TCircuit& Circuit, const TScales& Scales) {
  if (Circuit.PartCount <= 0) return Tr("The circuit has no components.");
  if (Circuit.PartCount > MaxParts) return Tr("The circuit has more than 50 components.");
  for (int q = 1; q <= Circuit.PartCount; ++q) {
    const TPart& p = Circuit.Parts[q];
    auto out = [](std::int32_t node) { return node < 0 || node > MaxNode; };
    if (out(p.KnP) || out(p.KnN) || (p.Typ == ptOP && out(p.KnO)))
      return Tr("Node numbers must lie between 0 and 25: ") + PartName(p);
  }
  const std::int32_t highest = HighestNode(Circuit);
  if (Circuit.InNode < 1 || Circuit.InNode > highest)
    return Tr("The input node must lie between 1 and the highest node of the circuit.");
  std::array<int, MaxNode + 1> driver{};
  for (int q = 1; q <= Circuit.PartCount; ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ != ptOP) continue;
    if (p.KnO == 0 || p.KnO == Circuit.InNode)
      return Tr("An amplifier output must not be node 0 or the input node: ") + PartName(p);
    if (driver[p.KnO] != 0)
      return Tr("Two amplifiers drive the same node: ") + PartName(Circuit.Parts[driver[p.KnO]]) +
             ", " + PartName(p);
    driver[p.KnO] = q;
  }
  if (Circuit.ONodeCount <= 0) return Tr("No output node is given.");
  if (Circuit.ONodeCount > MaxOutNodes) return Tr("At most four output nodes are possible.");
  for (int k = 1; k <= Circuit.ONodeCount; ++k) {
    const std::int32_t node = Circuit.OutNodes[k];
    if (node <= 0 || node == Circuit.InNode || node > highest)
      return Tr("An output node must be a node of the circuit other than 0 and the input node.");
  }
  if (!Circuit.VarValues.empty()) {
    if (Circuit.VarValues.size() > static_cast<std::size_t>(MaxVarValues))
      return Tr("At most 19 variable values are possible.");
    // An amplifier's gain may vary as any other value does.
    if (Circuit.VarNdx < 1 || Circuit.VarNdx > Circuit.PartCount)
      return Tr("The variable values belong to no component of the circuit.");
  }
  const TScale& fr = Scales.ScFreq;
  // Otherwise the first frequency would be stored as it is before the sweep faults.
  if (!std::isfinite(fr.SBeg) || !std::isfinite(fr.SEnd))
    return Tr("The frequency limits must be finite numbers.");
  if (fr.SBeg == fr.SEnd) return Tr("The frequency range is empty.");
  if (fr.Mode != scLin && !(fr.SBeg > 0.0 && fr.SEnd > 0.0))
    return Tr("A logarithmic frequency axis needs limits above 0.");
  return {};
}

std::string UnsolvableText(const TCircuit& Circuit) {
  std::array<bool, MaxNode + 1> used{};
  auto use = [&](std::int32_t node) {
    if (node >= 0 && node <= MaxNode) used[node] = true;
  };
  for (int q = 1; q <= std::clamp<int>(Circuit.PartCount, 0, MaxParts); ++q) {
    const TPart& p = Circuit.Parts[q];
    if (p.Typ == ptOP) {
      use(p.KnP);
      use(p.KnN);
      use(p.KnO);
    } else if (p.KnP != p.KnN) {
      use(p.KnP);
      use(p.KnN);
    }
  }
  const std::int32_t highest = std::clamp<std::int32_t>(HighestNode(Circuit), 0, MaxNode);
  for (std::int32_t node = 1; node <= highest; ++node) {
    if (node != Circuit.InNode && !used[node])
      return FormatText(Tr("Error in calculation! No component connects to node %1."),
                        {std::to_string(node)});
  }
  return Tr("Error in calculation!");
}

namespace {

// How far the points of one piece of a sweep got: one past the last point whose frequency was
// written and one past the last whose values were.
struct TPiecePoints {
  int Reached = 0;
  int Stored = 0;
};

// The frequency loop over the points From ... To of one variant with its stamped network and
// plan; From is a multiple of the lanes, so that the groups are those of the whole sweep. False
// when the system cannot be solved at some point: the points before it have their new real and
// imaginary parts. Throws EArithmeticFault.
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

  const int lanes = BatchLanes();
  for (int i0 = From; i0 <= To; i0 += lanes) {
    const int count = std::min(lanes, Sweep.Last - i0 + 1);
    double group[MaxBatchLanes];
    for (int l = 0; l < lanes; ++l) group[l] = freq[i0 + std::min(l, count - 1)];
    bool clean =
        SolveBatch(Net, Work.Plan, group, Work.Batch) && std::fetestexcept(FaultFlags) == 0;
    for (int l = 0; clean && l < count; ++l) {
      for (int k = 1; k <= outputs; ++k) {
        if (!std::isfinite(Work.Batch.X(index[k], l)) ||
            !std::isfinite(Work.Batch.X(n + index[k], l)))
          clean = false;
      }
    }
    if (clean) {
      for (int l = 0; l < count; ++l) {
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
      reach(i);
      try {
        BuildSystem(Net, freq[i], Work.M, Work.b);
      } catch (const EArithmeticFault& fault) {
        const bool inductor = fault.Kind() == fkDivByZero;
        throw EArithmeticFault(fault.Kind(),
                               At(freq[i], inductor ? InductorAtFirstNode(Circuit, Order) : ""));
      }
      const bool solved = HouseholderSolve(2 * n, 2 * n, Work.M, Work.x, Work.b, Work.d);
      ThrowOnFault(At(freq[i]));
      if (!solved) return false;
      double re[MaxOutNodes + 1], im[MaxOutNodes + 1];
      for (int k = 1; k <= outputs; ++k) {
        re[k] = Work.x[index[k]];
        im[k] = Work.x[n + index[k]];
        if (!std::isfinite(re[k]) || !std::isfinite(im[k]))
          throw EArithmeticFault(fkInvalid, At(freq[i]));
      }
      store(i, re, im);
    }
  }
  return true;
}

// What follows once every point is solved: the fault of a frequency step that failed, the
// amplitude and phase curves and the ranges. Throws EArithmeticFault.
void FinishVariant(const TCircuit& Circuit, const TSweepFrequencies& Sweep, TVariantRun& Run) {
  if (Sweep.StepFault != 0) {
    std::feraiseexcept(Sweep.StepFault);
    ThrowOnFault({{}, true, true, Sweep.Freq[Sweep.Last]});
  }
  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  for (int k = 1; k <= outputs; ++k) {
    TFreqArr ampl, phase;
    AmplitudeAndPhase(Run.Real[k].Data, Run.Imag[k].Data, ampl, phase);
    int bad = 0;
    while (bad <= NPkt && std::isfinite(ampl[bad]) && std::isfinite(phase[bad])) ++bad;
    const TFaultPlace place = bad <= NPkt ? At(Sweep.Freq[bad]) : TFaultPlace{};
    ThrowOnFault(place);
    if (bad <= NPkt) throw EArithmeticFault(fkInvalid, place);
    Run.Ampl[k].Data = ampl;
    Run.Phase[k].Data = phase;
    SetDataRange(Run.Real[k]);
    SetDataRange(Run.Imag[k]);
    SetDataRange(Run.Phase[k]);
    SetDataRange(Run.Ampl[k]);
  }
}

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

// The circuit of variant v: the variable component takes its v-th value.
TCircuit VariantCircuit(const TCircuit& Circuit, int v) {
  TCircuit circuit = Circuit;
  if (v > 0) circuit.Parts[circuit.VarNdx].Value = circuit.VarValues[v - 1];
  return circuit;
}

void RunVariant(const TCircuit& Circuit, const TNodeOrder& Order, const TScale& ScFreq, int v,
                TVariantRun& Run, TNetwork& Net, TSweepWork& Work) {
  // A copy: the variable component's own value in the caller's circuit is never touched.
  SweepCircuit(VariantCircuit(Circuit, v), Order, ScFreq, Run, Net, Work);
}

// Where one piece of a variant's sweep ended.
struct TPieceEnd {
  TPiecePoints Points;
  bool Solved = false;
  bool Faulted = false;
  TFaultKind Fault = fkInvalid;
  TFaultPlace FaultPlace;
};

// The variants' sweeps cut into pieces of neighbouring frequency points, so that a single
// variant, or a few, still keeps every thread busy. Every point is solved exactly as in the
// whole sweep; each variant is put together in the order of its pieces, by the thread that
// ends its last piece, so that it ends as the whole sweep would: at the first point that
// fails, with the rest of its curves not renewed.
class TPieceSweep {
 public:
  TPieceSweep(const TCircuit& Circuit, const TNodeOrder& Order, const TSweepFrequencies& Sweep,
              const TResults& Old, std::vector<TVariantRun>& Runs, int Pieces)
      : FCircuit(Circuit),
        FOrder(Order),
        FSweep(Sweep),
        FOld(Old),
        FRuns(Runs),
        FPieces(Pieces),
        FEnds(Runs.size() * Pieces),
        FLeft(Runs.size()) {
    const int lanes = BatchLanes();
    const int groups = (Sweep.Last + lanes) / lanes;
    for (int p = 0; p <= Pieces; ++p) FFirst.push_back(groups * p / Pieces * lanes);
    for (auto& left : FLeft) left.store(Pieces);
  }

  int Count() const { return static_cast<int>(FEnds.size()); }

  // Item t of Count(): piece t % Pieces of variant t / Pieces.
  class TWorker {
   public:
    explicit TWorker(TPieceSweep& Sweep)
        : FSweep(Sweep),
          FNet(std::make_unique<TNetwork>()),
          FWork(std::make_unique_for_overwrite<TSweepWork>()) {}
    void Run(int Item) {
      const int v = Item / FSweep.FPieces;
      const int piece = Item % FSweep.FPieces;
      TPieceEnd& end = FSweep.FEnds[Item];
      end.Points = {FSweep.FFirst[piece], FSweep.FFirst[piece]};
      const TCircuit circuit = VariantCircuit(FSweep.FCircuit, v);
      try {
        std::feclearexcept(FaultFlags);
        // Pieces of one variant that follow each other share its network and plan.
        if (FStamped != v) {
          FStamped = -1;
          StampCircuit(circuit, FSweep.FOrder, *FNet);
          ThrowOnFault();
          PlanBatch(*FNet, FWork->Plan);
          FStamped = v;
        }
        const int to = std::min(FSweep.FFirst[piece + 1] - 1, FSweep.FSweep.Last);
        end.Solved = SolvePoints(circuit, FSweep.FOrder, *FNet, FSweep.FSweep, FSweep.FFirst[piece],
                                 to, FSweep.FRuns[v], end.Points, *FWork);
      } catch (const EArithmeticFault& fault) {
        end.Faulted = true;
        end.Fault = fault.Kind();
        end.FaultPlace = fault.Place();
      }
      if (FSweep.FLeft[v].fetch_sub(1, std::memory_order_acq_rel) == 1) FSweep.Join(circuit, v);
    }

   private:
    TPieceSweep& FSweep;
    std::unique_ptr<TNetwork> FNet;
    std::unique_ptr<TSweepWork> FWork;
    int FStamped = -1;
  };

 private:
  void Join(const TCircuit& Circuit, int v) {
    TVariantRun& run = FRuns[v];
    run.Solved = false;
    run.Faulted = false;
    for (int piece = 0; piece < FPieces; ++piece) {
      const TPieceEnd& end = FEnds[v * FPieces + piece];
      run.Reached = end.Points.Reached;
      if (end.Solved) continue;
      // The later pieces' points are taken back: the curves keep what they held there.
      const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
      for (int k = 1; k <= outputs; ++k) {
        const int c = CurveIndex(v, k);
        const int from = end.Points.Stored;
        std::copy(FOld.Real[c].Data.begin() + from, FOld.Real[c].Data.end(),
                  run.Real[k].Data.begin() + from);
        std::copy(FOld.Imag[c].Data.begin() + from, FOld.Imag[c].Data.end(),
                  run.Imag[k].Data.begin() + from);
      }
      if (end.Faulted) {
        run.Faulted = true;
        run.Fault = end.Fault;
        run.FaultPlace = end.FaultPlace;
      }
      return;
    }
    try {
      std::feclearexcept(FaultFlags);
      FinishVariant(Circuit, FSweep, run);
      run.Solved = true;
    } catch (const EArithmeticFault& fault) {
      run.Faulted = true;
      run.Fault = fault.Kind();
      run.FaultPlace = fault.Place();
    }
  }

  const TCircuit& FCircuit;
  const TNodeOrder& FOrder;
  const TSweepFrequencies& FSweep;
  const TResults& FOld;
  std::vector<TVariantRun>& FRuns;
  const int FPieces;
  std::vector<int> FFirst;  // first point of each piece, and one past the last
  std::vector<TPieceEnd> FEnds;
  std::vector<std::atomic<int>> FLeft;  // pieces of each variant not yet ended
};

}  // namespace

void SweepCircuit(const TCircuit& Circuit, const TNodeOrder& Order, const TScale& ScFreq,
                  TVariantRun& Run, TNetwork& Net, TSweepWork& Work) {
  Run.Solved = false;
  Run.Faulted = false;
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

void AmplitudeAndPhase(const TFreqArr& Re, const TFreqArr& Im, TFreqArr& Ampl, TFreqArr& Phase) {
  int h = 0;
  int last = 0;  // quadrant of the last point with H != 0; 0 before the first such point
  double previous = 0.0;
  for (std::size_t i = 0; i < Re.size(); ++i) {
    const double re = Re[i];
    const double im = Im[i];
    Ampl[i] = std::sqrt(re * re + im * im);
    if (re == 0.0 && im == 0.0) {
      // H = 0 has no direction: the curve goes on as it came.
      Phase[i] = previous;
      continue;
    }
    double turn;
    if (re != 0.0) {
      turn = std::atan(im / re) / std::numbers::pi;
    } else {
      // The limit of the quotient: a purely imaginary value is a result, not a fault.
      turn = im > 0.0 ? 0.5 : -0.5;
    }
    const int quad = Quadrant(re, im);
    if (last == 0) {
      h = quad == 2 ? 1 : quad == 3 ? -1 : 0;
    } else if (last == 4 && quad == 3) {
      --h;
    } else if (last == 3 && quad == 4) {
      ++h;
    } else if (last == 2 && quad == 1) {
      --h;
    } else if (last == 1 && quad == 2) {
      ++h;
    } else if (quad != last && (quad - last) % 2 == 0) {
      // A jump across the origin between two points (a notch between samples): the half
      // turn that keeps the curve nearer where it was.
      const double up = (turn + h + 1) * 180.0;
      const double down = (turn + h - 1) * 180.0;
      h += std::abs(up - previous) < std::abs(down - previous) ? 1 : -1;
    }
    last = quad;
    Phase[i] = (turn + h) * 180.0;
    previous = Phase[i];
  }
}

void MarkResultsMissing(TResults& Results) {
  for (TDataMatrix* m : {&Results.Ampl, &Results.Phase, &Results.Real, &Results.Imag})
    for (TFreqData& curve : *m) curve.Data.fill(std::numeric_limits<double>::quiet_NaN());
}

void HideVariant(TResults& Results, int v) {
  if (v < 0 || v >= MaxVariants) return;
  for (TDataMatrix* m : {&Results.Ampl, &Results.Phase, &Results.Real, &Results.Imag})
    for (int k = 1; k <= MaxOutNodes; ++k)
      (*m)[CurveIndex(v, k)].Data.fill(std::numeric_limits<double>::quiet_NaN());
}

void SetDataRange(TFreqData& Curve) {
  const auto [lo, hi] = std::minmax_element(Curve.Data.begin(), Curve.Data.end());
  Curve.DMin = *lo;
  Curve.DMax = *hi;
}

void AutoRange(TScale& Scale, const TDataMatrix& Data, int VarCount, int ONodeCount) {
  const int variants = std::clamp(VarCount, 0, MaxVarValues);
  const int outputs = std::clamp(ONodeCount, 0, MaxOutNodes);
  if (outputs == 0) return;  // no curve to take limits from
  double lo = DBL_MAX;
  double hi = -DBL_MAX;
  for (int v = 0; v <= variants; ++v) {
    for (int k = 1; k <= outputs; ++k) {
      const TFreqData& curve = Data[CurveIndex(v, k)];
      lo = std::min(lo, curve.DMin);
      hi = std::max(hi, curve.DMax);
    }
  }
  AutoRange(Scale, lo, hi);
}

void AutoRange(TScale& Scale, double lo, double hi) {
  if (Scale.Mode == scLin) {
    if (lo == hi) {
      lo = lo - 0.5;
      hi = hi + 0.5;
    }
    const double d = (hi - lo) * 0.05;
    lo = lo - d;
    hi = hi + d;
  } else {
    if (lo == hi) {
      lo = lo * 0.95;
      hi = hi * 1.05;
    }
    lo = lo / 2;
    hi = hi * 2;
  }
  if (!Scale.Auto || !std::isfinite(lo) || !std::isfinite(hi)) return;
  if (Scale.Mode == scdB) {
    Scale.SBeg = DecibelOf(lo);
    Scale.SEnd = DecibelOf(hi);
  } else {
    Scale.SBeg = lo;
    Scale.SEnd = hi;
  }
}

double DecibelOf(double x) { return x > 0.0 ? 20.0 * std::log10(x) : -200.0; }

namespace {

// Pieces each variant's sweep is cut into: enough items for every thread, with at least a
// few groups of points in each, so that stamping and planning stay small beside the solving.
int PiecesPerVariant(unsigned Threads, int Variants) {
  constexpr int MinGroupsPerPiece = 8;
  const int groups = (NPkt + BatchLanes()) / BatchLanes();
  const int wanted = (4 * static_cast<int>(Threads) + Variants - 1) / Variants;
  return std::clamp(wanted, 1, std::max(1, groups / MinGroupsPerPiece));
}

// Calculate for the variants 0 ... Last; the curves of the other variants are taken as they
// are in Results.
bool CalculateVariants(TCircuit& Circuit, TScales& Scales, TResults& Results,
                       TCalcReporter& Reporter, bool FixedOnly) {
  const std::string refusal = CheckCircuit(Circuit, Scales);
  if (!refusal.empty()) {
    Reporter.Report(ckRefused, refusal);
    return false;
  }
  Circuit.VarCount = static_cast<std::int32_t>(Circuit.VarValues.size());
  const TNodeOrder order = OrderNodes(Circuit);
  const int variants = FixedOnly ? 1 : Circuit.VarCount + 1;
  TFlagGuard guard;

  // The variants are independent; each is computed apart and taken over in their order, so
  // the outcome is that of one variant after the other. Curves of outputs the circuit does
  // not have stay as they are and are not copied to the runs and back.
  const int outputs = Circuit.ONodeCount;
  std::vector<TVariantRun> runs(variants);
  for (int v = 0; v < variants; ++v) {
    for (int k = 1; k <= outputs; ++k) {
      const int c = CurveIndex(v, k);
      runs[v].Real[k] = Results.Real[c];
      runs[v].Imag[k] = Results.Imag[c];
      runs[v].Ampl[k] = Results.Ampl[c];
      runs[v].Phase[k] = Results.Phase[c];
    }
  }
  // Anything a thread throws (an internal fault, memory running out) stops the others and is
  // thrown again here, on the calling thread, once all of them have ended.
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  // Small systems are solved before a helper would have woken up.
  const long effort = static_cast<long>(variants) * order.n * order.n * order.n;
  const unsigned threads = effort < MinWorkForHelpers ? 1 : std::min(SweepThreads, hardware);
  bool stepKnown = true;
  TSweepFrequencies sweep;
  try {
    sweep = SweepFrequencies(Scales.ScFreq);
  } catch (const EArithmeticFault&) {
    stepKnown = false;  // each variant meets the fault in its own sweep
  }
  const int pieces = stepKnown ? PiecesPerVariant(threads, variants) : 1;
  if (pieces > 1) {
    TPieceSweep split(Circuit, order, sweep, Results, runs, pieces);
    RunPooled(std::min(threads, static_cast<unsigned>(split.Count())), split.Count(),
              [&](TSharedItems& items) {
                TPieceSweep::TWorker worker(split);
                for (int t; (t = items.Next()) >= 0;) worker.Run(t);
              });
  } else {
    RunPooled(std::min(threads, static_cast<unsigned>(variants)), variants,
              [&](TSharedItems& items) {
                auto net = std::make_unique<TNetwork>();
                auto work = std::make_unique_for_overwrite<TSweepWork>();
                for (int v; (v = items.Next()) >= 0;)
                  RunVariant(Circuit, order, Scales.ScFreq, v, runs[v], *net, *work);
              });
  }

  for (int v = 0; v < variants; ++v) {
    const TVariantRun& run = runs[v];
    std::copy_n(run.Freq.begin(), run.Reached, Results.Freq.begin());
    for (int k = 1; k <= outputs; ++k) {
      const int c = CurveIndex(v, k);
      Results.Real[c] = run.Real[k];
      Results.Imag[c] = run.Imag[k];
      Results.Ampl[c] = run.Ampl[k];
      Results.Phase[c] = run.Phase[k];
    }
    if (run.Faulted) {
      Reporter.Report(ckFault, FaultText(run.Fault, run.FaultPlace));
      return false;
    }
    if (!run.Solved) Reporter.ReportUnsolvable(v, UnsolvableText(Circuit));
  }

  std::feclearexcept(FaultFlags);
  AutoRange(Scales.ScReal, Results.Real, Circuit.VarCount, Circuit.ONodeCount);
  AutoRange(Scales.ScImag, Results.Imag, Circuit.VarCount, Circuit.ONodeCount);
  AutoRange(Scales.ScAmpl, Results.Ampl, Circuit.VarCount, Circuit.ONodeCount);
  AutoRange(Scales.ScPhase, Results.Phase, Circuit.VarCount, Circuit.ONodeCount);
  if (std::fetestexcept(FE_OVERFLOW)) {
    Reporter.Report(ckFault, FaultText(fkOverflow));
    return false;
  }
  return true;
}

}  // namespace

bool Calculate(TCircuit& Circuit, TScales& Scales, TResults& Results, TCalcReporter& Reporter) {
  return CalculateVariants(Circuit, Scales, Results, Reporter, false);
}

bool OnlyFixedValueDiffers(const TCircuit& a, const TCircuit& b) {
  return OnlyPartValueDiffers(a, b, a.VarNdx);
}

bool OnlyPartValueDiffers(const TCircuit& a, const TCircuit& b, int Place) {
  // Bit for bit: 0 and -0 are different resistors.
  auto same = [](double x, double y) {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
  };
  if (a.PartCount != b.PartCount || a.InNode != b.InNode || a.ONodeCount != b.ONodeCount ||
      a.OutNodes != b.OutNodes || a.VarNdx != b.VarNdx || a.VarValues != b.VarValues ||
      a.PartCount < 0 || a.PartCount > MaxParts)
    return false;
  for (int q = 1; q <= a.PartCount; ++q) {
    const TPart& p = a.Parts[q];
    const TPart& r = b.Parts[q];
    // The number names the component in a fault's message.
    if (p.Typ != r.Typ || p.Nr != r.Nr || p.KnP != r.KnP || p.KnN != r.KnN || p.KnO != r.KnO ||
        !same(p.Freq, r.Freq) || (q != Place && !same(p.Value, r.Value)))
      return false;
  }
  return true;
}

bool CurvesFromResponses(const TCircuit& Circuit, TScales& Scales, TResults& Results) {
  TFlagGuard guard;
  std::feclearexcept(FaultFlags);
  const int variants = std::clamp<int>(Circuit.VarCount, 0, MaxVarValues);
  const int outputs = std::clamp<int>(Circuit.ONodeCount, 0, MaxOutNodes);
  auto finite = [](const TFreqArr& a) {
    return std::all_of(a.begin(), a.end(), [](double x) { return std::isfinite(x); });
  };
  for (int v = 0; v <= variants; ++v) {
    for (int k = 1; k <= outputs; ++k) {
      const int c = CurveIndex(v, k);
      AmplitudeAndPhase(Results.Real[c].Data, Results.Imag[c].Data, Results.Ampl[c].Data,
                        Results.Phase[c].Data);
      if (!finite(Results.Ampl[c].Data) || !finite(Results.Phase[c].Data)) return false;
      SetDataRange(Results.Real[c]);
      SetDataRange(Results.Imag[c]);
      SetDataRange(Results.Phase[c]);
      SetDataRange(Results.Ampl[c]);
    }
  }
  if (std::fetestexcept(FaultFlags) != 0) return false;
  TScales scales = Scales;
  AutoRange(scales.ScReal, Results.Real, variants, outputs);
  AutoRange(scales.ScImag, Results.Imag, variants, outputs);
  AutoRange(scales.ScAmpl, Results.Ampl, variants, outputs);
  AutoRange(scales.ScPhase, Results.Phase, variants, outputs);
  if (std::fetestexcept(FE_OVERFLOW)) return false;
  Scales = scales;
  return true;
}

bool CalculateFixedValue(TCircuit& Circuit, TScales& Scales, TResults& Results,
                         TCalcReporter& Reporter) {
  return CalculateVariants(Circuit, Scales, Results, Reporter, true);
}

}  // namespace tlm
