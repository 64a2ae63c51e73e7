#pragma once
// The map of poles and zeros in the Bode page's lower panel, and Copy H(s). The transfer
// functions belong to the calculation shown and are worked out when the map first draws it:
// the fixed value's at once, the variable values' with them when only the variable
// component's own value changed since the map last drew (they cannot have changed), else on a
// helper thread once the calculation has settled, so that a tuning step never waits for them.
// While a value is turned, the roots from the gesture's start stay faintly beneath.
#include <QObject>
#include <memory>
#include <vector>

#include "analysis/polezero.h"
#include "ui/controller_context.h"

class QAction;

namespace tlm {

class TBackgroundWork;
struct TDiagramData;

struct TPoleZeroControls {
  QAction* Copy = nullptr;       // Copy H(s): enabled while a calculation is shown
  QAction* CopyLatex = nullptr;  // Copy H(s) as LaTeX
};

class TPoleZeroController : public QObject {
  Q_OBJECT
 public:
  TPoleZeroController(const TControllerContext& context, const TPoleZeroControls& controls,
                      QObject* parent = nullptr);
  ~TPoleZeroController() override;  // waits for a helper that still works

  // When the document asks for the map and `data` is a Bode page of `shown`: the map in its
  // lower panel, with the roots of `ghost` (the gesture's start) beneath when they are known.
  // `whole` (copy, export, print) waits for every variant's roots.
  void FillMap(TDiagramData& data, const TCalculation& shown, const TCalculation* ghost,
               bool whole = false);

  // Every variant's transfer function of the calculation shown is known.
  bool Complete() const;

  // Copy H(s): the factored form as text (as `tallowmere-cli poles` writes it) and as LaTeX;
  // with `latexAsText` the LaTeX is the text as well, for editors that take text only.
  void Copy(bool latexAsText);

 signals:
  // Roots arrived from the helper: the diagram follows.
  void Changed();

 private:
  // What is known of one calculation's transfer functions.
  struct TKnown {
    std::uint64_t Serial = 0;
    TCircuit Circuit;
    std::vector<TVariantTransfer> Variants;  // by variant
    bool Complete = false;
  };
  using TKnownPtr = std::shared_ptr<const TKnown>;

  const TKnown& KnownFor(const TCalculation& calculation);
  // The helper works out every variant of the calculation, unless it does so already; one
  // helper at a time, the last request waits for it.
  void Request(const TCalculation& calculation);
  void StartHelper();
  void HelperDone(std::uint64_t serial);
  void Forget();

  TControllerContext FContext;
  TPoleZeroControls FControls;
  TKnownPtr FShown;    // of the calculation last drawn
  TKnownPtr FGhost;    // of the gesture's start
  TKnownPtr FRetired;  // the one before FShown, which a drawn page may still point into
  std::unique_ptr<TBackgroundWork> FHelper;
  std::shared_ptr<TKnown> FHelperResult;  // written by the helper until it is done
  std::shared_ptr<TCalculation> FWanted;  // the calculation to work out next (circuit, solved)
};

}  // namespace tlm
