#include "ui/shelldirdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSplitter>
#include <QStorageInfo>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>
#include <thread>

#include "env/decimal.h"
#include "env/foldertree.h"
#include "env/netshares.h"
#include "env/paths.h"
#include "env/safeformat.h"
#include "env/translate.h"
#include "qt/trash.h"
#include "ui/inputstring.h"
#include "ui/msgdialogs.h"
#include "ui/qtext.h"
#include "ui/selectdlg.h"

namespace tlm {

namespace {

// Limits the history and also the rows of the drop-down, so a full history opens without
// scrolling.
constexpr int kHistorySize = 15;
// Design sizes at 96 dpi.
constexpr int kDesignWidth = 801;
constexpr int kDesignHeight = 406;
constexpr int kRightWidth = 390;
constexpr int kRootWidth = 96;
// How long the tree keeps the selected folder in view while the folders around it are read.
constexpr int kFollowLoadMs = 3000;

// Returned by reference so that SetShellDirHook can swap the stored hook in place. An empty
// function tests as false, which means no hook is installed.
TShellDirHook& Hook() {
  static TShellDirHook hook;
  return hook;
}

// A leading "|" gives the box its default title, so that a "|" in a path stays in the text.
void PathError(const std::string& text) { ErrorDialog("|" + text); }
void PathInfo(const std::string& text) { InfoDialog("|" + text); }

// Works on the text alone: "/home/a/../b/" becomes "/home/b", and links are not resolved. Paths
// are compared as strings here, so typed text and history entries need this one form without a
// trailing "/".
std::string CleanFolder(const std::string& path) { return QDir::cleanPath(Q(path)).toStdString(); }

// The file list: our column titles and the size in the units of the volume line.
class TFileListModel : public QFileSystemModel {
 public:
  using QFileSystemModel::QFileSystemModel;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      switch (section) {
        case 0:
          return Q(TrDomain("dialogs", "Name"));
        case 1:
          return Q(TrDomain("dialogs", "Size"));
        case 2:
          return Q(TrDomain("dialogs", "Type"));
        case 3:
          return Q(TrDomain("dialogs", "Modified"));
      }
    }
    return QFileSystemModel::headerData(section, orientation, role);
  }

  // Replaces only the displayed text of two columns. Sorting is not affected, since
  // QFileSystemModel sorts by its own file data and not by these strings.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == 1 && !isDir(index))
      return Q(SizeText(false, false, DecimalSeparator(), size(index)));
    // The date in the language of the texts around it.
    if (role == Qt::DisplayRole && index.column() == 3)
      return QLocale(Q(CurrentLanguage())).toString(lastModified(index), QLocale::ShortFormat);
    return QFileSystemModel::data(index, role);
  }
};

// The default provider reads the first bytes of a file whose name does not tell its type, and
// of a folder's own settings file; a read of /proc/kmsg never returns, nor one on a hung
// network share. Here the kind of entry and its name decide.
class TNameIconProvider : public QFileIconProvider {
 public:
  QIcon icon(const QFileInfo& info) const override {
    if (info.isDir()) return QFileIconProvider::icon(Folder);
    const QMimeType mime = FTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    const QIcon themed =
        QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    return themed.isNull() ? QFileIconProvider::icon(File) : themed;
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return Q(TrDomain("dialogs", "Folder"));
    return FTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
  }
  using QFileIconProvider::icon;

 private:
  QMimeDatabase FTypes;
};

// The style's standard icon stands in when the icon theme has none under this name.
QIcon ThemeIcon(const QWidget* w, const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), w->style()->standardIcon(fallback));
}

}  // namespace

// bytesAvailable is what the current user can still write, which may be less than all free blocks.
// A volume with a total of 0 or less, as some virtual file systems report, gives an empty text.
std::string VolumeText(const std::string& folder) {
  if (folder.empty()) return {};
  const QStorageInfo volume(Q(AddSeparator(folder)));
  if (!volume.isValid() || !volume.isReady() || volume.bytesTotal() <= 0) return {};
  const char sep = DecimalSeparator();
  return SizeText(false, false, sep, volume.bytesAvailable()) + TrDomain("dialogs", " free of ") +
         SizeText(false, false, sep, volume.bytesTotal());
}

struct TShellDirDialog::TVolumeQuery {
  std::mutex Lock;
  bool Done = false;
  std::string Text;
};

