#pragma once
// Circuit -> Import netlist: a SPICE netlist opened as a new circuit that is not saved yet,
// titled after the netlist and calculated at once. A netlist that is refused, or a file that
// cannot be read, is told in one error box and leaves the open circuit as it was; after an
// import one box names the node numbers the netlist's names became and what was skipped.
#include <QObject>
#include <functional>
#include <string>

#include "ui/controller_context.h"

namespace tlm {

class TImportController : public QObject {
  Q_OBJECT
 public:
  // `askToSave` is the window's question before a changed circuit is replaced; false stops
  // the import.
  TImportController(const TControllerContext& context, std::function<bool()> askToSave,
                    QObject* parent = nullptr);

  // The question, the file dialog (in the folder of the netlist imported last, else in
  // `folder`) and the import; true when a circuit was taken.
  bool Import(const std::string& folder);

 private:
  bool ImportFile(const std::string& fileName);

  TControllerContext FContext;
  std::function<bool()> FAskToSave;
  std::string FFolder;
};

}  // namespace tlm
