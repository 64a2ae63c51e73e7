#pragma once
// The sweep's fast path: the per-frequency system and its Householder solution for several
// frequency points at once, one point per vector lane. Every lane runs exactly the operations
// of a single solve in the same order, so each point's result is the one HouseholderSolve
// gives. The zero pattern of the system is the same at every frequency; it is worked out once
// per variant, with the fill-in of the reflections, so the points skip what stays zero.
#include <cstdint>

#include "analysis/solver.h"

namespace tlm {

// Per variant: which rows each reflection works on and which columns it changes.
struct TBatchPlan {
  int n = 0;
  int Size = 0;                                     // 2n
  std::uint64_t Pattern[SysRoom + 1] = {};          // entries of each row that may be nonzero
  std::int8_t StepRows[SysRoom + 1][SysRoom] = {};  // rows of reflection k, ascending, k first
  std::int8_t StepRowCount[SysRoom + 1] = {};
  std::int8_t StepCols[SysRoom + 1][SysRoom] = {};  // columns after k that it changes
  std::int8_t StepColCount[SysRoom + 1] = {};
};

void PlanBatch(const TNetwork& Net, TBatchPlan& Plan);

// Offset (in doubles) of the right-hand side (0), solution (1) or diagonal (2) in the store
// of a solve with the given number of lanes; the matrix comes first.
constexpr int BatchVectorAt(int lanes, int which) {
  return ((SysRoom + 1) * (SysRoom + 1) + which * (SysRoom + 1)) * lanes;
}

inline constexpr int MaxBatchLanes = 8;

struct TBatchWork {
  int Lanes = 0;  // lanes of the last solve
  alignas(64) double Store[BatchVectorAt(MaxBatchLanes, 3)];
  // Solution i (1 ... 2n) of lane l.
  double X(int i, int l) const { return Store[BatchVectorAt(Lanes, 1) + i * Lanes + l]; }
};

// Frequency points solved together on this processor: 8, 4 or 2.
int BatchLanes();

// Builds and solves the systems at the frequencies f[0 ... BatchLanes() - 1] (hertz). False
// when a lane meets a column of zero norm; the caller then solves those points one by one.
bool SolveBatch(const TNetwork& Net, const TBatchPlan& Plan, const double* f, TBatchWork& Work);

}  // namespace tlm