TShellDirDialog::TShellDirDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      VolumeReader(VolumeText),
      FIcons(std::make_unique<TNameIconProvider>()) {
  setObjectName("ShellDirDlg");
  setWindowTitle(Q(TrDomain("dialogs", "Select directory")));
  setSizeGripEnabled(true);
  const int s96 = ScaleForMonitor(96, this);
  auto scaled = [s96](int n) { return n * s96 / 96; };

  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setChildrenCollapsible(false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Splitter);

  PanelLeft = new QWidget(Splitter);
  auto* left = new QVBoxLayout(PanelLeft);
  left->setContentsMargins(scaled(4), scaled(4), scaled(4), scaled(4));
  auto* top = new QHBoxLayout;
  left->addLayout(top, 1);

  panRoot = new QWidget(PanelLeft);
  panRoot->setFixedWidth(scaled(kRootWidth));
  panRoot->setAutoFillBackground(true);
  panRoot->setBackgroundRole(QPalette::Dark);
  auto* roots = new QVBoxLayout(panRoot);
  roots->setContentsMargins(1, 1, 1, 1);
  roots->setSpacing(1);
  FRootGroup = new QButtonGroup(this);
  FRootGroup->setExclusive(true);
  auto rootButton = [&](const char* name, const std::string& caption, const char* icon,
                        QStyle::StandardPixmap fallback, TDirRoot root) {
    auto* b = new QToolButton(panRoot);
    b->setObjectName(name);
    b->setText(Q(caption));
    b->setIcon(ThemeIcon(this, icon, fallback));
    b->setIconSize(QSize(scaled(32), scaled(32)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFixedSize(scaled(94), scaled(71));
    b->setFocusPolicy(Qt::NoFocus);
    FRootGroup->addButton(b, root);
    roots->addWidget(b);
    return b;
  };
  spbDesktop = rootButton("spbDesktop", TrDomain("dialogs", "D&esktop"), "user-desktop",
                          QStyle::SP_DesktopIcon, drDesktop);
  spbMyFiles = rootButton("spbMyFiles", TrDomain("dialogs", "D&ocuments"), "folder-documents",
                          QStyle::SP_DirIcon, drDocuments);
  spbComputer = rootButton("spbComputer", TrDomain("dialogs", "Co&mputer"), "computer",
                           QStyle::SP_ComputerIcon, drComputer);
  spbNetwork = rootButton("spbNetwork", TrDomain("dialogs", "&Network"), "network-workgroup",
                          QStyle::SP_DriveNetIcon, drNetwork);
  roots->addStretch(1);
  spbComputer->setChecked(true);
  connect(FRootGroup, &QButtonGroup::idClicked, this, [this](int id) {
    SetRoot(static_cast<TDirRoot>(id));
    ShellTreeView->setFocus();
  });
  top->addWidget(panRoot);

  ShellTreeView = new QTreeView(PanelLeft);
  ShellTreeView->setObjectName("ShellTreeView");
  ShellTreeView->setHeaderHidden(true);
  ShellTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  ShellTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ShellTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ShellTreeView, &QWidget::customContextMenuRequested, this,
          &TShellDirDialog::TreeContextMenu);
  top->addWidget(ShellTreeView, 1);
  ShellTreeView->viewport()->installEventFilter(this);

  Panel1 = new QWidget(PanelLeft);
  Panel1->setFixedHeight(scaled(91));
  auto* bottom = new QVBoxLayout(Panel1);
  bottom->setContentsMargins(0, scaled(4), 0, 0);
  auto* row1 = new QHBoxLayout;
  auto* label = new QLabel(Q(TrDomain("dialogs", "&Directory:")), Panel1);
  row1->addWidget(label);
  row1->addStretch(1);
  cbxFiles = new QCheckBox(Q(TrDomain("dialogs", "Show &files")), Panel1);
  cbxFiles->setObjectName("cbxFiles");
  row1->addWidget(cbxFiles);
  connect(cbxFiles, &QCheckBox::toggled, this, [this](bool on) { ShowFileList(on); });
  auto smallButton = [&](const char* name, const std::string& hint, const char* icon,
                         QStyle::StandardPixmap fallback) {
    auto* b = new QToolButton(Panel1);
    b->setObjectName(name);
    b->setToolTip(Q(hint));
    b->setIcon(ThemeIcon(this, icon, fallback));
    b->setAutoRaise(true);
    b->setFixedSize(scaled(21), scaled(21));
    row1->addWidget(b);
    return b;
  };
  spbHome = smallButton("spbHome", TrDomain("dialogs", "Go to default folder"), "go-home",
                        QStyle::SP_DirHomeIcon);
  spbUp = smallButton("spbUp", TrDomain("dialogs", "One folder up"), "go-up",
                      QStyle::SP_FileDialogToParent);
  spbNew = smallButton("spbNew", TrDomain("dialogs", "Create new folder"), "folder-new",
                       QStyle::SP_FileDialogNewFolder);
  // Keys as the desktop's file dialogs have them; the hints name them.
  spbHome->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
  spbUp->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  spbNew->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
  for (QToolButton* b : {spbUp, spbNew})
    b->setToolTip(b->toolTip() + " (" + b->shortcut().toString(QKeySequence::NativeText) + ")");
  connect(spbHome, &QToolButton::clicked, this, &TShellDirDialog::spbHomeClick);
  connect(spbUp, &QToolButton::clicked, this, &TShellDirDialog::spbUpClick);
  connect(spbNew, &QToolButton::clicked, this, &TShellDirDialog::NewFolder);
  bottom->addLayout(row1);

  cbxSelectedDir = new QComboBox(Panel1);
  cbxSelectedDir->setObjectName("cbxSelectedDir");
  cbxSelectedDir->setEditable(true);
  cbxSelectedDir->setInsertPolicy(QComboBox::NoInsert);
  cbxSelectedDir->setMaxVisibleItems(kHistorySize);
  cbxSelectedDir->setToolTip(Q(TrDomain("dialogs", "Directory")));
  // The box completes from the history only; a folder name is never pushed into the text.
  cbxSelectedDir->setCompleter(nullptr);
  label->setBuddy(cbxSelectedDir);
  bottom->addWidget(cbxSelectedDir);
  connect(cbxSelectedDir->lineEdit(), &QLineEdit::textEdited, this,
          &TShellDirDialog::PathTextEdited);
  connect(cbxSelectedDir, &QComboBox::activated, this,
          [this](int index) { GoToFolder(cbxSelectedDir->itemText(index).toStdString()); });

  auto* row3 = new QHBoxLayout;
  laVolHint = new QLabel(Panel1);
  laVolHint->setObjectName("laVolHint");
  laVolHint->setTextFormat(Qt::PlainText);
  laVolHint->setProperty("noTranslate", true);
  row3->addWidget(laVolHint, 1);
  btbOK = new QPushButton(Q(TrDomain("dialogs", "OK")), Panel1);
  btbOK->setObjectName("btbOK");
  btbOK->setDefault(true);
  btbCancel = new QPushButton(Q(TrDomain("dialogs", "Cancel")), Panel1);
  btbCancel->setObjectName("btbCancel");
  // Enter means OK wherever the focus is, also on Cancel.
  btbCancel->setAutoDefault(false);
  row3->addWidget(btbOK);
  row3->addWidget(btbCancel);
  bottom->addLayout(row3);
  connect(btbOK, &QPushButton::clicked, this, &TShellDirDialog::btbOKClick);
  connect(btbCancel, &QPushButton::clicked, this, &QDialog::reject);
  left->addWidget(Panel1);

  PanelRight = new QWidget(Splitter);
  auto* right = new QVBoxLayout(PanelRight);
  right->setContentsMargins(0, scaled(4), scaled(4), scaled(4));
  ShellListView = new QTreeView(PanelRight);
  ShellListView->setObjectName("ShellListView");
  ShellListView->setRootIsDecorated(false);
  ShellListView->setItemsExpandable(false);
  ShellListView->setSortingEnabled(true);
  ShellListView->setDragDropMode(QAbstractItemView::NoDragDrop);
  ShellListView->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::SelectedClicked);
  right->addWidget(ShellListView);
  FFileModel = new TFileListModel(this);
  FFileModel->setIconProvider(FIcons.get());
  FFileModel->setReadOnly(false);
  FFileModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
  ShellListView->setModel(FFileModel);
  ShellListView->sortByColumn(0, Qt::AscendingOrder);
  connect(Splitter, &QSplitter::splitterMoved, this, &TShellDirDialog::FitListColumns);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  QAction* create = PopupMenu->addAction(Q(TrDomain("dialogs", "Create folder")));
  create->setObjectName("miCreate");
  connect(create, &QAction::triggered, this, &TShellDirDialog::NewFolder);
  QAction* remove = PopupMenu->addAction(Q(TrDomain("dialogs", "Delete folder")));
  remove->setObjectName("miDelete");
  connect(remove, &QAction::triggered, this, &TShellDirDialog::DeleteFolder);
  PopupMenu->addSeparator();
  QAction* update = PopupMenu->addAction(Q(TrDomain("dialogs", "Update")));
  update->setObjectName("miUpdate");
  connect(update, &QAction::triggered, this, &TShellDirDialog::RefreshTree);
  PopupMenu->addAction(Q(TrDomain("dialogs", "Cancel")))->setObjectName("miCancel");

  FFollowTimer = new QTimer(this);
  FFollowTimer->setSingleShot(true);
  connect(FFollowTimer, &QTimer::timeout, this, &TShellDirDialog::FollowPathText);
  FVolumeTimer = new QTimer(this);
  FVolumeTimer->setInterval(20);
  connect(FVolumeTimer, &QTimer::timeout, this, &TShellDirDialog::TakeVolume);

  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  FRightWidth = scaled(kRightWidth);
  FLeftWidth = scaled(kDesignWidth) - FRightWidth - Splitter->handleWidth();
  Splitter->setSizes({FLeftWidth, FRightWidth});
  resize(scaled(kDesignWidth), scaled(kDesignHeight));

  RefreshTree();
  SetFormPosition(this, ScreenCenterPos, false);
}

