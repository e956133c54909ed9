#pragma once
// TFormCheckIRAS, "IRAS Checker Dialog": a file, a line of it and two positions; "Check" shows
// the characters between the positions and the line's length, and, when the file is one the
// program writes, every field of the line with its title, position and value.

#include "submission/file_checker.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ye::data {
class Database;
}
namespace ye::session {
struct YearContext;
}

namespace ye::ui {

class FileCheckerDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FileCheckerDialog(QWidget* parent = nullptr);
  // The menu's way in; the checker needs neither.
  FileCheckerDialog(data::Database&, session::YearContext&, QWidget* parent = nullptr)
      : FileCheckerDialog(parent) {}

  // "Check": false when the entries or the file were refused (said in a message).
  bool check();
  // "...": a file dialog over the submission files.
  void chooseFile();

 private:
  void showRecord(const std::optional<submission::LineRecord>& record);

  QLineEdit *m_file, *m_line, *m_start, *m_end, *m_result;
  QLabel *m_length, *m_kind;
  QTableWidget* m_fields;
};

}  // namespace ye::ui
