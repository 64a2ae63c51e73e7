/*
 * Checks the folder dialog against real folders in a temporary tree, from typing a path to
 * creating and deleting folders. The fixture points the home and trash variables into that tree
 * before it builds the dialog, and a test either works on the closed dialog or opens it through
 * Run, which queues the user's actions and then blocks in Execute. Hooks answer the message,
 * selection and input boxes and record what was asked. Path box, tree, history and volume line
 * show the same folder in different ways, and part of that arrives late from timers or threads, so
 * several checks wait for it.
 */
#include "ui/shelldirdlg.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "core/env_guard.h"
#include "core/folder_lock.h"
#include "env/translate.h"
#include "modal_driver.h"
#include "ui/inputstring.h"
#include "ui/msgdialogs.h"
#include "ui/selectdlg.h"

namespace tlm {
namespace {

namespace fs = std::filesystem;

// The temporary stream is closed at the end of the statement, so the file is complete on return.
// The parent folder must exist, as a failure to open is not reported.
void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

// A home folder of its own, so that the dialog's guards and the trash look at nothing of
// the machine's.
class ShellDir : public ::testing::Test {
 protected:
  // The order matters: the folders exist and the environment points at them before the dialog is
  // constructed, so it cannot pick up the real home folder.
  void SetUp() override {
    // The process id and the test's name keep test programs running side by side out of each
    // other's folders.
    root_ = fs::path(testing::TempDir()) /
            ("tallowmere_dirdlg_" + std::to_string(getpid()) + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    home_ = (root_ / "home").string();
    data_ = (root_ / "data").string();
    fs::create_directories(root_ / "home/Documents");
    fs::create_directories(root_ / "home/.local/share");
    fs::create_directories(root_ / "data/a/b");
    // Cleared first, so that a desktop or documents folder set on the machine cannot show through.
    // Only the home and the data folder are then set again.
    for (const char* name : kVariables) unsetenv(name);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
    dialog_ = std::make_unique<TShellDirDialog>();
    // The tree follows typing after a pause of this length. One millisecond keeps the tests quick.
    dialog_->FollowDelayMs = 1;
  }
  void TearDown() override {
    // The dialog goes first, while the folders it shows still exist. The error code keeps a failed
    // removal from throwing.
    dialog_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  QLineEdit* PathEdit() const { return dialog_->cbxSelectedDir->lineEdit(); }

  // Runs Execute at `start`; `drive` acts on the open dialog as a user would.
  bool Run(std::string& folder, std::function<void(TShellDirDialog*)> drive) {
    // Queued before Execute, which does not return until the dialog is closed.
    test::WhenModalOpens([this, drive](QWidget* modal) {
      ASSERT_EQ(modal, dialog_.get());
      drive(dialog_.get());
      // Closes a dialog that `drive` left open, as Execute would otherwise never return. Values of
      // the open dialog must therefore be read inside `drive`.
      if (dialog_->isVisible()) QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    });
    return dialog_->Execute("Directory for circuit files", folder);
  }

  // Sends real key events instead of setting the text, so that the dialog reacts to each character
  // as it does for a user. An empty text just clears the box.
  void TypeInPathBox(const std::string& text) {
    PathEdit()->setFocus();
    QTest::keyClick(PathEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(PathEdit(), Qt::Key_Delete);
    QTest::keyClicks(PathEdit(), QString::fromStdString(text));
  }

  // Finds the item by its object name, which does not change with the language. A disabled item
  // fails the test, since triggering it would do nothing.
  void TriggerMenu(const char* name) {
    for (QAction* action : dialog_->PopupMenu->actions()) {
      if (action->objectName() == name) {
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
        return;
      }
    }
    FAIL() << "no menu item " << name;
  }

  static constexpr const char* kVariables[] = {
      "HOME",           "XDG_CONFIG_HOME",   "XDG_DATA_HOME",   "XDG_STATE_HOME",
      "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR"};
  // Declared before the dialog, so it is constructed earlier and destroyed later.
  test::EnvGuard env_{{std::begin(kVariables), std::end(kVariables)}};
  fs::path root_;
  std::string home_, data_;
  std::unique_ptr<TShellDirDialog> dialog_;
};

TEST_F(ShellDir, TypedFolderComesBackAbsoluteWithSeparator) {
  fs::create_directories(root_ / "home/work");
  // Repeated separators and dot steps are resolved and a leading ~ becomes the home folder. The
  // result ends in exactly one separator, also for the root, which stays "/".
  const struct {
    std::string typed, result;
  } cases[] = {
      {data_ + "/a", data_ + "/a/"},
      {data_ + "/a/", data_ + "/a/"},
      {data_ + "//a/./b/..", data_ + "/a/"},
      {"~/work", home_ + "/work/"},
      {"~", home_ + "/"},
      {"/", "/"},
  };
  // The same dialog runs through the cases, so its history grows from one to the next.
  for (const auto& c : cases) {
    std::string folder = data_;
    EXPECT_TRUE(Run(folder, [&](TShellDirDialog*) {
      TypeInPathBox(c.typed);
      QTest::keyClick(PathEdit(), Qt::Key_Return);
    })) << c.typed;
    EXPECT_EQ(folder, c.result) << c.typed;
  }
  // Each choice went to the top of the history, a repeated one only once.
  ASSERT_EQ(dialog_->History().size(), 4u);
  EXPECT_EQ(dialog_->History()[0], "/");
  EXPECT_EQ(dialog_->History()[3], data_ + "/a");
}

TEST_F(ShellDir, HistoryKeepsTheLatestFifteen) {
  // Sixteen folders are one more than the history holds, so f0, the oldest, drops out and f1
  // becomes the last entry.
  for (int i = 0; i < 16; ++i) {
    const std::string name = data_ + "/f" + std::to_string(i);
    fs::create_directories(name);
    std::string folder = data_;
    ASSERT_TRUE(Run(folder, [&](TShellDirDialog*) {
      TypeInPathBox(name);
      QTest::keyClick(PathEdit(), Qt::Key_Return);
    }));
  }
  const auto& history = dialog_->History();
  ASSERT_EQ(history.size(), 15u);
  EXPECT_EQ(history.front(), data_ + "/f15");
  EXPECT_EQ(history.back(), data_ + "/f1");
  EXPECT_EQ(dialog_->cbxSelectedDir->count(), 15);
  EXPECT_EQ(dialog_->cbxSelectedDir->itemText(0).toStdString(), data_ + "/f15");

  // A history entry picked from the list is where the tree goes.
  std::string folder = data_, tree;
  Run(folder, [&](TShellDirDialog* d) {
    // Alt+Down opens the list, Down goes one entry below f15, and Return takes f14. The tree is
    // read before Run closes the dialog.
    d->cbxSelectedDir->setFocus();
    QTest::keyClick(d->cbxSelectedDir, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(d->cbxSelectedDir->view(), Qt::Key_Down);
    QTest::keyClick(d->cbxSelectedDir->view(), Qt::Key_Return);
    tree = d->TreePath();
  });
  EXPECT_EQ(tree, data_ + "/f14");
}

TEST_F(ShellDir, RefreshKeepsTheSelectionAndTheVolumeLine) {
  std::string folder = data_ + "/a", before, after, followed, volume, noVolume;
  Run(folder, [&](TShellDirDialog* d) {
    before = d->TreePath();
    // Created behind the dialog's back, so that F5 has something new to read while the selection
    // has to stay.
    fs::create_directories(root_ / "data/a/new");
    QTest::keyClick(d->ShellTreeView, Qt::Key_F5);
    after = d->TreePath();
    // Read on a thread of its own.
    QTRY_VERIFY(!d->laVolHint->text().isEmpty());
    volume = d->laVolHint->text().toStdString();
    // The refreshed tree still reports to the path box.
    d->GoToFolder(data_ + "/a/new");
    followed = PathEdit()->text().toStdString();
    // The line is read straight after typing, without a wait: for a folder that does not exist it
    // has to be empty at once.
    TypeInPathBox(data_ + "/missing");
    noVolume = d->laVolHint->text().toStdString();
  });
  EXPECT_EQ(before, data_ + "/a");
  EXPECT_EQ(after, data_ + "/a");
  EXPECT_EQ(followed, data_ + "/a/new");
  // The sizes depend on the machine, so only the fixed words between them are compared.
  EXPECT_NE(volume.find(" free of "), std::string::npos) << volume;
  EXPECT_EQ(noVolume, "");
}

// The tree and the file list show a folder by the names and kinds of its entries alone: a read
// of /proc/kmsg, or of a file on a hung share, would never return.
TEST_F(ShellDir, NoFileIsOpenedToShowAFolder) {
  // The files are chosen to tempt a reader. Two have no extension, so their type could be told
  // only from their content, and the .directory file names an icon.
  const fs::path folder = root_ / "data/files";
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "kmsg") << "%PDF-1.4\n";
  std::ofstream(folder / "script") << "#!/bin/sh\n";
  std::ofstream(folder / "c.nwd") << "[Global]\n";
  std::ofstream(folder / "sub/.directory") << "[Desktop Entry]\nIcon=folder-red\n";
  // Non-blocking, so that the read loop below ends when no event is left instead of waiting for
  // another. The watches are added after the files were written, so that writing them leaves no
  // events.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // A watch covers the entries directly in its folder but not those of subfolders, hence one for
  // each of the two.
  for (const fs::path& f : {folder, folder / "sub"})
    ASSERT_GE(inotify_add_watch(watch, f.c_str(), IN_OPEN | IN_ACCESS), 0);

  std::string start = folder.string();
  Run(start, [&](TShellDirDialog* d) {
    if (!d->cbxFiles->isChecked()) QTest::mouseClick(d->cbxFiles, Qt::LeftButton, {}, {6, 6});
    const QAbstractItemModel* files = d->ShellListView->model();
    const QModelIndex root = d->ShellListView->rootIndex();
    // Three rows for kmsg, script and c.nwd: the list leaves out the folder sub, which appears in
    // the tree instead.
    QTRY_COMPARE(files->rowCount(root), 3);
    d->ShellTreeView->expand(d->ShellTreeView->currentIndex());
    // Every icon and type the views can ask for, and time for the reading threads.
    for (int row = 0; row < files->rowCount(root); ++row) {
      files->data(files->index(row, 0, root), Qt::DecorationRole);
      // Column 2 of a file system model is the type, the value most likely to need a look into the
      // file.
      files->data(files->index(row, 2, root), Qt::DisplayRole);
    }
    const QAbstractItemModel* tree = d->ShellTreeView->model();
    const QModelIndex current = d->ShellTreeView->currentIndex();
    QTRY_COMPARE(tree->rowCount(current), 1);
    tree->data(tree->index(0, 0, current), Qt::DecorationRole);
    tree->data(tree->index(0, 2, current), Qt::DisplayRole);
    // An opening by a background thread could come after the last call above, so it gets time to
    // happen before the events are counted.
    QTest::qWait(300);
  });

  std::vector<std::string> opened;
  // Aligned for the event structure, because the events are read in place. The size holds many
  // events, and at least one with the longest file name.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      // Events on the watched folder itself carry no name, and folders have to be opened to be
      // listed. What remains are openings and reads of files.
      if (e->len > 0 && !(e->mask & IN_ISDIR)) opened.emplace_back(e->name);
      // Events vary in length: the fixed header is followed by `len` bytes of name, padding
      // included.
      p += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  // The message after << is evaluated only on failure, so front() is never called on an empty
  // list.
  EXPECT_TRUE(opened.empty()) << opened.front();
}

// A volume that answers late (a slow network share) leaves the dialog working, and its late
// answer does not replace the line of the folder shown meanwhile.
TEST_F(ShellDir, TheVolumeLineNeverHoldsUpTheDialog) {
  std::promise<void> release;
  // Shared because the reader is stored as a copyable function object, and a plain future cannot
  // be copied.
  std::shared_future<void> released = release.get_future().share();
  const std::string slow = data_ + "/a";
  // Stands in for the real query. For the slow folder it blocks its thread until the test lets go;
  // other folders are answered at once.
  dialog_->VolumeReader = [slow, released](const std::string& folder) {
    if (folder != slow) return std::string("1 GiB free of 2 GiB");
    released.wait();
    return std::string("late");
  };
  std::string start = slow, followed, shown;
  Run(start, [&](TShellDirDialog* d) {
    // The dialog is open and usable although the answer for its start folder is still held back.
    EXPECT_EQ(d->laVolHint->text(), "");
    TypeInPathBox(data_ + "/a/b");
    QTRY_COMPARE(QString::fromStdString(d->TreePath()), QString::fromStdString(data_ + "/a/b"));
    QTRY_COMPARE(d->laVolHint->text(), QStringLiteral("1 GiB free of 2 GiB"));
    // Only now does the answer for data/a come, when the dialog already shows data/a/b. The wait
    // gives it time to reach the line, where it must be dropped.
    release.set_value();
    QTest::qWait(100);
    shown = d->laVolHint->text().toStdString();
  });
  EXPECT_EQ(shown, "1 GiB free of 2 GiB");
}

TEST_F(ShellDir, EnterIsRefusedUntilThePathIsAnExistingFolder) {
  Touch(root_ / "data/file.nwd");
  // A folder that is not there, a file, a relative path, and a ~ followed by a name, which is not
  // taken for the home folder.
  for (const std::string& typed :
       {data_ + "/missing", data_ + "/file.nwd", std::string("data/a"), std::string("~x")}) {
    std::string folder = data_;
    bool okEnabled = true, stillOpen = false;
    EXPECT_FALSE(Run(folder, [&](TShellDirDialog* d) {
      TypeInPathBox(typed);
      okEnabled = d->btbOK->isEnabled();
      // Return in the path box and Enter in the tree are two ways to accept, and both have to be
      // refused. `stillOpen` is read before Run sends its Escape.
      QTest::keyClick(PathEdit(), Qt::Key_Return);
      QTest::keyClick(d->ShellTreeView, Qt::Key_Enter);
      stillOpen = d->isVisible();
    })) << typed;
    EXPECT_FALSE(okEnabled) << typed;
    EXPECT_TRUE(stillOpen) << typed;
    // A cancelled dialog leaves the caller's folder as it was.
    EXPECT_EQ(folder, data_) << typed;
  }
  EXPECT_TRUE(dialog_->History().empty());
}

TEST_F(ShellDir, TypingIsNeverRewrittenWhileTheTreeFollows) {
  fs::create_directories(fs::path(home_) / "Documents/circuits");
  // Texts that name a folder differently from the tree's own path for it; after the typed
  // prefixes of `checks` the tree stands at the folder they name.
  const struct {
    std::string typed;
    std::vector<std::pair<std::string, std::string>> checks;
    std::string result;
  } cases[] = {
      {"~/Documents/circuits",
       {{"~", home_},
        {"~/", home_},
        {"~/Documents/", home_ + "/Documents"},
        {"~/Documents/circuits", home_ + "/Documents/circuits"}},
       home_ + "/Documents/circuits/"},
      {data_ + "//a/./b",
       {{data_ + "/", data_},
        {data_ + "//a", data_ + "/a"},
        {data_ + "//a/.", data_ + "/a"},
        {data_ + "//a/./b", data_ + "/a/b"}},
       data_ + "/a/b/"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rewritten, wrongTree;
    // Starts at the root, away from the folders checked, so that the tree has to move to get
    // there.
    std::string folder = "/";
    EXPECT_TRUE(Run(folder, [&](TShellDirDialog* d) {
      TypeInPathBox("");
      // One key at a time, with a wait after each. The tree's selection changes while the text is
      // unfinished, and that is when it could write its own form of the path back into the box.
      for (std::size_t i = 0; i < c.typed.size(); ++i) {
        QTest::keyClicks(PathEdit(), QString(QChar(c.typed[i])));
        QTest::qWait(15);  // past the pause, so the tree follows each folder as it appears
        const std::string typed = c.typed.substr(0, i + 1);
        // Most prefixes name no folder that matters here, so the tree is checked only at those
        // listed for the case.
        for (const auto& [prefix, tree] : c.checks) {
          // A loaded machine may take longer to read the folders.
          if (prefix == typed &&
              !QTest::qWaitFor([&, tree = tree] { return d->TreePath() == tree; }, 3000))
            wrongTree.push_back(typed + ": " + d->TreePath());
        }
        // The cursor is checked as well: setting the same text again could leave the text equal
        // but move the cursor.
        if (PathEdit()->text().toStdString() != typed ||
            PathEdit()->cursorPosition() != static_cast<int>(typed.size()))
          rewritten.push_back(typed + " -> " + PathEdit()->text().toStdString());
      }
      QTest::keyClick(PathEdit(), Qt::Key_Return);
    })) << c.typed;
    EXPECT_TRUE(rewritten.empty()) << rewritten.front();
    EXPECT_TRUE(wrongTree.empty()) << wrongTree.front();
    EXPECT_EQ(folder, c.result);
  }
}

TEST_F(ShellDir, ARightClickSelectsAndThePathBoxShowsIt) {
  std::string folder = data_ + "/a/b", shown, selected;
  Run(folder, [&](TShellDirDialog* d) {
    auto* model = qobject_cast<QFileSystemModel*>(d->ShellTreeView->model());
    const QModelIndex a = model->index(QString::fromStdString(data_ + "/a"));
    // Scrolled into view first, as a click outside the visible part would miss the item. The click
    // goes to the viewport, which receives the mouse events of an item view.
    d->ShellTreeView->scrollTo(a);
    const QPoint at = d->ShellTreeView->visualRect(a).center();
    QTest::mouseClick(d->ShellTreeView->viewport(), Qt::RightButton, Qt::NoModifier, at);
    shown = PathEdit()->text().toStdString();
    selected = d->TreePath();
  });
  EXPECT_EQ(selected, data_ + "/a");
  EXPECT_EQ(shown, data_ + "/a");
}

TEST_F(ShellDir, DeletesForGoodWithCountsAndKeepsBarsInPaths) {
  // The bar in the name must come through the question and the messages as an ordinary character.
  const fs::path base = root_ / "data/old|set";
  fs::create_directories(base / "one");
  fs::create_directories(base / "two");
  for (const char* file : {"1.nwd", "2.nwd", "one/3.nwd", "two/4.nwd", "two/5.nwd"})
    Touch(base / file);
  // A read-only file must not stop the deletion: removing an entry depends on the rights of its
  // folder, not on those of the file.
  fs::permissions(base / "two/5.nwd", fs::perms::owner_read);

  std::vector<TSelectRequest> asked;
  // The answer is the index of the button, 0 for the first and 1 for the second, as in the array
  // compared below.
  TScopedSelectDialogHook select([&](const TSelectRequest& r) {
    asked.push_back(r);
    return 0;  // "Definitely"
  });
  std::vector<TMessageBoxRequest> shown;
  TScopedMessageBoxHook boxes([&](const TMessageBoxRequest& r) {
    shown.push_back(r);
    return mrOk;
  });
  dialog_->GoToFolder(base.string());
  ASSERT_EQ(dialog_->TreePath(), base.string());
  TriggerMenu("miDelete");

  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Delete directory");
  EXPECT_EQ(asked[0].caption, "Delete \"" + base.string() + "\"");
  EXPECT_EQ(asked[0].captionFormat, TCaptionStyles(cfBold));
  EXPECT_EQ(asked[0].buttons, (TButtonArray{"&Definitely", "To &trash"}));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, mtInformation);
  EXPECT_EQ(shown[0].title, "Information");
  // The chosen folder counts too: old|set, one and two make three directories, with two files at
  // the top, one in one and two in two.
  EXPECT_EQ(shown[0].text, "3 directories with 5 files deleted!");
  EXPECT_FALSE(fs::exists(base));
  // After the deletion the tree stands at the parent folder.
  EXPECT_EQ(dialog_->TreePath(), data_);

  // A path with a bar in an error message stays whole.
  fs::create_directories(base / "locked");
  Touch(base / "locked/stays.nwd");
  test::TFolderLock lock(base / "locked");
  // Some environments offer no way to make a folder undeletable. The deletion above has been
  // checked by then, so only the error case is skipped.
  if (!lock.Locked()) GTEST_SKIP() << "no way to lock a folder here";
  shown.clear();
  dialog_->GoToFolder(base.string());
  TriggerMenu("miDelete");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].type, mtError);
  EXPECT_EQ(shown[0].title, "Error");
  // The message names the folder the user chose, not the locked one inside it that caused the
  // failure.
  EXPECT_EQ(shown[0].text, "Error deleting directory:\r\n" + base.string() + "!");
  EXPECT_TRUE(fs::exists(base / "locked/stays.nwd"));
}

TEST_F(ShellDir, CancelledDeletionChangesNothing) {
  const fs::path base = root_ / "data/a";
  int asked = 0, shown = 0;
  TScopedSelectDialogHook select([&](const TSelectRequest& r) {
    ++asked;
    // No button is preselected, so pressing Return without thinking does not delete anything. The
    // answer -1 stands for cancelling.
    EXPECT_EQ(r.preSelection, -1);  // the focus on Cancel
    return -1;
  });
  TScopedMessageBoxHook boxes([&](const TMessageBoxRequest&) {
    ++shown;
    return mrOk;
  });
  dialog_->GoToFolder(base.string());
  TriggerMenu("miDelete");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(fs::exists(base / "b"));
  EXPECT_EQ(dialog_->TreePath(), base.string());
}

TEST_F(ShellDir, MovesToTheTrash) {
  const fs::path base = root_ / "data/a";
  // Index 1 is the second button, "To trash".
  TScopedSelectDialogHook select([](const TSelectRequest&) { return 1; });
  std::vector<TMessageBoxRequest> shown;
  TScopedMessageBoxHook boxes([&](const TMessageBoxRequest& r) {
    shown.push_back(r);
    return mrOk;
  });
  dialog_->GoToFolder(base.string());
  TriggerMenu("miDelete");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, base.string() + " moved to Trash!");
  EXPECT_FALSE(fs::exists(base));
  // The trash lies below the data folder set in SetUp, in Trash/files as on other Linux desktops.
  // Finding b inside shows that the folder was moved with its content.
  EXPECT_TRUE(fs::exists(fs::path(home_) / ".local/share/Trash/files/a/b"));
}

TEST_F(ShellDir, GuardedFoldersAreRefusedBeforeAnyQuestion) {
  const struct {
    std::string folder, message;
  } cases[] = {
      {"/", "The root directory cannot be deleted!"},
      {home_, "The home directory cannot be deleted:\r\n" + home_ + "!"},
      {home_ + "/Documents", "A standard directory cannot be deleted:\r\n" + home_ + "/Documents!"},
      {data_ + "/a",
       "This directory holds " + data_ + "/a/b and cannot be deleted:\r\n" + data_ + "/a!"},
      {root_.string(),
       "This directory holds " + home_ + " and cannot be deleted:\r\n" + root_.string() + "!"},
  };
  // Downloads configured below a folder of its own.
  setenv("XDG_DOWNLOAD_DIR", (data_ + "/a/b").c_str(), 1);
  int asked = 0;
  // Counts the questions; the guards have to refuse before any is asked, so the count must stay at
  // 0.
  TScopedSelectDialogHook select([&](const TSelectRequest&) { return ++asked, 0; });
  std::vector<std::string> shown;
  TScopedMessageBoxHook boxes([&](const TMessageBoxRequest& r) {
    shown.push_back(r.text);
    return mrOk;
  });
  for (const auto& c : cases) {
    shown.clear();
    dialog_->GoToFolder(c.folder);
    // Fatal on purpose: the deletion acts on the tree's selection, so it must not be triggered
    // while the tree stands at some other folder.
    ASSERT_EQ(dialog_->TreePath(), c.folder);
    TriggerMenu("miDelete");
    EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.folder;
  }
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(fs::exists(fs::path(home_) / "Documents"));
}

TEST_F(ShellDir, NewFolderRefusesNamesThatAreNoFolderOfTheirOwn) {
  const std::string base = data_ + "/a";
  std::string answer;
  std::vector<TInputTextRequest> asked;
  // Enters `answer` and confirms. The box has to open empty each time, also after a refused name.
  TScopedInputTextHook input([&](const TInputTextRequest& r, std::string& text) {
    asked.push_back(r);
    EXPECT_EQ(text, "");
    text = answer;
    return true;
  });
  std::vector<std::string> shown;
  TScopedMessageBoxHook boxes([&](const TMessageBoxRequest& r) {
    shown.push_back(r.text);
    return mrOk;
  });
  // An empty name and the dot names mean no new folder, and a separator would put it somewhere
  // other than directly below the selected one.
  for (const char* bad : {"", ".", "..", "x/y", "../escape"}) {
    shown.clear();
    answer = bad;
    dialog_->GoToFolder(base);
    TriggerMenu("miCreate");
    EXPECT_EQ(shown, std::vector<std::string>{"Invalid directory name:\r\n" + answer + "!"}) << bad;
  }
  // The single entry is b from SetUp, so none of the refused names left anything behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(base), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(root_ / "data/escape"));

  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].title, base);
  EXPECT_EQ(asked[0].description, "New subdirectory:");

