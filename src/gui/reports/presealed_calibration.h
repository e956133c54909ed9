#pragma once
// Where the values of the presealed IR8A land on a printer's sheets: an offset in millimetres
// right and down, kept per printer in the user's settings, and the dialog that sets it with a
// test page (a ruler grid) to print on plain paper and hold against the stationery.

#include <QDialog>
#include <QPointF>
#include <QString>

class QDoubleSpinBox;

namespace ye::ui {

// The offset kept for the printer (empty name: the system's default printer); none until set.
QPointF presealedOffset(const QString& printerName);
void keepPresealedOffset(const QString& printerName, QPointF offset);

class PresealedCalibration : public QDialog {
 public:
  PresealedCalibration(const QString& printerName, QWidget* parent = nullptr);
  QPointF offset() const;

  // OK keeps the offset for the printer.
  void accept() override;

 private:
  void printTestPage();
  void previewTestPage();

  QString m_printer;
  QDoubleSpinBox* m_right;
  QDoubleSpinBox* m_down;
};

}  // namespace ye::ui
