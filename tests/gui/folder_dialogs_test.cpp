// The directory search dialog: it starts at the system drive, its path box follows the folder
// list, and only OK hands the path back.

#include "gui/widgets/folder_dialogs.h"
#include "gui_support.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace ye;
using namespace ye::test;

namespace {

TEST(DirectorySearchDialog, PathFollowsTheFolderListAndOnlyOkReturnsIt) {
  QTemporaryDir folder;
  {
    ui::DirectorySearchDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Zorel Software : Directory Search Dialog"));
    EXPECT_EQ(child<QComboBox>(&dialog, "DriveBox")->currentData().toString(), QDir::rootPath());
    EXPECT_EQ(dialog.path(), QDir::toNativeSeparators(QDir::rootPath()));
  }
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    whenModal(QStringLiteral("DirectorySearchDialog"), [&](QWidget* w) {
      static_cast<ui::DirectorySearchDialog*>(w)->setFolder(folder.path());
      EXPECT_EQ(child<QLineEdit>(w, "DataPathEdit")->text(),
                QDir::toNativeSeparators(folder.path()));
      click(w, ok ? "OkButton" : "CancelButton");
    });
    const std::optional<QString> chosen = ui::DirectorySearchDialog::choose(nullptr);
    EXPECT_EQ(chosen,
              ok ? std::optional<QString>(QDir::toNativeSeparators(folder.path())) : std::nullopt);
  }
}

}  // namespace
