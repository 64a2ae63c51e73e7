#pragma once
// A dialog service that answers in place of the user and records what was asked.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialog_service.h"

namespace tlm::test {

class TDialogDouble : public TDialogService {
 public:
  struct TShown {
    std::string kind;  // "confirm", "warning", "error", "info", "open", "save", "color", ...
    std::string title;
    std::string text;
  };

  // Answers, taken in order; an empty queue answers No / Cancel. The questions of Confirm and
  // ConfirmWarning take theirs from `confirms` alike; a question that can be cancelled takes
  // `answers` first, then `confirms` (true Yes, false No), and is No when both are empty.
  std::deque<bool> confirms;
  std::deque<TAnswer> answers;
  std::deque<std::string> files;
  std::deque<std::optional<std::int32_t>> colors;
  // The component editor and the variable values dialog: each answer edits what it gets and
  // returns true for OK.
  std::deque<std::function<bool(TPart&)>> partEdits;
  std::deque<std::function<bool(TVarArr&)>> varEdits;
  std::deque<std::string> folders;  // an empty answer cancels
  std::deque<std::function<bool(TToleranceSettings&)>> toleranceEdits;
  // "Values for a target": each answer works the search as the dialog would.
  std::deque<std::function<void(TFitController&)>> fitSessions;

  std::vector<TShown> shown;
  std::vector<TFileDialogRequest> fileRequests;
  int beeps = 0;

  // The texts of one kind of dialog, in the order they were shown.
  std::vector<std::string> Texts(const std::string& kind) const {
    std::vector<std::string> texts;
    for (const TShown& s : shown)
      if (s.kind == kind) texts.push_back(s.text);
    return texts;
  }

  bool Confirm(const std::string& title, const std::string& text) override {
    shown.push_back({"confirm", title, text});
    return Take(confirms, false);
  }
  TAnswer Ask(const std::string& title, const std::string& text) override {
    shown.push_back({"confirm", title, text});
    if (!answers.empty()) return Take(answers, anNo);
    return Take(confirms, false) ? anYes : anNo;
  }
  bool ConfirmWarning(const std::string& title, const std::string& text) override {
    shown.push_back({"warning", title, text});
    return Take(confirms, false);
  }
  void Error(const std::string& title, const std::string& text) override {
    shown.push_back({"error", title, text});
  }
  void Info(const std::string& title, const std::string& text) override {
    shown.push_back({"info", title, text});
  }
  bool InputText(const std::string& title, const std::string& desc, const std::string&,
                 std::string&) override {
    shown.push_back({"input", title, desc});
    return false;
  }
  int Select(const TSelectRequest& request) override {
    shown.push_back({"select", request.title, request.caption});
    return -1;
  }
  std::string OpenFileName(const TFileDialogRequest& request) override {
    shown.push_back({"open", request.title, request.folder});
    fileRequests.push_back(request);
    return Take(files, std::string());
  }
  std::string SaveFileName(const TFileDialogRequest& request) override {
    shown.push_back({"save", request.title, request.name});
    fileRequests.push_back(request);
    return Take(files, std::string());
  }
  std::optional<std::int32_t> ChooseColor(const std::string& title, std::int32_t) override {
    shown.push_back({"color", title, {}});
    return Take(colors, std::optional<std::int32_t>());
  }
  void Beep() override { ++beeps; }
  bool EditPart(TPart& part) override {
    shown.push_back({"part", {}, PartName(part)});
    if (partEdits.empty()) return false;
    auto edit = std::move(partEdits.front());
    partEdits.pop_front();
    return edit(part);
  }
  bool ChooseFolder(const std::string& caption, std::string& folder) override {
    shown.push_back({"folder", caption, folder});
    const std::string chosen = Take(folders, std::string());
    if (chosen.empty()) return false;
    folder = chosen;
    return true;
  }
  bool PrintDialog(QPrinter&) override {
    shown.push_back({"print", {}, {}});
    return false;
  }
  bool PrinterSetup(QPrinter&) override {
    shown.push_back({"printer", {}, {}});
    return false;
  }
  bool EditTolerances(TToleranceSettings& settings) override {
    shown.push_back({"tolerances", {}, {}});
    if (toleranceEdits.empty()) return false;
    auto edit = std::move(toleranceEdits.front());
    toleranceEdits.pop_front();
    return edit(settings);
  }
  void FindValues(TFitController& fit) override {
    shown.push_back({"fit", {}, {}});
    if (fitSessions.empty()) return;
    auto session = std::move(fitSessions.front());
    fitSessions.pop_front();
    session(fit);
  }
  bool EditVarValues(const TPart& part, TVarArr& values) override {
    shown.push_back({"var", {}, PartName(part)});
    if (varEdits.empty()) return false;
    auto edit = std::move(varEdits.front());
    varEdits.pop_front();
    return edit(values);
  }

 private:
  // Removes and returns the front answer, or gives otherwise when the queue is empty, as front()
  // on an empty deque is undefined.
  template <typename T>
  static T Take(std::deque<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
  }
};

}  // namespace tlm::test
