#include "analysis/solver.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>

#include "analysis/fp_flags.h"
#include "env/numtext.h"
#include "env/safeformat.h"
#include "env/translate.h"

namespace tlm {

const char* FaultName(TFaultKind Kind) {
  switch (Kind) {
    case fkDivByZero:
      return "Floating point division by zero";
    case fkOverflow:
      return "Floating point overflow";
    case fkInvalid:
    default:
      return "Invalid floating point operation";
  }
}

std::string FaultText(TFaultKind Kind) { return Tr(FaultName(Kind)); }

namespace {

// 1591.5 -> "1.5915 kHz", 0 -> "0 Hz": enough digits to find the point, no trailing zeros.
std::string FrequencyText(double f) {
  std::string text = FloatToPrefixStr(f, 5, " ");
  const char sep = DecimalSeparator();
  const std::size_t gap = text.find(' ');
  std::string number = text.substr(0, gap);
  const std::string prefix = gap == std::string::npos ? std::string() : text.substr(gap + 1);
  if (number.find(sep) != std::string::npos && number.find_first_of("eE") == std::string::npos) {
    while (!number.empty() && number.back() == '0') number.pop_back();
    if (!number.empty() && number.back() == sep) number.pop_back();
  }
  return number + " " + prefix + "Hz";
}

}  // namespace

std::string FaultText(TFaultKind Kind, const TFaultPlace& Place) {
  const std::string name = FaultText(Kind);
  if (!Place.HasFreq) return Place.Part.empty() ? name : name + " (" + Place.Part + ")";
  const std::string f = FrequencyText(Place.Freq);
  if (Place.AfterFreq) return FormatText(Tr("%1 (after %2)"), {name, f});
  if (Place.Part.empty()) return FormatText(Tr("%1 (at %2)"), {name, f});
  return FormatText(Tr("%1 (%2 at %3)"), {name, Place.Part, f});
}

EArithmeticFault::EArithmeticFault(TFaultKind Kind, TFaultPlace Place)
    : std::runtime_error(FaultName(Kind)), FKind(Kind), FPlace(std::move(Place)) {}

TNodeOrder OrderNodes(const TCircuit& Circuit) {
  TNodeOrder order;
  order.N = std::clamp<std::int32_t>(HighestNode(Circuit), 0, MaxNode);
  for (int k = 0; k <= order.N; ++k) order.NodeMap[k] = k;
  if (order.N != Circuit.InNode && Circuit.InNode >= 1 && Circuit.InNode <= order.N) {
    order.NodeMap[Circuit.InNode] = order.N;
    order.NodeMap[order.N] = Circuit.InNode;
  }
  order.n = order.N - 1;
  return order;
}

namespace {

// Raises the flags of the arithmetic that a dead store might let the compiler drop, and
// names the component whose value raised one.
void Keep(double v, const TPart& part) {
  volatile double sink = v;
  (void)sink;
  if (TFlagScope::Faulted()) ThrowOnFault({PartName(part)});
}

}  // namespace

void ThrowOnFault(const TFaultPlace& Place) {
  const int raised = std::fetestexcept(FaultFlags);
  if (raised == 0) return;
  if (raised & FE_DIVBYZERO) throw EArithmeticFault(fkDivByZero, Place);
  if (raised & FE_OVERFLOW) throw EArithmeticFault(fkOverflow, Place);
  throw EArithmeticFault(fkInvalid, Place);
}

void StampCircuit(const TCircuit& Circuit, const TNodeOrder& Order, TNetwork& Net) {
  const TFlagScope flags;
  Net = TNetwork{};
  const int n = Order.n;
  const int s = Order.N;
  Net.n = std::max(n, 0);
  const int count = std::clamp<int>(Circuit.PartCount, 0, MaxParts);
  auto isFree = [n](int i) { return i >= 1 && i <= n; };

  // One pass in table order gives every entry the same order of summation as separate
  // passes for couplings, diagonal and input couplings would.
  for (int q = 1; q <= count; ++q) {
    const TPart& part = Circuit.Parts[q];
    if (part.Typ == ptOP) continue;
    const int i = Order.IndexOf(part.KnP);
    const int j = Order.IndexOf(part.KnN);
    if (i == 0 && j == 0) continue;
    double y;
    TCoefMatrix* m;
    TCoefVector* sv;
    switch (part.Typ) {
      case ptR:
        y = kG / part.Value;
        m = &Net.G;
        sv = &Net.sG;
        break;
      case ptL:
        y = kL / part.Value;
        m = &Net.Lm;
        sv = &Net.sL;
        break;
      default:
        y = part.Value / kC;
        m = &Net.Cm;
        sv = &Net.sC;
        break;
    }
    Keep(y, part);
    if (i == j) continue;
    if (isFree(i) && isFree(j)) {
      (*m)[i][j] -= y;
      (*m)[j][i] -= y;
    }
    if (isFree(i)) (*m)[i][i] += y;
    if (isFree(j)) (*m)[j][j] += y;
    if (i == s && isFree(j)) (*sv)[j] += y;
    if (j == s && isFree(i)) (*sv)[i] += y;
  }

  for (int q = 1; q <= count; ++q) {
    const TPart& part = Circuit.Parts[q];
    if (part.Typ != ptOP) continue;
    const double pk = 1000.0 / part.Freq;
    Keep(pk, part);
    const int k = Order.IndexOf(part.KnO);
    if (!isFree(k)) continue;
    for (int c = 1; c <= n; ++c) {
      Net.G[k][c] = 0.0;
      Net.Cm[k][c] = 0.0;
      Net.Lm[k][c] = 0.0;
    }
    Net.sG[k] = Net.sC[k] = Net.sL[k] = 0.0;
    Net.p[k] = pk;
    Net.G[k][k] = 1.0;
    // Summed, not assigned: with both inputs on one node their difference, and so the
    // output, is 0.
    const int ip = Order.IndexOf(part.KnP);
    if (ip == s) {
      Net.sA[k] += part.Value;
    } else if (ip != 0) {
      Net.Am[k][ip] -= part.Value;
    }
    const int in = Order.IndexOf(part.KnN);
    if (in == s) {
      Net.sA[k] -= part.Value;
    } else if (in != 0) {
      Net.Am[k][in] += part.Value;
    }
  }

  for (int r = 1; r <= n; ++r) {
    std::uint32_t mask = 0;
    for (int c = 1; c <= n; ++c) {
      if (Net.G[r][c] != 0.0 || Net.Cm[r][c] != 0.0 || Net.Lm[r][c] != 0.0 || Net.Am[r][c] != 0.0)
        mask |= 1u << c;
    }
    Net.RowMask[r] = mask;
  }
}

void BuildSystem(const TNetwork& Net, double f, TSysMatrix& M, TSysVector& b) {
  const int n = Net.n;
  const int size = 2 * n;
  const double fk = f / 1000.0;
  if (n > 0 && fk == 0.0) {
    // Every inductive coefficient is divided by fk; the first quotient names the fault.
    throw EArithmeticFault(Net.Lm[1][1] != 0.0 ? fkDivByZero : fkInvalid);
  }
  for (int r = 1; r <= size; ++r) std::memset(&M[r][1], 0, sizeof(double) * size);
  for (int r = 1; r <= n; ++r) {
    const double pr = Net.p[r];
    const double t = fk * pr;
    const double den = 1.0 + t * t;
    for (std::uint32_t mask = Net.RowMask[r]; mask != 0; mask &= mask - 1) {
      const int c = std::countr_zero(mask);
      double re = Net.G[r][c];
      double im = Net.Lm[r][c] / fk - Net.Cm[r][c] * fk;
      if (pr != 0.0) {
        const double g = Net.Am[r][c] / den;
        re = re + g;
        im = im + g * t;
      }
      M[r][c] = re;
      M[r][n + c] = im;
      M[n + r][n + c] = re;
      M[n + r][c] = -im;
    }
    double br = Net.sG[r];
    double bi = Net.sC[r] * fk - Net.sL[r] / fk;
    if (pr != 0.0) {
      const double g = Net.sA[r] / den;
      br = br + g;
      bi = bi - g * t;
    }
    b[r] = br;
    b[n + r] = bi;
  }
}

namespace {

using TColMask = std::uint64_t;
inline constexpr int GapMerge = 3;  // short gaps between changed columns are cheaper to sweep

// The columns after c.
TColMask After(int c) { return ~((TColMask{2} << c) - 1); }

// acc[j] = sum over the rows of v[r] * M[r][j], then M[r][j] -= beta * acc[j] * v[r], for the
// columns a ... e. Each column sums its rows in ascending order, as a column-by-column
// reflection does, so the results do not depend on how the columns are grouped.
inline void ReflectColumns(TSysMatrix& M, const int* rows, const double* v, int count, double beta,
                           int a, int e) {
  alignas(64) double tau[SysStride];
  const int len = e - a + 1;
  for (int j = 0; j < len; ++j) tau[j] = 0.0;
  for (int q = 0; q < count; ++q) {
    const double vr = v[q];
    const double* row = &M[rows[q]][a];
    for (int j = 0; j < len; ++j) tau[j] += vr * row[j];
  }
  for (int j = 0; j < len; ++j) tau[j] = beta * tau[j];
  for (int q = 0; q < count; ++q) {
    const double vr = v[q];
    double* row = &M[rows[q]][a];
    for (int j = 0; j < len; ++j) row[j] = row[j] - tau[j] * vr;
  }
}

}  // namespace

bool HouseholderSolve(int Rows, int Cols, TSysMatrix& M, TSysVector& x, TSysVector& b,
                      TSysVector& d) {
  if (Rows > SysRoom || Cols > SysRoom || Cols < 0 || Rows < Cols) return false;
  // Columns of each row that may hold a value other than 0; reflections only ever widen them.
  TColMask rowMask[SysRoom + 1]{};
  for (int r = 1; r <= Rows; ++r) {
    TColMask mask = 0;
    for (int c = 1; c <= Cols; ++c)
      if (M[r][c] != 0.0) mask |= TColMask{1} << c;
    rowMask[r] = mask;
  }
  int rows[SysRoom];
  double v[SysRoom];
  for (int k = 1; k <= Cols; ++k) {
    int count = 0;
    double sigma2 = 0.0;
    for (int r = k; r <= Rows; ++r) {
      const double m = M[r][k];
      if (m != 0.0) {
        sigma2 += m * m;
        rows[count] = r;
        v[count] = m;
        ++count;
      }
    }
    if (sigma2 <= 0.0) return false;
    double sigma = std::sqrt(sigma2);
    const double mkk = M[k][k];
    if (mkk < 0.0) sigma = -sigma;
    const double u = mkk + sigma;
    const double beta = 1.0 / (u * sigma);
    d[k] = -sigma;
    M[k][k] = u;
    if (mkk == 0.0) {
      // The diagonal joins the vector in front, keeping the rows in ascending order.
      std::memmove(rows + 1, rows, sizeof(int) * count);
      std::memmove(v + 1, v, sizeof(double) * count);
      ++count;
      rows[0] = k;
      rowMask[k] |= TColMask{1} << k;
    }
    v[0] = u;

    TColMask cols = 0;
    for (int q = 0; q < count; ++q) cols |= rowMask[rows[q]];
    cols &= After(k);
    const TColMask touched = cols;
    while (cols != 0) {
      const int a = std::countr_zero(cols);
      int e = a;
      // Extend the run over set bits and over gaps of at most GapMerge columns.
      for (;;) {
        const TColMask after = cols >> (e + 1);
        if (after == 0) break;
        const int gap = std::countr_zero(after);
        if (gap > GapMerge) break;
        e += gap + 1;
      }
      ReflectColumns(M, rows, v, count, beta, a, e);
      cols &= After(e);
    }
    for (int q = 0; q < count; ++q) rowMask[rows[q]] |= touched;

    double tau = 0.0;
    for (int q = 0; q < count; ++q) tau += v[q] * b[rows[q]];
    tau = beta * tau;
    for (int q = 0; q < count; ++q) b[rows[q]] = b[rows[q]] - tau * v[q];
  }
  for (int i = Cols; i >= 1; --i) {
    double sum = 0.0;
    TColMask mask = rowMask[i] & After(i);
    for (; mask != 0; mask &= mask - 1) {
      const int c = std::countr_zero(mask);
      sum += M[i][c] * x[c];
    }
    x[i] = (b[i] - sum) / d[i];
  }
  return true;
}

}  // namespace tlm
