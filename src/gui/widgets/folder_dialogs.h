#pragma once
// The two ways of choosing a folder: the system's folder browser, and the directory search
// dialog with its drive box, folder list and path box.

#include <QDialog>

#include <optional>

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace ye::ui {

// "Select directory": the chosen folder, or nothing when the user cancelled.
std::optional<QString> selectPath(QWidget* parent, const QString& start = {});

// The roots of the mounted drives, the system drive first ("/" or "C:/").
QStringList driveRoots();

class DirectorySearchDialog : public QDialog {
  Q_OBJECT
 public:
  explicit DirectorySearchDialog(QWidget* parent = nullptr);

  // The path box's text; it follows the folder list and may be typed over.
  QString path() const;
  void setDrive(const QString& root);
  void setFolder(const QString& folder);

  // OK: the path; Cancel: nothing.
  static std::optional<QString> choose(QWidget* parent);

 private:
  QComboBox* m_drives;
  QFileSystemModel* m_model;
  QTreeView* m_folders;
  QLineEdit* m_path;
};

}  // namespace ye::ui