TShellDirDialog::~TShellDirDialog() {
  // The models go before the icon provider that their reading threads may still ask.
  delete FFileModel;
  delete FTreeModel;
}

bool TShellDirDialog::Execute(const std::string& caption, std::string& folder) {
  return Execute(caption, TShellDirOptions{}, folder);
}

bool TShellDirDialog::Execute(const std::string& caption, const TShellDirOptions& options,
                              std::string& folder) {
  if (Hook()) {
    std::string answer = folder;
    if (!Hook()(caption, answer)) return false;
    folder = std::move(answer);
    return true;
  }
  setWindowTitle(Q(caption));
  FDefaultDir = options.homeDir;
  FFileView = options.fileView;
  const QDir::Filters hidden = options.hidden ? QDir::Hidden : QDir::Filters();
  FTreeModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot | hidden);
  FFileModel->setFilter(QDir::Files | QDir::System | QDir::NoDotAndDotDot | hidden);

  FillHistory();
  spbHome->setVisible(!FDefaultDir.empty());
  spbHome->setToolTip(Q(TrDomain("dialogs", "Default: ") + FDefaultDir) + " (" +
                      spbHome->shortcut().toString(QKeySequence::NativeText) + ")");
  spbNetwork->setEnabled(!NetworkShares().empty());
  // A folder that is not there is said so rather than shown as an empty tree.
  for (const auto& [button, path] :
       {std::pair{spbDesktop, UserDesktopFolder()}, std::pair{spbMyFiles, UserDocumentsFolder()}}) {
    const bool there = FolderExists(path);
    button->setEnabled(there);
    button->setToolTip(there ? Q(path)
                             : Q(FormatText(TrDomain("dialogs", "The folder %1 does not exist."),
                                            {path.empty() ? "~" : path})));
  }
  GoToFolder(folder);
  if (TreePath().empty()) SetPathText(CleanFolder(ExpandHomeFolder(folder)));
  cbxFiles->setVisible(FFileView);
  ShowFileList(FFileView && cbxFiles->isChecked());

  FResult.clear();
  if (exec() != QDialog::Accepted || FResult.empty()) return false;
  folder = FResult;
  return true;
}

