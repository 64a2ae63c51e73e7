#pragma once
// The group delay of the main window's last calculation, kept for the lower panel.
#include "analysis/group_delay.h"
#include "persistence/circuit_document.h"

namespace tlm {

// The group delay belongs to one calculation: the window drops it with every new one.
class TGroupDelayCache {
 public:
  void Drop() { FValid = false; }
  // Computes on first use; null when the circuit cannot be calculated.
  const TDataMatrix* Get(const TCircuitDocument& Document, TScale& Scale) {
    if (!FValid) {
      FValid = true;
      FScale = TScale{true, scLin, 0.0, 1e-3};
      FOk = CalculateGroupDelay(Document.Data().Circuit, Document.Results(), Document.Solved(),
                                FDelay);
      const TCalcSnapshot& last = Document.LastCalculation();
      if (FOk) GroupDelayRange(FScale, FDelay, last.VarCount, last.ONodeCount);
    }
    Scale = FScale;
    return FOk ? &FDelay : nullptr;
  }

 private:
  TDataMatrix FDelay;
  TScale FScale;
  bool FValid = false;
  bool FOk = false;
};

}  // namespace tlm