  shown.clear();
  // Spaces and a bar are allowed in a name. This time the button of the open dialog is used
  // instead of the menu, and the new folder becomes the selection.
  answer = "new | folder";
  std::string folder = base, selected;
  Run(folder, [&](TShellDirDialog* d) {
    QTest::mouseClick(d->spbNew, Qt::LeftButton);
    selected = d->TreePath();
  });
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(fs::is_directory(base + "/new | folder"));
  EXPECT_EQ(selected, base + "/new | folder");
}

TEST_F(ShellDir, HomeButtonOnlyWithAFolderThatExists) {
  std::string folder = data_;
  bool visible = true;
  Run(folder, [&](TShellDirDialog* d) { visible = d->spbHome->isVisible(); });
  EXPECT_FALSE(visible);

  TShellDirOptions options;
  // The button follows this option and not the HOME variable, which is set in both runs.
  options.homeDir = data_ + "/a";
  std::vector<std::string> shown;
  TScopedMessageBoxHook boxes([&](const TMessageBoxRequest& r) {
    shown.push_back(r.text);
    return mrOk;
  });
  std::string tree;
  // Run has no parameter for options, so the steps are queued here directly and have to close the
  // dialog themselves.
  test::WhenModalOpens([&](QWidget*) {
    visible = dialog_->spbHome->isVisible();
    QTest::mouseClick(dialog_->spbHome, Qt::LeftButton);
    tree = dialog_->TreePath();
    // Removed while the dialog is open: the button is still there, and its second click has to
    // report the missing folder.
    fs::remove_all(options.homeDir);
    QTest::mouseClick(dialog_->spbHome, Qt::LeftButton);
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
  });
  folder = data_;
  // Browsing folders must not change the process's working folder, on which relative paths
  // elsewhere depend.
  const fs::path workingFolder = fs::current_path();
  EXPECT_FALSE(dialog_->Execute("x", options, folder));
  EXPECT_EQ(fs::current_path(), workingFolder);
  EXPECT_TRUE(visible);
  EXPECT_EQ(tree, options.homeDir);
  EXPECT_EQ(shown, std::vector<std::string>{"Directory not found:\r\n" + options.homeDir + "!"});
  EXPECT_EQ(folder, data_);
}

