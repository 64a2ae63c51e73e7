#pragma once
// Nodal analysis of a circuit at one frequency. The input node is held at the voltage 1, so
// the solution is the transfer function of every free node. Two stages: the components are
// stamped once per variant into frequency-independent coefficients; at each frequency these
// give a real system of twice the number of free nodes, solved by Householder reflections.
// Admittances are in millisiemens, frequencies inside the equations in kilohertz.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "analysis/circuit.h"

namespace tlm {

enum TFaultKind : std::uint8_t { fkDivByZero, fkInvalid, fkOverflow };

// Where an arithmetic fault arose: the component that causes it (empty when no single one
// does) and the frequency of the point, or of the last point before a frequency step that
// failed.
struct TFaultPlace {
  std::string Part;
  bool HasFreq = false;
  bool AfterFreq = false;  // the step after Freq failed
  double Freq = 0.0;
};

// "Floating point division by zero", "Invalid floating point operation",
// "Floating point overflow": the English name and its translation.
const char* FaultName(TFaultKind Kind);
std::string FaultText(TFaultKind Kind);
// The translated name with its place: "Floating point division by zero (L1 at 0 Hz)".
std::string FaultText(TFaultKind Kind, const TFaultPlace& Place);

// Thrown from the stamping, the building of a system or the sweep at the first arithmetic
// fault; what() is the English name (the sweep's helper threads do not translate).
class EArithmeticFault : public std::runtime_error {
 public:
  explicit EArithmeticFault(TFaultKind Kind, TFaultPlace Place = {});
  TFaultKind Kind() const { return FKind; }
  const TFaultPlace& Place() const { return FPlace; }

 private:
  TFaultKind FKind;
  TFaultPlace FPlace;
};

// Throws EArithmeticFault at Place when a fault flag is raised on this thread: a division by
// zero first, then an overflow, else the invalid operation, which mostly follows from an
// infinity made just before.
void ThrowOnFault(const TFaultPlace& Place = {});

inline constexpr double kG = 1000.0;
inline constexpr double k2Pi1000 = 6283.185307179587;
inline constexpr double kL = 1000.0 / k2Pi1000;
inline constexpr double kC = 1.0 / (1000.0 * k2Pi1000);

// Equation indexes of the nodes: the identity except that the input node and the highest
// node N swap places. Free nodes are the indexes 1 ... n, n = N - 1; index N is the input.
struct TNodeOrder {
  std::array<std::int32_t, MaxNode + 1> NodeMap{};
  std::int32_t N = 0;
  std::int32_t n = -1;
  // Equation index of a node; 0, as the reference node, for a node outside 0 ... N.
  int IndexOf(std::int32_t node) const { return node >= 0 && node <= N ? NodeMap[node] : 0; }
};

// Node order of the circuit. An input node outside 1 ... N leaves the identity.
TNodeOrder OrderNodes(const TCircuit& Circuit);

using TCoefMatrix = std::array<std::array<double, MaxNode + 1>, MaxNode + 1>;  // [1..25][1..25]
using TCoefVector = std::array<double, MaxNode + 1>;                           // [1..25]

// The frequency-independent coefficients of one variant.
struct TNetwork {
  std::int32_t n = 0;            // number of free nodes
  TCoefMatrix G{};               // conductances; amplifier rows: 1 on the diagonal
  TCoefMatrix Cm{};              // capacitive coefficients C / kC
  TCoefMatrix Lm{};              // inductive coefficients kL / L
  TCoefMatrix Am{};              // amplifier gains, only in amplifier output rows
  TCoefVector p{};               // 1000 / corner frequency in amplifier output rows, else 0
  TCoefVector sG{}, sC{}, sL{};  // couplings of each free node to the input node
  TCoefVector sA{};              // amplifier source term where an input pin is the input node
  // Columns 1 ... n of row r that hold an entry in any of G, Cm, Lm, Am (bit c).
  std::array<std::uint32_t, MaxNode + 1> RowMask{};
};

// Stamps the components at places 1 ... PartCount with their current values. The caller
// must have checked the circuit (nodes 0 ... 25, input node 1 ... N). A value that faults
// (a resistor or inductor of 0, an amplifier corner frequency of 0, an overflow) throws
// EArithmeticFault naming that component; the thread's exception flags stay as they were.
void StampCircuit(const TCircuit& Circuit, const TNodeOrder& Order, TNetwork& Net);

// The real system: rows and columns 1 ... 50 (index 0 unused), rows padded for alignment.
inline constexpr int SysRoom = 50;
inline constexpr int SysStride = 56;
using TSysMatrix = std::array<std::array<double, SysStride>, SysRoom + 1>;
using TSysVector = std::array<double, SysStride>;

// Builds M (2n x 2n) and b for the frequency f in hertz: M = [[Re Y, -Im Y], [Im Y, Re Y]],
// b = [Re I; Im I]. The solution is [Re V(1 ... n); Im V(1 ... n)]. At 0 Hz, where every
// inductive coefficient would be divided by 0, it throws EArithmeticFault (its place names
// no component: the network's coefficients do not know them).
void BuildSystem(const TNetwork& Net, double f, TSysMatrix& M, TSysVector& b);

// Solves M x = b by Householder reflections, columns 1 ... Cols, rows 1 ... Rows. M and b are
// overwritten, d receives the diagonal of the triangular factor. False when a column of zero
// norm is met; x is then not set. A system of size 0 succeeds and yields nothing.
bool HouseholderSolve(int Rows, int Cols, TSysMatrix& M, TSysVector& x, TSysVector& b,
                      TSysVector& d);

}  // namespace tlm
