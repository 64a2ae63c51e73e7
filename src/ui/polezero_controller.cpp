/*
 * Keeps the transfer functions behind the map of poles and zeros and Copy H(s), each set tied to
 * its calculation by serial. FillMap gets them from KnownFor, which works out what it can at once
 * and asks Request for the rest when the calculation is current and settled. The helper fills a
 * record of its own and posts HelperDone to the window's thread, which puts the record in place
 * and emits Changed. A shown record is replaced, not altered, and the old one moves to FRetired,
 * because the diagram data points straight into its variants.
 */
#include "ui/polezero_controller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScopeGuard>
#include <exception>
#include <system_error>

#include "analysis/polezero_text.h"
#include "analysis/shared_work.h"
#include "plot/diagram.h"
#include "ui/dialog_service.h"
#include "ui/guarded.h"
#include "ui/qtext.h"

namespace tlm {

TPoleZeroController::TPoleZeroController(const TControllerContext& context,
                                         const TPoleZeroControls& controls, QObject* parent)
    : QObject(parent), FContext(context), FControls(controls) {
  const auto enable = [this](bool on) {
    for (QAction* a : {FControls.Copy, FControls.CopyLatex})
      if (a != nullptr) a->setEnabled(on);
  };
  // Results may exist before the events are connected, so the first state is asked for.
  enable(FContext.Calculator.Calculated());
  const TDocumentEvents& events = context.Events;
  connect(&events, &TDocumentEvents::Calculated, this, [enable] { enable(true); });
  connect(&events, &TDocumentEvents::Dropped, this, [this, enable] {
    enable(false);
    Forget();
  });
  connect(&events, &TDocumentEvents::Replaced, this, [this] { Forget(); });
  // The variable values' roots of a settled calculation follow on the helper, when the map
  // is what the lower panel shows.
  connect(&events, &TDocumentEvents::Settled, this, [this](const TCalculationPtr& calculation) {
    if (FContext.Document.Data().Lower == lpPoles) Request(*calculation);
  });
}

// The helper's work uses this object, so it has to end before the other members are destroyed.
TPoleZeroController::~TPoleZeroController() { FHelper.reset(); }

void TPoleZeroController::Forget() {
  FWanted.reset();
  FGhost.reset();
  // FRetired is overwritten only when there is something to retire; a second Forget would
  // otherwise free the variants a drawn page points into.
  if (FShown) FRetired = std::move(FShown);
}

const TPoleZeroController::TKnown& TPoleZeroController::KnownFor(const TCalculation& calculation) {
  if (FShown && FShown->Serial == calculation.Serial) return *FShown;
  auto known = std::make_shared<TKnown>();
  known->Serial = calculation.Serial;
  known->Circuit = calculation.Circuit;
  static const std::vector<TVariantTransfer> kNone;
  // Only a complete record is offered for reuse; otherwise an empty circuit and an empty list
  // stand in.
  const bool reusable = FShown && FShown->Complete;
  try {
    known->Variants = StepTransfersOf(calculation, reusable ? FShown->Circuit : TCircuit{},
                                      reusable ? FShown->Variants : kNone, known->Complete);
  } catch (const std::exception& fault) {
    // This runs while the diagram is painted: the map stays empty and the fault is told once
    // the painting is done.
    known->Variants.clear();
    // Complete although empty, so that the next paint of this serial neither tries again nor
    // repeats the message.
    known->Complete = true;
    QMetaObject::invokeMethod(
        this, [text = std::string(fault.what())] { Dialogs().Error(kAppTitle, text); },
        Qt::QueuedConnection);
  }
  FRetired = std::move(FShown);
  FShown = std::move(known);
  const TCalculationPtr& current = FContext.Calculator.Current();
  // During a gesture nothing is requested here; the Settled event does it later.
  if (!FShown->Complete && current && current->Serial == calculation.Serial &&
      !FContext.Calculator.Unsettled())
    Request(calculation);
  return *FShown;
}

void TPoleZeroController::FillMap(TDiagramData& data, const TCalculation& shown,
                                  const TCalculation* ghost, bool whole) {
  const TCircuitData& document = FContext.Document.Data();
  if (data.Kind != dkBode || document.Lower != lpPoles) return;
  // The ghost's roots first: they may be those the map drew last.
  if (ghost == nullptr) {
    FGhost.reset();
  } else if (!FGhost || FGhost->Serial != ghost->Serial) {
    // Must come before KnownFor replaces FShown. With 7 drawn and the value turned to give 8,
    // record 7 becomes the ghost here, and it stays the ghost when 9 follows.
    FGhost = FShown && FShown->Serial == ghost->Serial ? FShown : nullptr;
  }
  const TKnown& known = KnownFor(shown);
  if (whole && !known.Complete) {
    // Works out all variants on this thread, into a copy, since the shown record may already be
    // drawn from.
    auto all = std::make_shared<TKnown>(known);
    all->Variants = TransfersOf(shown);
    all->Complete = true;
    FRetired = std::move(FShown);
    FShown = std::move(all);
  }
  data.Lower = lpPoles;
  data.PoleUnit = document.PoleUnit;
  data.Transfers = &FShown->Variants;
  data.GhostTransfers = FGhost ? &FGhost->Variants : nullptr;
}

bool TPoleZeroController::Complete() const {
  const TCalculationPtr& current = FContext.Calculator.Current();
  return current && FShown && FShown->Serial == current->Serial && FShown->Complete;
}

void TPoleZeroController::Request(const TCalculation& calculation) {
  if (FShown && FShown->Serial == calculation.Serial && FShown->Complete) return;
  if (FHelper && FHelperResult->Serial == calculation.Serial) return;
  // The helper reads a copy of what it needs, not the results.
  FWanted = std::make_shared<TCalculation>();
  FWanted->Circuit = calculation.Circuit;
  FWanted->Solved = calculation.Solved;
  FWanted->Serial = calculation.Serial;
  // While a helper works, FWanted just waits and a later request replaces it: with 5 in work, 6
  // and then 7 requested, 6 is never worked out.
  if (!FHelper) StartHelper();
}

void TPoleZeroController::StartHelper() {
  const std::shared_ptr<const TCalculation> job = std::move(FWanted);
  FWanted.reset();
  auto result = std::make_shared<TKnown>();
  result->Serial = job->Serial;
  result->Circuit = job->Circuit;
  FHelperResult = result;
  const std::uint64_t serial = job->Serial;
  try {
    FHelper = std::make_unique<TBackgroundWork>([this, job, result, serial] {
      // Told on the window's thread whatever became of the work; Wait there gives its fault.
      const auto tell = qScopeGuard([this, serial] {
        // Queued, so HelperDone cannot run before StartHelper has returned and FHelper is set.
        QMetaObject::invokeMethod(
            this, [this, serial] { GuardedCall([&] { HelperDone(serial); }); },
            Qt::QueuedConnection);
      });
      result->Variants = TransfersOf(*job);
      // Set last: if TransfersOf throws, it stays false and HelperDone discards the record.
      result->Complete = true;
    });
  } catch (const std::system_error&) {
    // No thread to be had: the window waits for them instead.
    result->Variants = TransfersOf(*job);
    result->Complete = true;
    HelperDone(serial);
  }
}

void TPoleZeroController::HelperDone(std::uint64_t serial) {
  const std::shared_ptr<const TKnown> result = std::move(FHelperResult);
  FHelperResult.reset();
  // Both members are emptied first, because StartHelper fills them again for the next job. That
  // job starts before Wait, which may throw the finished one's fault.
  const std::unique_ptr<TBackgroundWork> helper = std::move(FHelper);
  if (FWanted) StartHelper();
  if (helper) helper->Wait();
  if (!result || result->Serial != serial || !result->Complete) return;
  bool changed = false;
  const TCalculationPtr& current = FContext.Calculator.Current();
  if (current && current->Serial == serial &&
      !(FShown && FShown->Serial == serial && FShown->Complete)) {
    FRetired = std::move(FShown);
    FShown = result;
    changed = true;
  }
  // A gesture may begin before the helper is done; its ghost then gets the full roots now.
  if (FGhost && FGhost->Serial == serial && !FGhost->Complete) {
    FGhost = result;
    changed = true;
  }
  if (changed) emit Changed();
}

void TPoleZeroController::Copy(bool latexAsText) {
  const TCalculationPtr& shown = FContext.Calculator.Current();
  if (!shown) return;
  // Copy works without the map ever drawn: missing variants are worked out here, while the window
  // waits.
  const std::vector<TVariantTransfer> all =
      FShown && FShown->Serial == shown->Serial && FShown->Complete ? FShown->Variants
                                                                    : TransfersOf(*shown);
  const std::string latex = TransferLatex(shown->Circuit, all);
  auto mime = std::make_unique<QMimeData>();
  mime->setText(Q(latexAsText ? latex : TransferText(shown->Circuit, all)));
  mime->setData(QStringLiteral("text/x-tex"), QByteArray::fromStdString(latex));
  // The clipboard takes ownership of the data, hence release().
  QApplication::clipboard()->setMimeData(mime.release());
}

}  // namespace tlm