TEST_F(ShellDir, UpLeavesTheDocumentsTreeAndMissingStartShowsDocuments) {
  fs::create_directories(fs::path(home_) / "Documents/circuits");
  std::string folder = data_ + "/missing";
  std::string start, up;
  // Starts with a value other than the one expected, so that the check fails if the dialog never
  // gets that far.
  TDirRoot root = drDesktop;
  Run(folder, [&](TShellDirDialog* d) {
    start = d->TreePath();
    QTest::mouseClick(d->spbMyFiles, Qt::LeftButton);
    auto* model = qobject_cast<QFileSystemModel*>(d->ShellTreeView->model());
    d->ShellTreeView->setCurrentIndex(
        model->index(QString::fromStdString(home_ + "/Documents/circuits")));
    ASSERT_EQ(d->Root(), drDocuments);
    ASSERT_EQ(d->TreePath(), home_ + "/Documents/circuits");
    // Up selects the parent, home/Documents, and at the same time changes the tree's root from the
    // documents folder to the whole computer, so that going further up stays possible.
    QTest::mouseClick(d->spbUp, Qt::LeftButton);
    up = d->TreePath();
    root = d->Root();
  });
  EXPECT_EQ(start, home_ + "/Documents");
  EXPECT_EQ(up, home_ + "/Documents");
  EXPECT_EQ(root, drComputer);
}

