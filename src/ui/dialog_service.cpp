/*
 * Asks, warns and lets the user choose through Qt dialogs, and holds the slot through which
 * another service can stand in for them. Callers go through Dialogs(), which looks at the slot on
 * each call, so a replacement counts from the next call on. File, print, tolerance and fit dialogs
 * are built for one call, while the component dialogs are kept in FComponent and reused until
 * their parent window changes. The part and variable dialogs share one value dialog, and
 * TuningSeries reads the chosen series back from it.
 */
#include "ui/dialog_service.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <filesystem>

#include "ui/fitdlg.h"
#include "ui/inputstring.h"
#include "ui/msgdialogs.h"
#include "ui/partdlg.h"
#include "ui/qtext.h"
#include "ui/shelldirdlg.h"
#include "ui/tolerancedlg.h"
#include "ui/valuedlg.h"
#include "ui/varvaldlg.h"

namespace tlm {

namespace {

// Gives a reference to the slot itself, so Dialogs() reads and SetDialogService() writes the same
// pointer. Nothing here deletes the installed object, so it must outlive its installation.
TDialogService*& Installed() {
  static TDialogService* service = nullptr;
  return service;
}

// QFileDialog separates its name filters by ";;", hence the join.
QString FilterText(const std::vector<std::string>& filters) {
  QStringList list;
  for (const std::string& f : filters) list << Q(f);
  return list.join(QStringLiteral(";;"));
}

// "svg" of "SVG picture (*.svg)"; empty for "all (*)" or several patterns.
QString FilterExtension(const QString& filter) {
  // The pattern must be the last thing in the filter, and the excluded space and star make "(*.png
  // *.jpg)" fail as a whole. Inner dots are allowed: "(*.tar.gz)" gives "tar.gz".
  static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^ ()*]+)\\)$"));
  const QRegularExpressionMatch match = pattern.match(filter.trimmed());
  return match.hasMatch() ? match.captured(1) : QString();
}

// Without a main form the active window serves; that may be null too, and the dialog then has no
// parent.
QWidget* Parent() {
  QWidget* form = MainForm();
  return form ? form : QApplication::activeWindow();
}

}  // namespace

TDialogService& Dialogs() {
  static TQtDialogService qt;
  return Installed() ? *Installed() : qt;
}

TDialogService* SetDialogService(TDialogService* service) {
  // Handing back the old pointer lets installations nest, provided they are undone in reverse
  // order.
  return std::exchange(Installed(), service);
}

std::string WithDefaultExtension(const std::string& name, const std::string& ext) {
  // Only the last path component counts: "a.b/plan" with "svg" becomes "a.b/plan.svg", while
  // "plan.v2" counts as having an extension and stays as it is.
  if (name.empty() || ext.empty() || std::filesystem::path(name).has_extension()) return name;
  return name + "." + ext;
}

bool TQtDialogService::Confirm(const std::string& title, const std::string& text) {
  // Any result but mrYes counts as a refusal, so a box closed without an answer confirms nothing.
  return ShowMessageText(title, text, mtConfirmation, mbYes | mbNo, mbYes) == mrYes;
}

TAnswer TQtDialogService::Ask(const std::string& title, const std::string& text) {
  switch (ShowMessageText(title, text, mtConfirmation, mbYes | mbNo | mbCancel, mbYes)) {
    case mrYes:
      return anYes;
    case mrNo:
      return anNo;
    default:
      return anCancel;
  }
}

bool TQtDialogService::ConfirmWarning(const std::string& title, const std::string& text) {
  return ShowMessageText(title, text, mtWarning, mbYes | mbNo, mbNo) == mrYes;
}

void TQtDialogService::Error(const std::string& title, const std::string& text) {
  ShowMessageText(title, text, mtError, mbOK, mbOK);
}

void TQtDialogService::Info(const std::string& title, const std::string& text) {
  ShowMessageText(title, text, mtInformation, mbOK, mbOK);
}

bool TQtDialogService::InputText(const std::string& title, const std::string& desc,
                                 const std::string& suffix, std::string& text) {
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the free function.
  return tlm::InputText(MainFormCenterPos, title, desc, suffix, text);
}

int TQtDialogService::Select(const TSelectRequest& r) {
  return ShowSelectDialog(r.title, r.caption, r.type, r.captionFormat, r.buttons, r.option,
                          r.buttonWidth, r.preSelection, r.defaultButton);
}

