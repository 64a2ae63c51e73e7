// Controls <-> document: the one table of the fields and buttons (BindFields), and the
// window's operations over it and over the fields' modified marks.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <charconv>

#include "env/translate.h"
#include "ui/dialog_service.h"
#include "ui/field_table.h"
#include "ui/fqmain.h"
#include "ui/lines_controller.h"
#include "ui/numberedit.h"
#include "ui/qtext.h"

namespace tlm {

namespace {

bool ReadInteger(const std::string& text, std::int32_t& value) {
  // The number parser does not skip leading spaces, so they are cut off first. The trimmed copy
  // must live until the comparison below, as both pointers point into it.
  const std::string trimmed = QString::fromStdString(text).trimmed().toStdString();
  const char* end = trimmed.data() + trimmed.size();
  const auto r = std::from_chars(trimmed.data(), end, value);
  // The whole text must be one number that fits 32 bits: " 12 " gives 12, while "12a" stops before
  // its end, "99999999999" is out of range and an empty text has no digits. A leading plus is
  // refused, a leading minus is not.
  return !trimmed.empty() && r.ec == std::errc() && r.ptr == end;
}

}  // namespace

// Each entry ties a control to the document with one function that shows the data and one that
// takes the control's state over; a text can have a third that words its refusal. The controls
// must exist before this runs. The functions stay in the table after this method ends, so they
// capture copies and not the local names.
void TMainForm::BindFields() {
  TFieldTable& t = *FFields;
  t.AddText(
      Tr("Circuit description"), edDescription,
      [](const TCircuitData& d) { return d.Circuit.Description; },
      [](const std::string& text, TCircuitData& d) {
        // Any text will do as a description, so it is never refused.
        d.Circuit.Description = text;
        return true;
      });
  const std::string nodes = Tr("Nodes");
  t.AddText(
      nodes, edInput, [](const TCircuitData& d) { return std::to_string(d.Circuit.InNode); },
      [](const std::string& text, TCircuitData& d) { return ReadInteger(text, d.Circuit.InNode); },
      [](const std::string&, const TCircuitData&) {
        return Tr("Input: type the number of the node the input voltage drives, such as 1.");
      });
  // More nodes than there are outputs are refused here, before anything is calculated.
  t.AddText(
      nodes, edOutputs, [](const TCircuitData& d) { return OutputNodesText(d.Circuit); },
      [](const std::string& text, TCircuitData& d) {
        // The text is read into a copy of the circuit, so a refused list leaves the document's
        // output nodes as they were. SetOutputNodes returns true when it cannot take the text.
        TCircuit outputs = d.Circuit;
        if (SetOutputNodes(outputs, text) || outputs.ONodeCount > MaxOutNodes) return false;
        d.Circuit.ONodeCount = outputs.ONodeCount;
        d.Circuit.OutNodes = outputs.OutNodes;
        return true;
      },
      [](const std::string& text, const TCircuitData& d) {
        TCircuit outputs = d.Circuit;
        // The text is read once more to tell the two refusals apart: a list that can be read but
        // names five nodes gets the message about the limit, anything else the one about how to
        // type it.
        if (!SetOutputNodes(outputs, text) && outputs.ONodeCount > MaxOutNodes)
          return Tr("Outputs: at most four output nodes are possible.");
        return Tr("Outputs: type one to four node numbers separated by commas, such as 2 or 2,5.");
      });
  edInput->setToolTip(
      Q(Tr("Input: the node that the input voltage of 1 V drives, from 1 to the highest node of "
           "the circuit (at most 25). Such as 1.")));
  edOutputs->setToolTip(
      Q(Tr("Outputs: one to four nodes of the circuit, not 0 nor the input, "
           "separated by commas. Such as 2 or 2,5.")));

  // A radio button of an axis's mode: selected for the modes `is` accepts, giving `mode`.
  const auto mode = [&t](const std::string& group, QRadioButton* button, TScale TScales::*axis,
                         TScaleMode mode, bool (*is)(TScaleMode)) {
    // The axis is a pointer to a member of TScales, so the same two functions serve whichever axis
    // is named.
    t.AddButton(
        group, button, [axis, is](const TCircuitData& d) { return is((d.Scales.*axis).Mode); },
        [axis, mode](bool, TCircuitData& d) { (d.Scales.*axis).Mode = mode; });
  };
  const auto limits = [&t](const std::string& group, TScaleField fromField, QLineEdit* from,
                           QLineEdit* to, QCheckBox* box) {
    t.AddLimit(group, from, fromField, box);
    // The upper limit's identifier is taken as the one after the lower limit's. Each pair in
    // TScaleField must therefore stay side by side, the lower one first.
    t.AddLimit(group, to, static_cast<TScaleField>(fromField + 1), box);
  };
  const std::string freq = Tr("Frequency axis");
  mode(freq, rbFrLin, &TScales::ScFreq, scLin, [](TScaleMode m) { return m == scLin; });
  // Accepts every mode but the linear one, so exactly one of the two buttons fits whatever mode
  // the data holds.
  mode(freq, rbFrLog, &TScales::ScFreq, scLog, [](TScaleMode m) { return m != scLin; });
  // The frequency axis has no box for automatic limits, hence the null.
  limits(freq, sfFreqFrom, edFrFrom, edFrTo, nullptr);

  const std::string ampl = Tr("Amplitude axis");
  t.AddAutoBox(ampl, cbAmAuto, &TScales::ScAmpl, edAmFrom, edAmTo);
  mode(ampl, rbAmLin, &TScales::ScAmpl, scLin, [](TScaleMode m) { return m == scLin; });
  mode(ampl, rbAmLog, &TScales::ScAmpl, scLog, [](TScaleMode m) { return m == scLog; });
  // Takes whatever the other two leave, so one of the three buttons always fits.
  mode(ampl, rbAmdB, &TScales::ScAmpl, scdB, [](TScaleMode m) { return m != scLin && m != scLog; });
  limits(ampl, sfAmplFrom, edAmFrom, edAmTo, cbAmAuto);

  // For the axes without a choice of mode: the automatic box and the two limits it belongs to.
  const auto axis = [&](const std::string& group, TScale TScales::*scale, TScaleField fromField,
                        QCheckBox* box, QLineEdit* from, QLineEdit* to) {
    t.AddAutoBox(group, box, scale, from, to);
    limits(group, fromField, from, to, box);
  };
  axis(Tr("Phase axis"), &TScales::ScPhase, sfPhaseFrom, cbPhAuto, edPhFrom, edPhTo);
  axis(Tr("Real axis"), &TScales::ScReal, sfRealFrom, cbRtAuto, edRtFrom, edRtTo);
  axis(Tr("Imaginary axis"), &TScales::ScImag, sfImagFrom, cbItAuto, edItFrom, edItTo);

  const std::string lower = Tr("Lower panel");
  const auto panel = [&](QRadioButton* button, TLowerPanel choice) {
    t.AddButton(
        lower, button, [choice](const TCircuitData& d) { return d.Lower == choice; },
        [choice](bool, TCircuitData& d) { d.Lower = choice; });
  };
  panel(rbLowPhase, lpPhase);
  panel(rbLowDelay, lpGroupDelay);
  panel(rbLowPoles, lpPoles);
  for (const auto& [button, unit] :
       {std::pair{rbPoleHz, puHertz}, std::pair{rbPoleRad, puRadPerSecond}}) {
    // The unit is copied under its own name because a structured binding cannot be captured
    // plainly before C++20.
    t.AddButton(
        lower, button, [unit = unit](const TCircuitData& d) { return d.PoleUnit == unit; },
        [unit = unit](bool, TCircuitData& d) { d.PoleUnit = unit; });
  }
}

void TMainForm::ShowScales() { FFields->ShowAxes(); }

void TMainForm::ShowAutoLimits() { FFields->ShowAutoLimits(); }

void TMainForm::CommitFields() { FFields->Commit(); }

// The line settings are read even when a field was refused. In that case the message comes first,
// then the focus goes to the refused field with its text selected, so that typing replaces it.
// False tells the caller not to go on with these values.
bool TMainForm::ReadControls() {
  CommitFields();
  QWidget* bad = FFields->ReadAll();
  ReadLineSettings();
  if (!bad) return true;
  Dialogs().Error(kAppTitle, FFields->RefusalText(bad));
  bad->setFocus(Qt::OtherFocusReason);
  if (auto* field = qobject_cast<QLineEdit*>(bad)) field->selectAll();
  return false;
}

// More than a question: a marked field also sets the document's modified state. The two width
// fields are looked at separately, as BindFields does not put them in the table.
bool TMainForm::CircuitModified() {
  for (QLineEdit* field : FFields->Fields())
    if (field->isModified()) FDocument.SetModified();
  for (QLineEdit* field : {static_cast<QLineEdit*>(edLwFix), static_cast<QLineEdit*>(edLwVar)})
    if (field->isModified()) FDocument.SetModified();
  return FDocument.DataModified();
}

// Must cover the same fields as CircuitModified, or a mark left behind would report a change
// again.
void TMainForm::ClearFieldMarks() {
  for (QLineEdit* field : FFields->Fields()) field->setModified(false);
  edLwFix->setModified(false);
  edLwVar->setModified(false);
}

// Field marks, document and window title are cleared together; with a mark left, the next
// CircuitModified would set the document modified again.
void TMainForm::ClearModified() {
  ClearFieldMarks();
  FDocument.ClearModified();
  setWindowModified(false);
}

}  // namespace tlm
