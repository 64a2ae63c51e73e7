#pragma once
// The frequency sweep: for the fixed value and each variable value, 501 frequencies over the
// frequency axis; for every output node the real part, imaginary part, amplitude and phase of
// H = V(output) / V(input), the range of every curve and the automatic axis limits.
#include <cstdint>
#include <string>

#include "analysis/batch_solver.h"
#include "analysis/circuit.h"
#include "analysis/results.h"
#include "analysis/scale_check.h"
#include "analysis/solver.h"

namespace tlm {

enum TCalcReportKind : std::uint8_t {
  ckRefused,  // the circuit or the frequency axis cannot be calculated; nothing changed
  // One variant left out: it could not be solved ("Error in calculation!") or its arithmetic
  // faulted (the fault with its component and frequency); the calculation went on.
  ckUnsolvable,
  ckFault,  // arithmetic fault of the frequency axis or the axis limits; the calculation stopped
  // The point at 0 Hz of one variant left empty, as the response has no limit there; the
  // calculation went on.
  ckPointMissing,
};

// Receives the messages of a calculation, already translated.
class TCalcReporter {
 public:
  virtual ~TCalcReporter() = default;
  virtual void Report(TCalcReportKind Kind, const std::string& Message) = 0;
  // A variant left out (0 = the fixed value), reported in variant order: it could not be
  // solved, or (through ReportVariantFault) its arithmetic faulted.
  virtual void ReportUnsolvable(int Variant, const std::string& Message) {
    (void)Variant;
    Report(ckUnsolvable, Message);
  }
  // A variant whose arithmetic faulted, with the fault's message; it is left out as one that
  // cannot be solved.
  virtual void ReportVariantFault(int Variant, const std::string& Message) {
    ReportUnsolvable(Variant, Message);
  }
  // A variant calculated without its point at 0 Hz, reported in variant order.
  virtual void ReportMissingPoint(int Variant, const std::string& Message) {
    (void)Variant;
    Report(ckPointMissing, Message);
  }
};

// The check before a calculation: an empty string when the circuit and the frequency axis can
// be calculated, otherwise the (translated) reason. A part of the circuit that connects to
// neither the input nor node 0 is refused by its nodes (FloatingPartsText), and so is a
// frequency axis that cannot be swept (CheckScales for a calculation).
std::string CheckCircuit(const TCircuit& Circuit, const TScales& Scales);

// Work space of the sweep, allocated once per calculation by each thread that sweeps.
struct TSweepWork {
  alignas(64) TSysMatrix M;
  alignas(64) TSysVector b, x, d;
  TBatchPlan Plan;
  TBatchWork Batch;
};

// One variant computed apart from the result storage, from a copy of its curves, so that it
// can be taken over in the order of the variants.
struct TVariantRun {
  TFreqArr Freq{};
  std::array<TFreqData, MaxOutNodes + 1> Real, Imag, Ampl, Phase;  // outputs 1 ... 4
  int Reached = 0;  // points whose frequency was written
  bool Solved = false;
  bool Faulted = false;
  TFaultKind Fault = fkInvalid;
  TFaultPlace FaultPlace;
  // The point at 0 Hz where the response has no limit: left empty (NaN), with the fault a
  // calculation meets there. -1 when every point has its value.
  int MissingPoint = -1;
  TFaultKind PointFault = fkInvalid;
  TFaultPlace PointPlace;
};

// "Error in calculation!", naming a node between 1 and the highest node that no component
// connects to, when there is one: that alone makes the network unsolvable.
std::string UnsolvableText(const TCircuit& Circuit);

// Stamps and sweeps the circuit with the values it holds (its variable values left aside),
// for a checked circuit and its node order. A point at 0 Hz is the limit f -> 0, or left
// empty where that does not exist (MissingPoint). Solved when every point was solved;
// Faulted with the kind of the first arithmetic fault. Clears the arithmetic fault flags.
void SweepCircuit(const TCircuit& Circuit, const TNodeOrder& Order, const TScale& ScFreq,
                  TVariantRun& Run, TNetwork& Net, TSweepWork& Work);

// Runs the fixed value and every variable value. False when the circuit was refused or an
// arithmetic fault of the frequency axis or of the axis limits stopped it (both reported);
// true otherwise, also when a variant could not be solved or its arithmetic faulted (reported
// for that variant, "Error in calculation!" or the fault with its component and frequency;
// the variant is left out). Results.Freq always receives every frequency of the axis. The
// point at 0 Hz is the limit f -> 0; where that does not exist it is reported and left empty
// (NaN) and the rest is calculated. The variable component keeps its own value however it
// ends. Sets Circuit.VarCount. The variants, cut into pieces of
// neighbouring frequency points, are computed side by side on kept helper threads; the results
// and the messages are taken over in the order of the variants, as if they had run one after
// the other, and the reporter is called on the calling thread only. An internal fault
// (EInternalFault) or std::bad_alloc on any thread is thrown on the calling thread after every
// helper working on the calculation has ended; the results are then unchanged.
bool Calculate(TCircuit& Circuit, TScales& Scales, TResults& Results, TCalcReporter& Reporter);

// Calculate for the fixed value alone, for a circuit that differs from the one whose results
// Results holds in nothing but the variable component's own value, with every variant of
// those results solved: the curves of the variable values stay, and the outcome (results,
// axis limits, reports) is the one Calculate gives.
bool CalculateFixedValue(TCircuit& Circuit, TScales& Scales, TResults& Results,
                         TCalcReporter& Reporter);

// Whether b differs from a in nothing that a calculation reads but the variable component's own
// value (the fixed value), so that the variable values' curves of a stay those of b.
bool OnlyFixedValueDiffers(const TCircuit& a, const TCircuit& b);
// The same for the value of the component at Place (1 ... PartCount).
bool OnlyPartValueDiffers(const TCircuit& a, const TCircuit& b, int Place);

// What a calculation makes of the real and imaginary parts of variants 0 ... VarCount (every
// one solved, the frequencies written): the amplitude and phase curves, the ranges and the
// automatic axis limits. False, with Scales unchanged, when a curve or a limit is not finite.
bool CurvesFromResponses(const TCircuit& Circuit, TScales& Scales, TResults& Results);

// The frequency points of a sweep, accumulated from SBeg by a constant step (linear) or
// factor (logarithmic) exactly as the calculation does. Last is the last point written:
// NPkt, or the point after which a step raised the arithmetic faults StepFault (cleared
// again). Throws EArithmeticFault when the step itself cannot be worked out.
struct TSweepFrequencies {
  TFreqArr Freq{};
  int Last = NPkt;
  int StepFault = 0;
};
TSweepFrequencies SweepFrequencies(const TScale& ScFreq);

// Amplitude and phase (degrees, continued across +-180 degrees) of one curve. The phase
// equals atan2(Im, Re) modulo 360 degrees at every point; a point with H = 0 takes the phase
// of the point before it (0 at the first point). A missing point (NaN) stays missing.
void AmplitudeAndPhase(const TFreqArr& Re, const TFreqArr& Im, TFreqArr& Ampl, TFreqArr& Phase);

// DMin and DMax of the curve's values, missing points (NaN) left aside; NaN without any.
void SetDataRange(TFreqData& Curve);

// Every sample of every curve marked missing (NaN), so that a diagram leaves out what a
// calculation did not reach.
void MarkResultsMissing(TResults& Results);

// The curves of variant v (all four outputs) marked missing: a variant that could not be
// solved is not drawn.
void HideVariant(TResults& Results, int v);

// The smallest DMin and the largest DMax of the curves of variants 0 ... VarCount and outputs
// 1 ... ONodeCount; Lo = DBL_MAX and Hi = -DBL_MAX without any.
struct TDataRange {
  double Lo;
  double Hi;
};
TDataRange CurvesRange(const TDataMatrix& Data, int VarCount, int ONodeCount);

// Automatic limits of one axis from the curves of variants 0 ... VarCount and outputs
// 1 ... ONodeCount; the scale changes only when its Auto is set.
void AutoRange(TScale& Scale, const TDataMatrix& Data, int VarCount, int ONodeCount);
// The same from the smallest and largest value to be shown, with the margins of the axis mode.
void AutoRange(TScale& Scale, double Lo, double Hi);

// 20 lg x for x > 0, -200 otherwise.
double DecibelOf(double x);

}  // namespace tlm