// Needs a node that is both current and selected. A view can hold a current node without selecting
// it, and that must not count as the user's choice.
std::string TShellDirDialog::TreePath() const {
  const QModelIndex current = ShellTreeView->currentIndex();
  if (!current.isValid() || !ShellTreeView->selectionModel()->isSelected(current)) return {};
  return FTreeModel->filePath(current).toStdString();
}

QToolButton* TShellDirDialog::RootButton(TDirRoot root) const {
  switch (root) {
    case drDesktop:
      return spbDesktop;
    case drDocuments:
      return spbMyFiles;
    case drNetwork:
      return spbNetwork;
    case drComputer:
      break;
  }
  return spbComputer;
}

// The computer leaves `folder` empty, and "/" also stands in for a Desktop, Documents or network
// folder that does not exist, so the result is always usable as a tree root.
std::string TShellDirDialog::RootFolder(TDirRoot root) const {
  std::string folder;
  switch (root) {
    case drDesktop:
      folder = UserDesktopFolder();
      break;
    case drDocuments:
      folder = UserDocumentsFolder();
      break;
    case drNetwork:
      folder = CommonFolder(NetworkShares());
      break;
    case drComputer:
      break;
  }
  return FolderExists(folder) ? folder : "/";
}

void TShellDirDialog::SetRoot(TDirRoot root) {
  if (!RootButton(root)->isEnabled()) root = drComputer;
  FRoot = root;
  RootButton(root)->setChecked(true);
  const std::string folder = RootFolder(root);
  FTreeModel->setRootPath(Q(folder));
  // Below the computer "/" itself is the one top node; the other roots show their content.
  ShellTreeView->setRootIndex(folder == "/" ? QModelIndex() : FTreeModel->index(Q(folder)));
  UpdateState();
}