// A desktop folder or documents folder that the settings name but that is not there is said
// so on its button, which cannot be chosen, rather than shown as an empty tree.
TEST_F(ShellDir, AMissingDesktopOrDocumentsFolderIsSaidSo) {
  const std::string desktop = home_ + "/Schreibtisch";
  // Set after the dialog was constructed, so the buttons have to be brought up to date when it
  // opens.
  setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
  std::string folder;  // none: the dialog starts at the desktop
  bool desktopEnabled = true, documentsEnabled = false;
  QString tip;
  TDirRoot root = drDesktop;
  Run(folder, [&](TShellDirDialog* d) {
    desktopEnabled = d->spbDesktop->isEnabled();
    documentsEnabled = d->spbMyFiles->isEnabled();
    tip = d->spbDesktop->toolTip();
    QTest::keyClick(d, Qt::Key_E, Qt::AltModifier);  // its mnemonic does nothing either
    root = d->Root();
  });
  EXPECT_FALSE(desktopEnabled);
  EXPECT_TRUE(documentsEnabled);
  EXPECT_EQ(tip.toStdString(), "The folder " + desktop + " does not exist.");
  // With the desktop missing, the dialog falls back to the tree of the whole computer, and Alt+E
  // does not change that.
  EXPECT_EQ(root, drComputer);
}

