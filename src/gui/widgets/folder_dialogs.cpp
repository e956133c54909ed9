/*
 * Gets a folder from the user, either with the system's browser or with a dialog of its own. In
 * that dialog the path box holds the result: choosing a drive or a folder writes into it, the user
 * may type over it, and choose returns its text. Both ways give an empty optional on cancel. A
 * typed path is returned without a test that the folder exists.
 */
#include "gui/widgets/folder_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

namespace ye::ui {

std::optional<QString> selectPath(QWidget* parent, const QString& start) {
  const QString folder =
      QFileDialog::getExistingDirectory(parent, QStringLiteral("Select directory"), start);
  // Qt returns an empty string when the user cancels.
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

// Takes the system root out, sorts the rest and puts the root back in front: "/mnt/b", "/" and
// "/mnt/A" become "/", "/mnt/A", "/mnt/b". The root is added even if it was not among the volumes,
// so the list is not empty.
QStringList driveRoots() {
  QStringList roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
      roots << volume.rootPath();
  const QString system = QDir::rootPath();  // "/" here, "C:/" on Windows
  roots.removeAll(system);
  roots.sort(Qt::CaseInsensitive);
  roots.prepend(system);
  return roots;
}

DirectorySearchDialog::DirectorySearchDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DirectorySearchDialog"));
  setWindowTitle(QStringLiteral("Zorel Software : Directory Search Dialog"));
  auto* layout = new QVBoxLayout(this);

  m_drives = new QComboBox(this);
  m_drives->setObjectName(QStringLiteral("DriveBox"));
  // The box shows the system's separators but stores Qt's form with "/", which setDrive looks up
  // and gives to the model.
  for (const QString& root : driveRoots()) m_drives->addItem(QDir::toNativeSeparators(root), root);
  layout->addWidget(m_drives);

  m_model = new QFileSystemModel(this);
  m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  m_model->setReadOnly(true);
  m_folders = new QTreeView(this);
  m_folders->setObjectName(QStringLiteral("FolderList"));
  m_folders->setModel(m_model);
  // Leaves only the name column; the model's others hold size, type and date.
  for (int c = 1; c < m_model->columnCount(); ++c) m_folders->hideColumn(c);
  m_folders->header()->hide();
  layout->addWidget(m_folders, 1);

  auto* form = new QFormLayout;
  m_path = new QLineEdit(this);
  m_path->setObjectName(QStringLiteral("DataPathEdit"));
  form->addRow(QStringLiteral("Data Path :"), m_path);
  layout->addLayout(form);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // activated comes only from the user's choice, so the setCurrentIndex in setDrive doesn't call
  // setDrive again.
  connect(m_drives, &QComboBox::activated, this,
          [this](int index) { setDrive(m_drives->itemData(index).toString()); });
  // The selection model belongs to the model set on the tree, so this connection must come after
  // setModel.
  connect(m_folders->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid())
              m_path->setText(QDir::toNativeSeparators(m_model->filePath(current)));
          });
  if (m_drives->count() > 0) setDrive(m_drives->itemData(0).toString());
  resize(420, 460);
}

QString DirectorySearchDialog::path() const { return m_path->text().trimmed(); }

// A root that is not in the drive box leaves the box as it is, but the tree and the path still
// change to it.
void DirectorySearchDialog::setDrive(const QString& root) {
  const int index = m_drives->findData(root);
  if (index >= 0) m_drives->setCurrentIndex(index);
  m_folders->setRootIndex(m_model->setRootPath(root));
  m_path->setText(QDir::toNativeSeparators(root));
}

// Making the folder current fires currentChanged, which fills the path box. A folder the model
// can't find changes nothing, and the drive box is not touched.
void DirectorySearchDialog::setFolder(const QString& folder) {
  const QModelIndex index = m_model->index(folder);
  if (!index.isValid()) return;
  m_folders->setCurrentIndex(index);
  m_folders->scrollTo(index);
}

std::optional<QString> DirectorySearchDialog::choose(QWidget* parent) {
  DirectorySearchDialog dialog(parent);
  // OK with a blank path counts as a cancel.
  if (dialog.exec() != QDialog::Accepted || dialog.path().isEmpty()) return std::nullopt;
  return dialog.path();
}

}  // namespace ye::ui
