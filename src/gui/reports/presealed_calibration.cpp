/*
 * Keeps a print offset in millimetres for each printer and lets the user find it with a test page.
 * presealedOffset and keepPresealedOffset read and write the user settings under the same keys and
 * hold both values to the same limits. The dialog starts from the kept offset and builds its test
 * pages from the values in the spin boxes, so a trial needs no saving; only OK writes them.
 * Printing and previewing go through printRun and showPreview, and a failure of either is shown
 * over the dialog.
 */
#include "gui/reports/presealed_calibration.h"

#include "gui/reports/report_preview.h"
#include "gui/widgets/messages.h"
#include "reports/presealed_page.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

QString key(const QString& printerName, const char* which) {
  // The empty name gets an entry of its own, shared by whichever printer is the default at the
  // time. A name such as A/B becomes A%2FB below.
  const QString printer = printerName.isEmpty() ? QStringLiteral("(default)") : printerName;
  // A printer's name may hold a slash, which the settings take as a group.
  return QStringLiteral("PresealedOffset/") +
         QString::fromLatin1(printer.toUtf8().toPercentEncoding()) + u'/' +
         QString::fromLatin1(which);
}

double clamped(double mm) {
  return std::clamp(mm, -reports::kMaxPresealedOffset, reports::kMaxPresealedOffset);
}

}  // namespace

QPointF presealedOffset(const QString& printerName) {
  const QSettings settings;
  // Clamped on reading too, since the settings can be changed outside the program. A missing entry
  // gives 0, and so does text that is no number.
  return {clamped(settings.value(key(printerName, "right"), 0.0).toDouble()),
          clamped(settings.value(key(printerName, "down"), 0.0).toDouble())};
}

void keepPresealedOffset(const QString& printerName, QPointF offset) {
  QSettings settings;
  settings.setValue(key(printerName, "right"), clamped(offset.x()));
  settings.setValue(key(printerName, "down"), clamped(offset.y()));
}

PresealedCalibration::PresealedCalibration(const QString& printerName, QWidget* parent)
    : QDialog(parent), m_printer(printerName) {
  setObjectName(QStringLiteral("PresealedCalibration"));
  setWindowTitle(QStringLiteral("Presealed Form Calibration"));
  auto* layout = new QVBoxLayout(this);
  auto* about = new QLabel(
      QStringLiteral("Printers feed pre-printed forms a little differently. Print the test page "
                     "on plain paper, hold it against the form and move the values until they "
                     "sit in their boxes. The offset is kept for the printer %1.")
          .arg(printerName.isEmpty() ? QStringLiteral("(the default printer)") : printerName),
      this);
  about->setWordWrap(true);
  layout->addWidget(about);
  auto* form = new QFormLayout;
  auto spin = [&](const char* name) {
    auto* s = new QDoubleSpinBox(this);
    s->setObjectName(QString::fromLatin1(name));
    // The range must be set before the kept values go in: a spin box starts with 0 to 99.99 and
    // would turn -1.5 into 0.
    s->setRange(-reports::kMaxPresealedOffset, reports::kMaxPresealedOffset);
    s->setDecimals(1);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
  };
  m_right = spin("RightSpin");
  m_down = spin("DownSpin");
  const QPointF kept = presealedOffset(printerName);
  m_right->setValue(kept.x());
  m_down->setValue(kept.y());
  form->addRow(QStringLiteral("Move &right by"), m_right);
  form->addRow(QStringLiteral("Move &down by"), m_down);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // ActionRole buttons neither accept nor reject, so the dialog stays open for another trial.
  auto* print =
      buttons->addButton(QStringLiteral("Print &Test Page"), QDialogButtonBox::ActionRole);
  print->setObjectName(QStringLiteral("TestPageButton"));
  auto* preview =
      buttons->addButton(QStringLiteral("Pre&view Test Page"), QDialogButtonBox::ActionRole);
  preview->setObjectName(QStringLiteral("TestPreviewButton"));
  layout->addWidget(buttons);
  // accept is virtual, so this reaches the override below, which saves the offset before closing.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(print, &QPushButton::clicked, this, [this] { printTestPage(); });
  connect(preview, &QPushButton::clicked, this, [this] { previewTestPage(); });
}

QPointF PresealedCalibration::offset() const { return {m_right->value(), m_down->value()}; }

void PresealedCalibration::accept() {
  keepPresealedOffset(m_printer, offset());
  QDialog::accept();
}

void PresealedCalibration::printTestPage() {
  QPrinter printer(QPrinter::HighResolution);
  // Without a name the QPrinter stays on the system's default printer, the one the "(default)"
  // entry stands for.
  if (!m_printer.isEmpty()) printer.setPrinterName(m_printer);
  if (Status s = printRun(reports::presealedTestPage(offset()), printer, this); !s)
    showError(this, s.message());
}

void PresealedCalibration::previewTestPage() {
  if (Status s = showPreview(reports::presealedTestPage(offset()),
                             QStringLiteral("Presealed form test page"), this, m_printer);
      !s)
    showError(this, s.message());
}

}  // namespace ye::ui
