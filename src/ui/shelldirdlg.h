#pragma once
// The folder chooser: a folder tree below a chosen root, an optional list of the folder's
// files, the path in an editable box with the folders chosen before, the free space of the
// folder's volume, and commands to create and delete folders. Created once and reused, so
// the history and "Show files" carry over from one use to the next.
//
// Test seam: while a folder chooser hook is installed, Execute shows nothing and returns
// the hook's answer (with the folder it leaves in `folder` when it returns true).
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/scopedhook.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QAbstractFileIconProvider;
class QFileSystemModel;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;

namespace tlm {

struct TShellDirOptions {
  bool hidden = false;   // dot-folders and dot-files are shown too
  bool fileView = true;  // "Show files" is offered
  std::string homeDir;   // the default folder; empty hides its button
};

enum TDirRoot { drDesktop, drDocuments, drComputer, drNetwork };

class TShellDirDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TShellDirDialog(QWidget* parent = nullptr);
  ~TShellDirDialog() override;

  // Shows the dialog titled `caption` at `folder`. On OK `folder` becomes the chosen folder,
  // absolute, existing and with a trailing "/", and the result is true; otherwise `folder`
  // stays as it was.
  bool Execute(const std::string& caption, std::string& folder);
  bool Execute(const std::string& caption, const TShellDirOptions& options, std::string& folder);

  // The folder selected in the tree; "" without a selection.
  std::string TreePath() const;
  TDirRoot Root() const { return FRoot; }
  // The folders chosen before, most recent first.
  const std::vector<std::string>& History() const { return DirList; }

  // The pause after the last key in the path box before the tree follows it.
  int FollowDelayMs = 300;
  // Reads the volume line of a folder, on a thread of its own: a slow or hung network share
  // would hold up the window. VolumeText unless a test puts another in.
  std::function<std::string(const std::string& folder)> VolumeReader;

  // The commands of the buttons and the context menu.
  void GoToFolder(std::string folder);
  void spbUpClick();
  void spbHomeClick();
  void NewFolder();
  void DeleteFolder();
  void RefreshTree();

  QWidget* PanelLeft;
  QWidget* panRoot;
  QToolButton* spbDesktop;
  QToolButton* spbMyFiles;
  QToolButton* spbComputer;
  QToolButton* spbNetwork;
  QTreeView* ShellTreeView;
  QWidget* Panel1;
  QCheckBox* cbxFiles;
  QToolButton* spbHome;
  QToolButton* spbUp;
  QToolButton* spbNew;
  QComboBox* cbxSelectedDir;
  QLabel* laVolHint;
  QPushButton* btbOK;
  QPushButton* btbCancel;
  QSplitter* Splitter;
  QWidget* PanelRight;
  QTreeView* ShellListView;
  QMenu* PopupMenu;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolButton* RootButton(TDirRoot root) const;
  std::string RootFolder(TDirRoot root) const;
  void SetRoot(TDirRoot root);
  void SelectInTree(const std::string& folder);
  void ConnectTree();
  void TreeSelectionChanged();
  void TreeFolderLoaded();
  void PathTextEdited();
  void FollowPathText();
  void SetPathText(const std::string& text);
  // The path box's text as a folder ("~" expanded, cleaned); "" unless it is an absolute,
  // existing folder.
  std::string TypedFolder() const;
  void UpdateState();
  void ShowVolume(const std::string& folder);
  void TakeVolume();
  void ShowFileList(bool show);
  void FitListColumns();
  void FillHistory();
  void btbOKClick();
  void TreeContextMenu(const QPoint& pos);

  std::string FDefaultDir;
  std::vector<std::string> DirList;
  TDirRoot FRoot = drComputer;
  bool FFileView = true;
  bool FFollowingText = false;
  int FLeftWidth = 0;
  int FRightWidth = 0;
  std::string FResult;
  std::string FPendingScroll;
  std::string FShownTreePath;
  QElapsedTimer FPendingSince;
  QButtonGroup* FRootGroup;
  // Icons and types by name and kind alone; the models ask it from their reading threads, so
  // it outlives them.
  std::unique_ptr<QAbstractFileIconProvider> FIcons;
  QFileSystemModel* FTreeModel = nullptr;
  QFileSystemModel* FFileModel;
  QTimer* FFollowTimer;
  struct TVolumeQuery;
  std::shared_ptr<TVolumeQuery> FVolumeQuery;  // the one being read, null when none is
  std::string FVolumeFolder;                   // the folder the volume line is for
  QTimer* FVolumeTimer;
};

// The size of a volume as the dialog shows it: "12.3 GiB free of 100 GiB"; "" when the
// system reports nothing for the folder.
std::string VolumeText(const std::string& folder);

using TShellDirHook = std::function<bool(const std::string& caption, std::string& folder)>;

// Installs a hook (empty to remove it) and returns the one it replaces.
TShellDirHook SetShellDirHook(TShellDirHook hook);

using TScopedShellDirHook = TScopedHook<TShellDirHook, SetShellDirHook>;

}  // namespace tlm