std::string TQtDialogService::OpenFileName(const TFileDialogRequest& r) {
  QFileDialog dialog(Parent(), Q(r.title), Q(r.folder), FilterText(r.filters));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(Q(r.defaultExt));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

std::string TQtDialogService::SaveFileName(const TFileDialogRequest& r) {
  QFileDialog dialog(Parent(), Q(r.title), Q(r.folder), FilterText(r.filters));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The option is the negative of the request's flag, hence the "!".
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
  dialog.setDefaultSuffix(Q(r.defaultExt));
  // A name typed without extension gets the one of the format chosen in the filter.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    const QString ext = FilterExtension(filter);
    // After "SVG picture (*.svg)" the suffix is "svg"; after "all (*)" it goes back to the
    // request's default instead of keeping that of the previous filter.
    dialog.setDefaultSuffix(ext.isEmpty() ? Q(r.defaultExt) : ext);
  });
  if (!r.name.empty()) dialog.selectFile(Q(r.name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Uses the suffix as the last filter choice left it. A name that the dialog has already
  // completed has an extension and passes through unchanged.
  return WithDefaultExtension(dialog.selectedFiles().front().toStdString(),
                              dialog.defaultSuffix().toStdString());
}

std::optional<std::int32_t> TQtDialogService::ChooseColor(const std::string& title,
                                                          std::int32_t color) {
  // Red is in the lowest byte, then green, then blue: 33023 is 255 + 256 * 128, so red 255, green
  // 128, blue 0. Bits above the third byte are ignored.
  const QColor initial(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  const QColor chosen = QColorDialog::getColor(initial, Parent(), Q(title));
  // Qt reports a cancelled colour dialog by an invalid colour, which is kept apart from black (0)
  // here.
  if (!chosen.isValid()) return std::nullopt;
  return chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
}

void TQtDialogService::Beep() { QApplication::beep(); }

struct TQtDialogService::TComponentDialogs {
  // A QPointer becomes null when its widget is destroyed, so dialogs deleted together with their
  // parent window are noticed and not deleted twice.
  QPointer<QWidget> owner;
  QPointer<TValueDialog> value;
  QPointer<TPartDialog> part;
  QPointer<TVarValueDialog> var;
  QPointer<TShellDirDialog> folder;
};

TQtDialogService::~TQtDialogService() { delete FComponent; }

void TQtDialogService::CreateComponentDialogs() {
  if (!FComponent) FComponent = new TComponentDialogs;
  TComponentDialogs& d = *FComponent;
  QWidget* owner = Parent();
  // One missing dialog or another owner rebuilds all four, since the part and variable dialogs
  // hold the value dialog they were made with. As the owner is a QPointer too, a new window at the
  // old one's address is not taken for it.
  if (d.part && d.var && d.value && d.folder && d.owner == owner) return;
  // A new main window: the dialogs of the old one went with it, or are given up now.
  delete d.part;
  delete d.var;
  // Follows the part and variable dialogs, which were constructed with this one.
  delete d.value;
  delete d.folder;
  d.owner = owner;
  // Must come first, as the next two constructors take it.
  d.value = new TValueDialog(owner);
  d.part = new TPartDialog(d.value, owner);
  d.var = new TVarValueDialog(d.value, owner);
  d.folder = new TShellDirDialog(owner);
}

TSeries TQtDialogService::TuningSeries(TPartType typ) {
  if (typ > ptOP) typ = ptR;
  // Asking for a series creates no dialogs; until the value dialog exists the default table
  // answers.
  if (!FComponent || !FComponent->value) return DefaultTuningSeries[typ];
  return FComponent->value->SelSeries[typ];
}

bool TQtDialogService::EditPart(TPart& part) {
  // Needed before each use: FComponent is null at first, and its dialogs may have gone with their
  // window since.
  CreateComponentDialogs();
  return FComponent->part->Execute(part);
}

bool TQtDialogService::EditNewPart(TPart& part, const TPartNumbers& numbers) {
  CreateComponentDialogs();
  return FComponent->part->Execute(part, &numbers);
}

bool TQtDialogService::ChooseFolder(const std::string& caption, std::string& folder) {
  CreateComponentDialogs();
  return FComponent->folder->Execute(caption, folder);
}

bool TQtDialogService::PrintDialog(QPrinter& printer) {
  QPrintDialog dialog(&printer, Parent());
  // It chooses the printer and its paper; printing is a command of its own.
  for (auto* box : dialog.findChildren<QDialogButtonBox*>())
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
      ok->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
  return dialog.exec() == QDialog::Accepted;
}

bool TQtDialogService::PrinterSetup(QPrinter& printer) {
  QPageSetupDialog dialog(&printer, Parent());
  return dialog.exec() == QDialog::Accepted;
}

bool TQtDialogService::EditVarValues(const TPart& part, TVarArr& values) {
  CreateComponentDialogs();
  return FComponent->var->Execute(part, values);
}

bool TQtDialogService::EditTolerances(TToleranceSettings& settings) {
  TToleranceDialog dialog(Parent());
  return dialog.Execute(settings);
}

void TQtDialogService::FindValues(TFitController& fit) {
  TFitDialog dialog(fit, Parent());
  // Blocks until the dialog is closed. TFitController::Open relies on this, as it drops the
  // calculation the dialog works on once the call returns.
  dialog.exec();
}

}  // namespace tlm
