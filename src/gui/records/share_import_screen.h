#pragma once
// "Import Share option ": replaces the year's share options with those of a comma-separated
// file. The file is read and checked on a worker thread under the progress window; a bad line
// or a cancel leaves the share options as they were, and the bad lines are listed.

#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace ye::ui {

class ProgressWindow;

class ShareImportScreen : public QDialog {
  Q_OBJECT
 public:
  ShareImportScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~ShareImportScreen() override;

  // Where the last import's file name is kept between runs.
  static QString lastFileSetting();

 private:
  void browse();
  void import();

  data::Database& m_db;
  session::YearContext& m_context;
  QLineEdit* m_file;
  QPlainTextEdit* m_problems;
  ProgressWindow* m_progress;
};

}  // namespace ye::ui
