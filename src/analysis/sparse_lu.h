#pragma once
// A sparse LU factorisation of the complex nodal matrix, for the computations beyond the sweep
// (tolerance band, measurements, group delay, tuning, sensitivities), which solve the same
// network at many frequencies and with many values. The pivot order and the fill are worked
// out once per circuit (TSparsePattern); each frequency then costs a few hundred complex
// operations instead of a dense real solve. Several frequencies are factorised at once, one per
// vector lane (TSparseFactor); every lane runs the same operations in the same order, so a
// point's result does not depend on the lanes beside it or on the processor's vector width.
//
// The matrix is the complex admittance matrix of the free nodes 1 ... n,
// A = G + j (fk Cm - Lm / fk), fk = f / 1000, with every amplifier output row multiplied by
// (1 + j fk p): that row reads (1 + j t) V(out) + sum Am V = sA. Every entry, and every entry of
// the right-hand side, is thus Re + j (Im1 fk - Im2 / fk) with constants of the network.
//
// The pivots are checked per lane: multipliers of the elimination whose squares sum to more
// than 1 / MinPivotRatio^2 (so any multiplier beyond 1 / MinPivotRatio, a pivot small beside
// its column), a pivot of no usable size, or anything not finite makes the lane fail, and the
// caller solves that point another way (TNodalSolver does).
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/solver.h"

namespace tlm {

inline constexpr int SparseMaxLanes = 8;

// One entry of the matrix or of the right-hand side: Re + j (Im1 fk - Im2 / fk).
struct TSparseCoef {
  double Re = 0.0, Im1 = 0.0, Im2 = 0.0;
  friend bool operator==(const TSparseCoef&, const TSparseCoef&) = default;
};

// One network's values on a pattern: the matrix entries in the pattern's order and the
// right-hand side of the input node held at 1 (rows 1 ... n, index 0 unused).
struct TSparseValues {
  std::vector<TSparseCoef> Entries;
  std::vector<TSparseCoef> Rhs;
};

// The factorisation as a list of operations. Step k: the pivot's row, column and place, and
// the ranges (Begin[k] ... Begin[k + 1] - 1) of its multipliers (the entries of its column
// below it, with their rows), of its row's entries right of it (with their columns) and of
// its updates (the place of each multiplier times each row entry, multiplier by multiplier).
struct TSparseSteps {
  std::vector<std::uint8_t> PivotRow, PivotCol;
  std::vector<std::int16_t> PivotPos;
  std::vector<std::int16_t> LowerBegin, UpperBegin, UpdateBegin;
  std::vector<std::int16_t> LowerPos, UpperPos, UpdateDst;
  std::vector<std::uint8_t> LowerRow, UpperCol;
  std::vector<std::int16_t> Fill;  // places that are no entry of the matrix
};

// The structure of one circuit's matrix, its pivot order and the fill of its factors.
class TSparsePattern {
 public:
  // Below this share of its column's largest entry a pivot is not taken when the order is
  // chosen; at a frequency, multipliers whose squares sum to more than 1 / MinPivotRatio^2
  // fail the lane.
  static constexpr double OrderPivotRatio = 0.1;
  static constexpr double MinPivotRatio = 1e-3;

  // The structure comes from the circuit's components (the same for every variant and every
  // set of values), the pivot order from the values of Net at up to five of the Count
  // frequencies Freq (hertz) spread over them (0 Hz, where the matrix does not exist, left
  // aside), so that it suits the whole sweep. False, with
  // Ready() false, when the circuit has no free node, Net is not of the circuit, or no order
  // has a usable pivot at every step.
  bool Analyse(const TCircuit& Circuit, const TNodeOrder& Order, const TNetwork& Net,
               const double* Freq, int Count);
  bool Ready() const { return FReady; }

  int Size() const { return FN; }                                     // free nodes n
  int Entries() const { return static_cast<int>(FEntryRow.size()); }  // of the matrix
  int FactorEntries() const { return FPositions; }                    // with the fill
  int Updates() const { return static_cast<int>(FSteps.UpdateDst.size()); }
  int Multipliers() const { return static_cast<int>(FSteps.LowerPos.size()); }
  int SolveOperations() const;  // complex multiply-adds of one solve

  // The values of a stamped network of this circuit (any variant or run). False when Net has an
  // entry outside the pattern (a network of another circuit).
  bool Load(const TNetwork& Net, TSparseValues& Values) const;

