// The one bridge from the document and the calculator to Qt signals.
#include "qt/document_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis_helpers.h"
#include "env/decimal.h"

namespace tlm {
namespace {

// Each slot appends a word to one list, so the comparison at the end checks the order and number
// of the signals as well as their arrival.
TEST(DocumentEvents, EveryChangeAndCalculationArrivesAsItsSignal) {
  SetDecimalSeparator('.');
  TCircuitDocument document;
  TCalculator calculator(document);
  // Declared after the document and the calculator, so it is destroyed before them.
  TDocumentEvents events(document, calculator);
  std::vector<std::string> told;
  QObject::connect(&events, &TDocumentEvents::Replaced, [&] { told.push_back("replaced"); });
  QObject::connect(&events, &TDocumentEvents::Changed, [&](const TDocumentChange& c) {
    told.push_back((c.Event == deRestored ? "restored " : "changed ") + c.Name);
  });
  QObject::connect(&events, &TDocumentEvents::TitleChanged, [&] { told.push_back("title"); });
  QObject::connect(&events, &TDocumentEvents::Calculated, [&](const TCalculationPtr& c) {
    // The question mark makes the final comparison fail if the signal carries anything but the
    // calculation that is current at that moment.
    told.push_back(c == calculator.Current() ? "calculated" : "calculated?");
  });
  QObject::connect(&events, &TDocumentEvents::Settled, [&](const TCalculationPtr& c) {
    told.push_back(c == calculator.Current() ? "settled" : "settled?");
  });
  QObject::connect(&events, &TDocumentEvents::Dropped, [&] { told.push_back("dropped"); });

  document.Change("Circuit", chCircuit, [](TCircuitData& d) {
    d.Circuit = test::MakeCircuit({{ptR, 1, 2, 0, 1e3}, {ptC, 2, 0, 0, 1e-7}}, 1, {2});
    return true;
  });
  test::RecordingReporter reporter;
  ASSERT_TRUE(calculator.Calculate(reporter));
  ASSERT_TRUE(document.Undo());
  document.New();
  // The title precedes the change it goes with, and "dropped" precedes "restored Circuit"; New
  // adds "replaced" without a second "dropped".
  EXPECT_EQ(told, (std::vector<std::string>{"title", "changed Circuit", "calculated", "settled",
                                            "title", "dropped", "restored Circuit", "replaced"}));
  // No object here owns the separator, so the '.' would outlast the test.
  SetDecimalSeparator(0);
}

}  // namespace
}  // namespace tlm