// Moves the selection and lets the selection model's signals carry it on to the box and the file
// list. An empty path, or one the model does not know, clears the selection.
void TShellDirDialog::SelectInTree(const std::string& folder) {
  const QModelIndex index = folder.empty() ? QModelIndex() : FTreeModel->index(Q(folder));
  if (!index.isValid()) {
    ShellTreeView->selectionModel()->clearSelection();
    ShellTreeView->setCurrentIndex(QModelIndex());
    // Called directly because clearing an already empty selection sends no signal, and the file
    // list and buttons must still be brought up to date.
    TreeSelectionChanged();
    return;
  }
  ShellTreeView->setCurrentIndex(index);
  ShellTreeView->scrollTo(index);
  ShellTreeView->expand(index);
  // The model reads folders in the background; the folders above appear only then.
  FPendingScroll = folder;
  // Restarts the time allowed for following, so each new selection gets the full kFollowLoadMs.
  FPendingSince.start();
}

// Runs at each report of the model and scrolls again each time. Success does not clear
// FPendingScroll, because a later batch of rows can push the folder out of view again. With a
// limit of 3000 ms, a report after 2900 ms still scrolls, while one after 3100 ms ends the
// following.
void TShellDirDialog::TreeFolderLoaded() {
  if (FPendingScroll.empty()) return;
  const QModelIndex index = FTreeModel->index(Q(FPendingScroll));
  // Given up when the user has gone elsewhere meanwhile, or once the folders have long
  // been read.
  if (!index.isValid() || ShellTreeView->currentIndex() != index ||
      FPendingSince.elapsed() > kFollowLoadMs) {
    FPendingScroll.clear();
    return;
  }
  ShellTreeView->scrollTo(index, QAbstractItemView::PositionAtCenter);
  ShellTreeView->expand(index);
}

// Finds a folder that can be shown, picks the root it lies under and selects it. An empty argument
// means the default folder; if that is empty too, the Desktop root is shown without a selection. A
// relative or missing folder is replaced by Documents, then home, then "/". The Desktop and
// Documents roots are not chosen for a given folder: one inside them is shown below the computer.
void TShellDirDialog::GoToFolder(std::string folder) {
  if (folder.empty()) folder = FDefaultDir;
  if (folder.empty()) {
    SetRoot(drDesktop);
    SelectInTree({});
    return;
  }
  // The "~" must be expanded first, since a path such as "~/a" would fail the test for an absolute
  // path below.
  folder = CleanFolder(ExpandHomeFolder(folder));
  if (!IsAbsolutePath(folder) || !FolderExists(folder)) {
    folder = UserDocumentsFolder();
    if (folder.empty()) folder = UserHomeFolder();
    if (folder.empty()) folder = "/";
  }
  const std::vector<std::string> shares = NetworkShares();
  const bool onNetwork = std::any_of(shares.begin(), shares.end(), [&](const std::string& share) {
    return IsInFolder(share, folder);
  });
  // The root comes before the selection: a node outside the view's root could be selected but not
  // seen.
  SetRoot(onNetwork ? drNetwork : drComputer);
  SelectInTree(folder);
}

// Belongs to one pair of model and selection model. setModel gives the view a new selection model,
// so RefreshTree has to call this after each setModel. The model's signals are queued so that
// scrolling and expanding start only after the model has finished its change.
void TShellDirDialog::ConnectTree() {
  // A click moves the current node before it selects it: both changes count.
  connect(ShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &TShellDirDialog::TreeSelectionChanged);
  connect(ShellTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TShellDirDialog::TreeSelectionChanged);
  // Rows arrive in batches after a folder has been read and are sorted later; each step may
  // move the selection.
  connect(FTreeModel, &QFileSystemModel::directoryLoaded, this, &TShellDirDialog::TreeFolderLoaded,
          Qt::QueuedConnection);
  connect(FTreeModel, &QAbstractItemModel::rowsInserted, this, &TShellDirDialog::TreeFolderLoaded,
          Qt::QueuedConnection);
  connect(FTreeModel, &QAbstractItemModel::layoutChanged, this, &TShellDirDialog::TreeFolderLoaded,
          Qt::QueuedConnection);
}

void TShellDirDialog::TreeSelectionChanged() {
  const std::string path = TreePath();
  // Only a move to another folder shows it: the model re-sorting its rows reports the same
  // selection again. While the tree follows typing, the text being typed stays as it is.
  const bool moved = path != FShownTreePath;
  FShownTreePath = path;
  if (moved && !FFollowingText && !path.empty()) SetPathText(path);
  // A hidden file list is not updated, which saves reading folders nobody sees; ShowFileList
  // catches up when the list appears.
  if (PanelRight->isVisible()) {
    const QString folder = Q(path.empty() ? TypedFolder() : path);
    ShellListView->setRootIndex(FFileModel->setRootPath(folder));
  }
  UpdateState();
}

