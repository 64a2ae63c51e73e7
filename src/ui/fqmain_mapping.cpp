// Controls <-> document: the node and axis fields into the circuit and back, and the fields'
// modified marks.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <charconv>

#include "env/numtext.h"
#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/fqmain.h"
#include "ui/numberedit.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

std::string AxisText(double value) { return FloatToPrefixStr(value, 4); }

// The whole trimmed text must be one number: " 12 " is read as 12, while "12a", an empty field,
// "+3" and a number too large for 32 bits are refused.
bool ReadInteger(const QLineEdit* field, std::int32_t& value) {
  const std::string text = field->text().trimmed().toStdString();
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

bool ReadAxisValue(const QLineEdit* field, double& value) {
  return TryPrefixStrToDouble(field->text().toStdString(), value);
}

}  // namespace

// CircuitModified and ClearModified both walk this list. A field left out would neither report its
// edits nor have its mark cleared.
std::vector<QLineEdit*> TMainForm::MarkedFields() const {
  return {edDescription, edInput,  edOutputs, edFrFrom, edFrTo, edAmFrom, edAmTo, edPhFrom,
          edPhTo,        edRtFrom, edRtTo,    edItFrom, edItTo, edLwFix,  edLwVar};
}

// QLineEdit::setText clears a field's modified mark, so values shown from the document do not
// count as edits.
void TMainForm::ShowScales() {
  const TScales& s = FDocument.Data().Scales;
  (s.ScFreq.Mode != scLin ? rbFrLog : rbFrLin)->setChecked(true);
  edFrFrom->setText(Q(AxisText(s.ScFreq.SBeg)));
  edFrTo->setText(Q(AxisText(s.ScFreq.SEnd)));
  (s.ScAmpl.Mode == scLin ? rbAmLin : s.ScAmpl.Mode == scLog ? rbAmLog : rbAmdB)->setChecked(true);
  const auto axis = [this](const TScale& scale, QCheckBox* box, QLineEdit* from, QLineEdit* to) {
    box->setChecked(scale.Auto);
    from->setText(Q(AxisText(scale.SBeg)));
    to->setText(Q(AxisText(scale.SEnd)));
    SetAutoFields(box, from, to);
  };
  axis(s.ScAmpl, cbAmAuto, edAmFrom, edAmTo);
  axis(s.ScPhase, cbPhAuto, edPhFrom, edPhTo);
  axis(s.ScReal, cbRtAuto, edRtFrom, edRtTo);
  axis(s.ScImag, cbItAuto, edItFrom, edItTo);
}

// Skips an axis whose box is not checked, because its fields may hold limits that were typed but
// not yet read into the document. The box is asked rather than the scale's Auto flag, as it can be
// ahead of the document.
void TMainForm::ShowAutoLimits() {
  const TScales& s = FDocument.Data().Scales;
  const auto axis = [](const TScale& scale, QCheckBox* box, QLineEdit* from, QLineEdit* to) {
    if (!box->isChecked()) return;
    from->setText(Q(AxisText(scale.SBeg)));
    to->setText(Q(AxisText(scale.SEnd)));
  };
  axis(s.ScAmpl, cbAmAuto, edAmFrom, edAmTo);
  axis(s.ScPhase, cbPhAuto, edPhFrom, edPhTo);
  axis(s.ScReal, cbRtAuto, edRtFrom, edRtTo);
  axis(s.ScImag, cbItAuto, edItFrom, edItTo);
}

// Reads the fields in a fixed order and stops at the first one it cannot read, which gets the
// focus with its text selected. Fields before it have been written by then.
bool TMainForm::ReadControls() {
  CommitFields();
  QLineEdit* bad = nullptr;
  FDocument.Change(Tr("Read fields"), chControls, [&](TCircuitData& d) {
    TCircuit& c = d.Circuit;
    TScales& s = d.Scales;
    c.Description = edDescription->text().toStdString();
    if (!ReadInteger(edInput, c.InNode)) {
      bad = edInput;
      return true;
    }
    // More nodes than there are outputs are refused here, before anything is calculated.
    TCircuit outputs = c;
    // SetOutputNodes returns true on an error. It works on a copy, so a refused list leaves the
    // circuit's output nodes untouched.
    if (SetOutputNodes(outputs, edOutputs->text().toStdString()) ||
        outputs.ONodeCount > MaxOutNodes) {
      bad = edOutputs;
      return true;
    }
    c.ONodeCount = outputs.ONodeCount;
    c.OutNodes = outputs.OutNodes;
    s.ScFreq.Mode = rbFrLin->isChecked() ? scLin : scLog;
    // `bad` is still null at each call, since an earlier failure has already left the outer
    // lambda.
    const auto range = [&](TScale& scale, QLineEdit* from, QLineEdit* to) {
      if (!ReadAxisValue(from, scale.SBeg)) {
        bad = from;
      } else if (!ReadAxisValue(to, scale.SEnd)) {
        bad = to;
      }
      return bad == nullptr;
    };
    if (!range(s.ScFreq, edFrFrom, edFrTo)) return true;
    // The limits are read even when the axis is automatic, so the locked fields must hold readable
    // numbers too; ShowScales and ShowAutoLimits put them there.
    s.ScAmpl.Auto = cbAmAuto->isChecked();
    s.ScAmpl.Mode = rbAmLin->isChecked() ? scLin : rbAmLog->isChecked() ? scLog : scdB;
    if (!range(s.ScAmpl, edAmFrom, edAmTo)) return true;
    s.ScPhase.Auto = cbPhAuto->isChecked();
    if (!range(s.ScPhase, edPhFrom, edPhTo)) return true;
    s.ScReal.Auto = cbRtAuto->isChecked();
    if (!range(s.ScReal, edRtFrom, edRtTo)) return true;
    s.ScImag.Auto = cbItAuto->isChecked();
    range(s.ScImag, edItFrom, edItTo);
    return true;
  });
  // Stands outside the change above because it makes a change of its own. It runs even if a field
  // was bad.
  ReadLineSettings();
  if (!bad) return true;
  Dialogs().Error(kAppTitle, Tr("Error in value specification!"));
  bad->setFocus(Qt::OtherFocusReason);
  bad->selectAll();
  return false;
}

// Not a mere query: an edited field first marks the document as modified.
bool TMainForm::CircuitModified() {
  for (QLineEdit* field : MarkedFields())
    if (field->isModified()) FDocument.SetModified();
  return FDocument.DataModified();
}

// Fields and document are cleared together; a mark left on a field would make the next
// CircuitModified set the document's again.
void TMainForm::ClearModified() {
  for (QLineEdit* field : MarkedFields()) field->setModified(false);
  FDocument.ClearModified();
  setWindowModified(false);
}

}  // namespace tlm