TEST_F(ShellDir, GermanTexts) {
  ASSERT_TRUE(SwitchLanguage("de"));
  // A second dialog, because the fixture's was built before the language changed and took its
  // texts then.
  TShellDirDialog german;
  EXPECT_EQ(german.cbxFiles->text(), "Dateien an&zeigen");
  EXPECT_EQ(german.spbMyFiles->text(), "D&okumente");
  EXPECT_EQ(german.btbCancel->text(), "Abbrechen");
  std::vector<TSelectRequest> asked;
  TScopedSelectDialogHook select([&](const TSelectRequest& r) {
    asked.push_back(r);
    // Cancels, so the folder stays. Only the wording of the question matters here.
    return -1;
  });
  german.GoToFolder(data_ + "/a");
  german.DeleteFolder();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, QString::fromUtf8("Verzeichnis löschen").toStdString());
  EXPECT_EQ(asked[0].buttons,
            (TButtonArray{QString::fromUtf8("&Endgültig").toStdString(), "In den &Papierkorb"}));
}

TEST_F(ShellDir, HookAnswersInsteadOfTheDialog) {
  // With a hook in place Execute returns the hook's answer and folder and opens no window. Nothing
  // is queued to close one, so a dialog that did open would block the test.
  TScopedShellDirHook hook([](const std::string& caption, std::string& folder) {
    EXPECT_EQ(caption, "Directory for circuit files");
    folder = "/chosen/";
    return true;
  });
  std::string folder = data_;
  EXPECT_TRUE(dialog_->Execute("Directory for circuit files", folder));
  EXPECT_EQ(folder, "/chosen/");
}

}  // namespace
}  // namespace tlm