  // Row and column (1 ... n) of matrix entry e, in the order of TSparseValues::Entries.
  int EntryRow(int e) const { return FEntryRow[e]; }
  int EntryCol(int e) const { return FEntryCol[e]; }
  const TSparseSteps& Steps() const { return FSteps; }
  const std::vector<std::int16_t>& EntryPlaces() const { return FEntryPos; }
  // The rows where a right-hand side of the circuit can be other than 0.
  const std::vector<int>& RhsRows() const { return FRhsRows; }

 private:
  friend class TSparseFactor;
  bool FReady = false;
  int FN = 0;
  std::vector<std::uint8_t> FAmpRow;  // rows 1 ... n that are amplifier outputs
  // Matrix entries: row, column and place in the factor's store.
  std::vector<std::uint8_t> FEntryRow, FEntryCol;
  std::vector<std::int16_t> FEntryPos;
  std::vector<int> FRhsRows;
  int FPositions = 0;
  TSparseSteps FSteps;
};

// Numeric factorisations of one network's matrix at up to SparseMaxLanes frequencies, and
// solves with them. Right-hand sides and solutions are columns of complex vectors over the free
// nodes 1 ... n, one value per lane; Columns() of them are held.
class TSparseFactor {
 public:
  TSparseFactor();
  ~TSparseFactor();
  TSparseFactor(const TSparseFactor&) = delete;
  TSparseFactor& operator=(const TSparseFactor&) = delete;

  // Frequencies factorised together by one call on this processor: 8, 4 or 2.
  static int Lanes();

  // Factorises the matrix of Values (loaded on Pattern, which must outlive the factor) at the
  // frequencies f[0 ... Count - 1] in hertz, 1 <= Count <= Lanes(). Returns the lanes whose
  // every pivot passed its check (bit l for lane l); the others must not be solved with.
  unsigned Factor(const TSparsePattern& Pattern, const TSparseValues& Values, const double* f,
                  int Count);
  int Count() const { return FCount; }

  // Room for Columns right-hand sides (their content is then undefined).
  void SetColumns(int Columns);
  int Columns() const { return FColumns; }
  void Clear(int Col);
  // The right-hand side of the input node held at 1, at the lanes' frequencies.
  void SetInput(int Col);
  void Set(int Col, int Node, int Lane, std::complex<double> Value) {
    double* b = Place(Col, Node);
    b[Lane] = Value.real();
    b[FWidth + Lane] = Value.imag();
  }
  std::complex<double> Get(int Col, int Node, int Lane) const {
    const double* b = Place(Col, Node);
    return {b[Lane], b[FWidth + Lane]};
  }
  // The lanes (bit l) whose values in column Col are all finite.
  unsigned FiniteLanes(int Col) const;
  // d/dfk of b - A x for the solution x in column XCol, into column Col: the right-hand side
  // whose solution is dx/dfk (fk in kilohertz). The network's own right-hand side is b.
  void SetSlope(int XCol, int Col);

  // A x = b for the columns First ... First + Cols - 1, in place.
  void Solve(int First, int Cols);
  // A^T y = c (the transpose, not the conjugate), in place: for adjoint sensitivities.
  void SolveTransposed(int First, int Cols);

  // The factor multiplies amplifier output rows by RowScale = 1 + j fk p (1 elsewhere): whoever
  // forms a change of the matrix for a sensitivity forms it of these rows.
  std::complex<double> RowScale(int Row, int Lane) const;

 private:
  struct TStore;
  double* Place(int Col, int Node) const {
    return FColumnData +
           static_cast<std::size_t>(2 * FWidth) * (static_cast<std::size_t>(Col) * FNodes + Node);
  }
  void CopySolution(int n, int Cols, const double* X, double* B) const;
  unsigned CheckPivots() const;
  void RunSolve(bool Transposed, int First, int Cols);
  const TSparsePattern* FPattern = nullptr;
  const TSparseValues* FValues = nullptr;
  int FCount = 0;
  int FWidth = 0;  // lanes the store is laid out for
  int FColumns = 0;
  int FNodes = 1;  // n + 1 places per column
  double* FColumnData = nullptr;
  double FFk[SparseMaxLanes] = {}, FInvFk[SparseMaxLanes] = {};
  std::unique_ptr<TStore> FStore;
};

}  // namespace tlm
