// The sweep's scheduling: the variants, cut into pieces of neighbouring frequency points, on
// the shared threads, and their outcome taken over in the order of the variants.
#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/fp_flags.h"
#include "analysis/shared_work.h"
#include "analysis/sweep_internal.h"

namespace tlm {

namespace {

// Variants computed side by side at most.
constexpr unsigned SweepThreads = 8;
// Variants times the cube of the free nodes below which one thread does the whole sweep.
constexpr long MinWorkForHelpers = 500;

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

// Pieces each variant's sweep is cut into: enough items for every thread, with at least a
// few groups of points in each, so that stamping and planning stay small beside the solving.
int PiecesPerVariant(unsigned Threads, int Variants) {
  constexpr int MinGroupsPerPiece = 8;
  const int groups = (NPkt + BatchLanes()) / BatchLanes();
  const int wanted = (4 * static_cast<int>(Threads) + Variants - 1) / Variants;
  return std::clamp(wanted, 1, std::max(1, groups / MinGroupsPerPiece));
}

}  // namespace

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
  const TFlagScope flags;

  // A fault of the frequency axis itself is no variant's: it ends the calculation before any.
  TSweepFrequencies sweep;
  try {
    sweep = SweepFrequencies(Scales.ScFreq);
    if (sweep.StepFault != 0) {
      std::feraiseexcept(sweep.StepFault);
      ThrowOnFault({{}, true, true, sweep.Freq[sweep.Last]});
    }
  } catch (const EArithmeticFault& fault) {
    Reporter.Report(ckFault, FaultText(fault.Kind(), fault.Place()));
    return false;
  }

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
  // Small systems are solved before a helper would have woken up. Anything a thread throws
  // (an internal fault, memory running out) is thrown again here once all of them have ended.
  const long effort = static_cast<long>(variants) * order.n * order.n * order.n;
  const unsigned threads = effort < MinWorkForHelpers ? 1 : WorkThreads(SweepThreads);
  const int pieces = PiecesPerVariant(threads, variants);
  if (pieces > 1) {
    TPieceSweep split(Circuit, order, sweep, Results, runs, pieces);
    RunShared(std::min(threads, static_cast<unsigned>(split.Count())), split.Count(),
              [&](TSharedItems& items) {
                TPieceSweep::TWorker worker(split);
                for (int t; (t = items.Next()) >= 0;) worker.Run(t);
              });
  } else {
    RunShared(
        std::min(threads, static_cast<unsigned>(variants)), variants, [&](TSharedItems& items) {
          auto net = std::make_unique<TNetwork>();
          auto work = std::make_unique_for_overwrite<TSweepWork>();
          for (int v; (v = items.Next()) >= 0;)
            SweepCircuit(VariantCircuit(Circuit, v), order, Scales.ScFreq, runs[v], *net, *work);
        });
  }

  // Every frequency, whatever became of the variants.
  std::copy_n(sweep.Freq.begin(), sweep.Last + 1, Results.Freq.begin());
  bool anyCalculated = false;
  for (int v = 0; v < variants; ++v) {
    const TVariantRun& run = runs[v];
    const bool calculated = run.Solved && !run.Faulted;
    for (int k = 1; k <= outputs; ++k) {
      const int c = CurveIndex(v, k);
      for (auto [to, from] :
           {std::pair{&Results.Real[c], &run.Real[k]}, std::pair{&Results.Imag[c], &run.Imag[k]},
            std::pair{&Results.Ampl[c], &run.Ampl[k]},
            std::pair{&Results.Phase[c], &run.Phase[k]}}) {
        *to = *from;
        // A variant left out has no range, so that the axes are those of the others.
        if (!calculated) to->DMin = to->DMax = std::numeric_limits<double>::quiet_NaN();
      }
    }
    anyCalculated = anyCalculated || calculated;
    if (run.Faulted) {
      Reporter.ReportVariantFault(v, FaultText(run.Fault, run.FaultPlace));
    } else if (!run.Solved) {
      Reporter.ReportUnsolvable(v, UnsolvableText(Circuit));
    } else if (run.MissingPoint >= 0) {
      Reporter.ReportMissingPoint(v, FaultText(run.PointFault, run.PointPlace));
    }
  }
  // Without any curve the axes keep their limits; the variable values' curves that a calculation
  // of the fixed value alone keeps are curves.
  if (!anyCalculated && !(FixedOnly && Circuit.VarCount > 0)) return true;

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

}  // namespace tlm