void TShellDirDialog::SetPathText(const std::string& text) {
  // Setting the same text again would still move the cursor to the end, so equal text is left
  // alone.
  if (cbxSelectedDir->currentText() != Q(text)) cbxSelectedDir->setEditText(Q(text));
  UpdateState();
}

void TShellDirDialog::PathTextEdited() {
  UpdateState();
  // start() on a running timer begins the wait anew: with a delay of 300 ms, keys at 0, 100 and
  // 200 ms cause one follow at 500 ms. A negative delay counts as 0.
  FFollowTimer->start(std::max(0, FollowDelayMs));
}

// Moves the tree to the typed folder once it exists; until then the tree stays where it was. For
// "/usr/" the tree goes to "/usr" while the box keeps its trailing "/", so the user can go on
// typing "local".
void TShellDirDialog::FollowPathText() {
  const std::string folder = TypedFolder();
  if (folder.empty() || folder == TreePath()) return;
  // The selection signals arrive during GoToFolder, before it returns, so the flag covers exactly
  // the changes caused by typing. Without it TreeSelectionChanged would overwrite the text under
  // the cursor.
  FFollowingText = true;
  GoToFolder(folder);
  FFollowingText = false;
  UpdateState();
}

std::string TShellDirDialog::TypedFolder() const {
  const std::string text = cbxSelectedDir->currentText().toStdString();
  if (text.empty()) return {};
  const std::string folder = CleanFolder(ExpandHomeFolder(text));
  // The disk is asked at every call, so a folder removed since the last call gives "" now.
  return IsAbsolutePath(folder) && FolderExists(folder) ? folder : std::string();
}

void TShellDirDialog::UpdateState() {
  const std::string folder = TypedFolder();
  btbOK->setEnabled(!folder.empty());
  ShowVolume(folder);
  const bool selected = !TreePath().empty();
  for (QAction* action : PopupMenu->actions()) {
    if (action->objectName() == "miDelete") action->setEnabled(selected);
  }
}

void TShellDirDialog::ShowVolume(const std::string& folder) {
  if (folder == FVolumeFolder) return;
  FVolumeFolder = folder;
  laVolHint->clear();
  FVolumeQuery.reset();
  FVolumeTimer->stop();
  if (folder.empty() || !VolumeReader) return;
  auto query = std::make_shared<TVolumeQuery>();
  FVolumeQuery = query;
  // Left to run when the dialog goes first: the query is its own.
  std::thread([query, folder, reader = VolumeReader] {
    std::string text = reader(folder);
    const std::lock_guard lock(query->Lock);
    query->Text = std::move(text);
    query->Done = true;
  }).detach();
  FVolumeTimer->start();
}

void TShellDirDialog::TakeVolume() {
  std::string text;
  if (FVolumeQuery) {
    const std::lock_guard lock(FVolumeQuery->Lock);
    if (!FVolumeQuery->Done) return;
    text = FVolumeQuery->Text;
  }
  FVolumeQuery.reset();
  FVolumeTimer->stop();
  laVolHint->setText(Q(text));
}

// Shows or hides the right panel and changes the dialog's width with it, so that the tree keeps
// its size. With widths of 406 and 390 and a handle of 5, the dialog is asked to be 801 wide with
// the list and 406 without it.
void TShellDirDialog::ShowFileList(bool show) {
  // A child of a hidden dialog is never visible, so before exec() the state of the panel says
  // nothing and the layout is always set.
  if (show == PanelRight->isVisible() && isVisible()) return;
  if (show) {
    PanelRight->show();
    Splitter->setSizes({FLeftWidth, FRightWidth});
    resize(FLeftWidth + Splitter->handleWidth() + FRightWidth, height());
    const std::string path = TreePath().empty() ? TypedFolder() : TreePath();
    ShellListView->setRootIndex(FFileModel->setRootPath(Q(path)));
    FitListColumns();
  } else {
    // Widths are measured only on screen; otherwise the stored ones from the last time stay valid.
    if (PanelRight->isVisible() && isVisible()) {
      FLeftWidth = PanelLeft->width();
      FRightWidth = PanelRight->width();
    }
    PanelRight->hide();
    resize(FLeftWidth, height());
  }
  UpdateState();
}

