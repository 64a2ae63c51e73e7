#pragma once
// The nodal equations of one variant as a matrix pencil, for the poles and zeros and for the
// gains at 0 Hz and beyond the axis: the matrices, their balancing and their block triangular
// form.
#include <functional>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/solver.h"

namespace tlm::pencil {

// A square matrix in LAPACK's column-major order.
class TMatrix {
 public:
  explicit TMatrix(int Size = 0) : FSize(Size), FData(static_cast<std::size_t>(Size) * Size) {}
  int Size() const { return FSize; }
  double& operator()(int i, int j) { return FData[i + static_cast<std::size_t>(j) * FSize]; }
  double operator()(int i, int j) const { return FData[i + static_cast<std::size_t>(j) * FSize]; }
  double* Data() { return FData.data(); }

 private:
  int FSize;
  std::vector<double> FData;
};

// The nodal equations of one variant as P(s) x + w(s) V(input) = 0 with P = G + sC and
// w = Gin + s Cin, in siemens, farads and henries, s in rad/s. The unknowns are the free
// nodes' voltages (equation indexes 1 ... n as 0 ... n - 1), then the currents of the
// inductors that touch a free node. A node's row is its current balance, an amplifier
// output's row (1 + s/ωg) V(out) = A (V(+) − V(−)), an inductor's row s L I = V(a) − V(b).
struct TCircuitPencil {
  TMatrix G, C;
  std::vector<double> Gin, Cin;
  std::vector<int> Outputs;  // unknown of each output, in the circuit's order
};

TCircuitPencil BuildPencil(const TCircuit& Circuit, const TNodeOrder& Order);

// The pencil of variant v (0 = the fixed value) of a circuit that passes CheckCircuit, and
// A = −G, so that its poles are the finite eigenvalues of A − sC. A value that makes the
// arithmetic fault throws EArithmeticFault as the sweep's stamping does; a variant the circuit
// does not have throws EInternalFault.
struct TVariantPencil {
  TCircuitPencil P;
  TMatrix A;
};
TVariantPencil VariantPencil(const TCircuit& Circuit, int Variant);

// The pencil An − sBn whose determinant is the numerator of output Place by Cramer's rule:
// A and C with the output's column replaced by the input couplings.
void OutputPencil(const TVariantPencil& V, int Place, TMatrix& An, TMatrix& Bn);

// Powers of two for the rows, the columns and the eigenvalue of the pencil A − λB that bring
// the magnitudes of all entries near 1: the least-squares fit of their logarithms (as LAPACK's
// balancing does for the rows and columns), with λ = 2^t μ. Components from 1 Hz to 1 GHz and
// amplifier gains of 10^7 then meet in one pencil without losing the small ones.
struct TBalance {
  std::vector<int> Row, Col;
  int Lambda = 0;
};

TBalance Balance(const TMatrix& A, const TMatrix& B);
void ApplyBalance(const TBalance& b, TMatrix& A, TMatrix& B);

// The largest magnitude in the leading n × n block of M.
double MaxAbs(const TMatrix& M, int n);

// The pencil's rows and columns grouped into the diagonal blocks of its block triangular form
// (Dulmage and Mendelsohn), found from where its entries are zero: a perfect matching of rows
// to columns, then the strongly connected parts of the graph it makes. Its determinant is the
// product of theirs, so the blocks are solved one by one: exactly, with permutations alone.
// That is what keeps a ladder's long chain of infinite zeros (a node held at 0 forces its
// neighbour to 0, and so on to the input) from spraying roots, makes a stage behind a buffer
// its own block, so that its poles cancel exactly where it is not seen, and keeps the QZ
// problems small. Empty for a pencil that is singular by its pattern.
struct TBlock {
  std::vector<int> Rows, Cols;
};

std::vector<TBlock> Blocks(const TMatrix& A, const TMatrix& B);

// Calls Each with the entries of every block of the pencil (A, B) in turn, in the block's
// order of rows and columns, until it returns false. False when the pencil is singular by its
// pattern; an empty pencil has no blocks.
bool EachBlock(const TMatrix& A, const TMatrix& B,
               const std::function<bool(TMatrix& X, TMatrix& Y)>& Each);

}  // namespace tlm::pencil
