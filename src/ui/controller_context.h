#pragma once
// What every controller of the window works with: the open circuit, its calculations, the
// Qt signals of both, and the clock. The window owns them and hands each controller this.
#include "calc/calculator.h"
#include "persistence/circuit_document.h"
#include "qt/document_events.h"
#include "ui/clock.h"

namespace tlm {

struct TControllerContext {
  TCircuitDocument& Document;
  TCalculator& Calculator;
  TDocumentEvents& Events;
  TClock& Clock;
};

}  // namespace tlm