// With a viewport of 420 pixels and characters of 7, units is 60 and the name gets 60 - 10 - 13 -
// 15 - 1 = 21, or 147 pixels. The spare unit keeps the columns narrower than the view. At 50 units
// the name would get 11 but is held at 16, and the list scrolls sideways.
void TShellDirDialog::FitListColumns() {
  if (!isVisible() || !PanelRight->isVisible()) return;
  // In average character widths; the name takes what the details leave.
  const int x = std::max(1, ShellListView->fontMetrics().averageCharWidth());
  const int units = ShellListView->viewport()->width() / x;
  const int details[] = {10, 13, 15};
  const int name = std::max(units - details[0] - details[1] - details[2] - 1, 16);
  ShellListView->setColumnWidth(0, name * x);
  for (int i = 0; i < 3; ++i) ShellListView->setColumnWidth(i + 1, details[i] * x);
}

// Clearing the box also erases its text, and the first item added becomes the current one, so the
// text is saved before and restored after. Signals are blocked to hide these steps from listeners.
void TShellDirDialog::FillHistory() {
  const QString text = cbxSelectedDir->currentText();
  cbxSelectedDir->blockSignals(true);
  cbxSelectedDir->clear();
  for (const std::string& entry : DirList) cbxSelectedDir->addItem(Q(entry));
  cbxSelectedDir->setEditText(text);
  cbxSelectedDir->blockSignals(false);
}

void TShellDirDialog::btbOKClick() {
  // Read again instead of relying on the button's state, because the folder may have vanished
  // since UpdateState enabled it.
  const std::string folder = TypedFolder();
  if (folder.empty()) return;
  auto same = std::find(DirList.begin(), DirList.end(), folder);
  if (same != DirList.end()) DirList.erase(same);
  // Leaves room for the new entry: 15 entries shrink to 14 and the insertion makes 15 again. A
  // folder already in the list was erased just before, so choosing it again drops no other entry.
  if (DirList.size() >= kHistorySize) DirList.resize(kHistorySize - 1);
  DirList.insert(DirList.begin(), folder);
  FillHistory();
  // Must be set before accept(), since Execute reads it as soon as exec() returns.
  FResult = AddSeparator(folder);
  accept();
}

void TShellDirDialog::spbUpClick() {
  const std::string path = TreePath();
  if (path.empty()) {
    SetRoot(drComputer);
  } else {
    const std::string parent = ParentFolder(path);
    // Leaving the tree of the Desktop, Documents or Network root goes on below the computer.
    const std::string root = RootFolder(FRoot);
    // The root folder of such a tree is not a node in it, so it cannot be selected there. With the
    // root "/home/a/Desktop", going up from "/home/a/Desktop/x/y" stays in that tree, but going up
    // from "/home/a/Desktop/x" switches to the computer first.
    if (FRoot != drComputer && (parent == root || !IsInFolder(root, parent))) SetRoot(drComputer);
    SelectInTree(parent);
  }
  ShellTreeView->setFocus();
}

// Checks the default folder itself, because GoToFolder would silently show Documents instead of a
// missing one.
void TShellDirDialog::spbHomeClick() {
  if (FolderExists(FDefaultDir)) {
    GoToFolder(FDefaultDir);
  } else {
    PathError(SafeFormat(TrDomain("dialogs", "Directory not found:\r\n%s!"), {FDefaultDir}));
    // History entries are stored in clean form, so the default folder has to be cleaned to match
    // one.
    std::erase(DirList, CleanFolder(FDefaultDir));
    FillHistory();
  }
  ShellTreeView->setFocus();
}

void TShellDirDialog::NewFolder() {
  // The tree's selection takes precedence; the typed folder serves only when nothing is selected.
  const std::string base = TreePath().empty() ? TypedFolder() : TreePath();
  if (base.empty()) return;
  std::string name;
  if (!InputText(MainFormCenterPos, base, TrDomain("dialogs", "New subdirectory:"), name)) return;
  if (!IsValidFolderName(name)) {
    PathError(SafeFormat(TrDomain("dialogs", "Invalid directory name:\r\n%s!"), {name}));
  } else if (const std::string path = AddSeparator(base) + name; CreateFolders(path)) {
    // Selects the new folder, which also puts its path into the box, ready for OK.
    GoToFolder(path);
  } else {
    PathError(SafeFormat(TrDomain("dialogs", "Could not create directory:\r\n%s!"), {path}));
  }
  ShellTreeView->setFocus();
}

