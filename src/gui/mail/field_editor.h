#pragma once
// "Field Editor": the list's columns as the mail settings file names them, shown and chosen on
// two lists (section FIELD, a value starting with "Y" on the left, the others on the right,
// each under its text of section FIELDDIS). It only shows: nothing is written back and the list
// keeps its columns.

#include <QDialog>

class QListWidget;

namespace ye::ui {

class FieldEditor : public QDialog {
  Q_OBJECT
 public:
  explicit FieldEditor(const QString& settingsFile, QWidget* parent = nullptr);
  QStringList shown() const;   // the left list
  QStringList hidden() const;  // the right list
  // ">" / "<" move the selected entries, ">>" / "<<" all of them.
  void moveSelected(bool toHidden);
  void moveAll(bool toHidden);

 private:
  QListWidget *m_shown, *m_hidden;
};

}  // namespace ye::ui
