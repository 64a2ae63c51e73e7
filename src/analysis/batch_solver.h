#pragma once
// The sweep's fast path: the per-frequency system and its Householder solution for several
// frequency points at once, one point per vector lane. Every lane runs exactly the operations
// of a single solve in the same order, so each point's result is the one HouseholderSolve
// gives. The zero pattern of the system is the same at every frequency; it is worked out once
// per variant, with the fill-in of the reflections, so the points skip what stays zero.
//
// The matrix is held by columns, the right-hand side as the column after the last. Each
// column's values only depend on the reflections applied to it, in their order, so a few
// neighbouring columns at a time receive every reflection before them and are then finished:
// those columns stay in the cache while the finished reflections stream past them.
#include <cstdint>

#include "analysis/solver.h"

namespace tlm {

// Columns finished together, and the most blocks of them (the right-hand side included).
inline constexpr int BatchBlockCols = 6;
inline constexpr int BatchBlocks = (SysRoom + BatchBlockCols) / BatchBlockCols;

// Reflections applied one after the other to the same columns of a block.
struct TBatchRun {
  std::int16_t First = 0;  // in TBatchPlan::RunSteps
  std::int16_t Count = 0;
  std::uint64_t Cols = 0;
};

// Per variant: which rows each reflection works on and which columns it changes.
struct TBatchPlan {
  int n = 0;
  int Size = 0;                                     // 2n
  std::uint64_t Pattern[SysRoom + 1] = {};          // entries of each row that may be nonzero
  std::uint64_t ColPattern[SysRoom + 1] = {};       // rows of each column that may be nonzero
  std::uint64_t ColSteps[SysRoom + 2] = {};         // reflections that change each column (bit k)
  std::uint32_t YColRows[MaxNode + 1] = {};         // rows with an admittance in each column
  std::int8_t StepRows[SysRoom + 1][SysRoom] = {};  // rows of reflection k, ascending, k first
  std::int8_t StepRowCount[SysRoom + 1] = {};
  // The finished reflections each block receives, in runs; block b has the runs
  // BlockRuns[b] ... BlockRuns[b + 1] - 1.
  std::int8_t RunSteps[BatchBlocks * SysRoom] = {};
  TBatchRun Runs[BatchBlocks * SysRoom] = {};
  std::int16_t BlockRuns[BatchBlocks + 1] = {};
};

void PlanBatch(const TNetwork& Net, TBatchPlan& Plan);

// Rows of room in one column of the store, and the columns: 1 ... Size and the right-hand side.
inline constexpr int BatchColRoom = SysRoom + 1;
inline constexpr int BatchCols = SysRoom + 2;

// Offset (in doubles) of the solution (1) or the diagonal (2) in the store of a solve with the
// given number of lanes; the matrix columns (0) come first.
constexpr int BatchVectorAt(int lanes, int which) {
  return (which == 0 ? 0 : BatchCols * BatchColRoom + (which - 1) * BatchColRoom) * lanes;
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