void TShellDirDialog::DeleteFolder() {
  const std::string path = TreePath();
  if (path.empty()) return;
  std::string guarded;
  switch (GuardFolder(path, guarded)) {
    case fgFree:
      break;
    case fgInvalid:
      PathError(SafeFormat(TrDomain("dialogs", "Error deleting directory:\r\n%s!"), {path}));
      return;
    case fgRoot:
      PathError(TrDomain("dialogs", "The root directory cannot be deleted!"));
      return;
    case fgHome:
      PathError(
          SafeFormat(TrDomain("dialogs", "The home directory cannot be deleted:\r\n%s!"), {path}));
      return;
    case fgStandard:
      PathError(SafeFormat(TrDomain("dialogs", "A standard directory cannot be deleted:\r\n%s!"),
                           {path}));
      return;
    case fgHoldsProtected:
      PathError(
          SafeFormat(TrDomain("dialogs", "This directory holds %s and cannot be deleted:\r\n%s!"),
                     {guarded, path}));
      return;
  }
  const int answer = ShowSelectDialog(
      TrDomain("dialogs", "Delete directory"),
      SafeFormat(TrDomain("dialogs", "Delete \"%s\""), {path}), mtConfirmation, cfBold,
      {TrDomain("dialogs", "&Definitely"), TrDomain("dialogs", "To &trash")}, "", 0, -1, "");
  if (answer < 0) return;
  spbUpClick();
  if ((answer & 0xFF) == 1) {
    if (ShellDeleteFolder(path, true) == 0)
      PathInfo(SafeFormat(TrDomain("dialogs", "%s moved to Trash!"), {path}));
    else
      PathError(SafeFormat(TrDomain("dialogs", "Error deleting directory:\r\n%s!"), {path}));
  } else {
    TDeleteCounts counts;
    if (DeleteFolderTree(path, counts) && counts.errors == 0)
      PathInfo(SafeFormat(TrDomain("dialogs", "%u directories with %u files deleted!"),
                          {counts.folders, counts.files}));
    else
      PathError(SafeFormat(TrDomain("dialogs", "Error deleting directory:\r\n%s!"), {path}));
  }
  RefreshTree();
}

void TShellDirDialog::RefreshTree() {
  const std::string path = TreePath();
  QFileSystemModel* old = FTreeModel;
  QItemSelectionModel* oldSelection = ShellTreeView->selectionModel();
  FTreeModel = new QFileSystemModel(this);
  FTreeModel->setIconProvider(FIcons.get());
  FTreeModel->setFilter(old ? old->filter() : QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
  FTreeModel->setReadOnly(true);
  ShellTreeView->setModel(FTreeModel);
  for (int column = 1; column < FTreeModel->columnCount(); ++column)
    ShellTreeView->hideColumn(column);
  ConnectTree();
  delete oldSelection;
  delete old;
  SetRoot(FRoot);
  if (!path.empty()) SelectInTree(FolderExists(path) ? path : ParentFolder(path));
}

// Selects the node under the mouse so that the menu's commands apply to it. A click beside the
// nodes keeps the present selection. `pos` is in viewport coordinates, hence the mapping through
// the viewport.
void TShellDirDialog::TreeContextMenu(const QPoint& pos) {
  const QModelIndex index = ShellTreeView->indexAt(pos);
  if (index.isValid())
    ShellTreeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  // Selecting the node that is already selected sends no signal, so the state of the menu's
  // commands is refreshed here.
  TreeSelectionChanged();
  PopupMenu->exec(ShellTreeView->viewport()->mapToGlobal(pos));
}

void TShellDirDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  KeepOnWorkArea(this);
  if (const std::string folder = TypedFolder(); !folder.empty() && folder != TreePath())
    GoToFolder(folder);
  // The view has its size only now: scroll the selection into view once more.
  FPendingScroll = TreePath();
  FPendingSince.start();
  // A zero timer fires once control is back in the event loop, when the pending layout work can be
  // done.
  QTimer::singleShot(0, this, &TShellDirDialog::TreeFolderLoaded);
  ShellTreeView->setFocus();
  QTimer::singleShot(0, this, &TShellDirDialog::FitListColumns);
}

// Only watches: the event is passed on, so the view still scrolls and selects as usual.
bool TShellDirDialog::eventFilter(QObject* watched, QEvent* event) {
  // Once the user scrolls or clicks, the tree no longer pulls the selection back into view.
  if (watched == ShellTreeView->viewport() &&
      (event->type() == QEvent::Wheel || event->type() == QEvent::MouseButtonPress))
    FPendingScroll.clear();
  return QDialog::eventFilter(watched, event);
}

void TShellDirDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FitListColumns();
}

// Enter is consumed even while OK is disabled, so it does not reach QDialog's own handling of the
// default button. F5 counts only without modifier keys, and other keys, such as Escape to cancel,
// go to the base class.
void TShellDirDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter) {
    // Only a folder that exists can be chosen, whichever way.
    if (btbOK->isEnabled()) btbOK->click();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    RefreshTree();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Handing back the previous hook lets a caller reinstall it later, so hooks can be nested.
TShellDirHook SetShellDirHook(TShellDirHook hook) { return std::exchange(Hook(), std::move(hook)); }

}  // namespace tlm
