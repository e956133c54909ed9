#pragma once
// TFormViewer, "Report Viewer": lines of plain text in a read-only pane of a fixed-pitch font,
// with a font-size box from 5 to 14. In the CUSTOM mode (a run that printed the text itself)
// "Print" and "Setup" are hidden; otherwise "Print" sends the text to the program's printer and
// "Setup" chooses that printer's settings first.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace ye::ui {

class ReportViewer : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Normal, Custom };
  ReportViewer(const QStringList& lines, Mode mode, const QString& printer = {},
               QWidget* parent = nullptr);

  void setFontSize(int points);
  int fontSize() const;

 private:
  void print(bool setup);

  QPlainTextEdit* m_text;
  QComboBox* m_size;
  QString m_printer;
};

}  // namespace ye::ui
