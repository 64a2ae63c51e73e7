#pragma once
// The transfer functions of a circuit as `tallowmere-cli poles` writes them: aligned text for
// reading, one line per pole or zero, and JSON with the same keys. s in rad/s, f_hz = |p| / 2π,
// q = |p| / (−2 Re p); the variants' value is that of the variable component.
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/polezero.h"

namespace tlm {

// {"variants": [{"variant": 0, "value": 330 or null,
//   "poles": [{"re": ..., "im": ..., "f_hz": ..., "q": ... or null}, ...],
//   "outputs": [{"node": 2, "k": ..., "zeros": [...], "cancelled_poles": [1, 2]}, ...]}]}
// Numbers in the shortest form that reads back as the same double; a variant that cannot be
// solved has "poles" and "outputs" null.
std::string TransferJson(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All);

// variant=0 value=330
//   pole 0: re=-1000 im=0 f_hz=159.1549431 q=0.5
//   output node=2 k=1000 cancelled_poles=1,2
//     zero: re=0 im=0 f_hz=0 q=—
// with 10 significant digits and "—" for a quantity that does not exist.
std::string TransferText(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All);

// The factored form for a LaTeX document (amsmath), one align* per variant, H subscripted with
// the output's node, real roots as (s + a), complex pairs as (s^{2} + b\,s + c), repeated
// factors as powers; numbers with 10 significant digits and ".", large and small ones as
// m\cdot 10^{e}:
//   % variant 1 (R2 = 1 kΩ)
//   \begin{align*}
//   H_{2}(s) &= 1000\,\frac{s}{(s + 1000)\,(s^{2} + 200\,s + 1\cdot 10^{8})}
//   \end{align*}
std::string TransferLatex(const TCircuit& Circuit, const std::vector<TVariantTransfer>& All);

}  // namespace tlm
