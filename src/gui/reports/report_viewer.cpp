/*
 * Shows ready-made text lines in a read-only window and prints them as plain text. The constructor
 * builds the window, joins the lines into the text view and opens it at 10 points. The size list
 * and the view's font are kept in step by setFontSize, whichever of the two starts the change.
 * Both print buttons lead to print, which sets up a new printer object for each job.
 */
#include "gui/reports/report_viewer.h"

#include "gui/widgets/messages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ye::ui {

ReportViewer::ReportViewer(const QStringList& lines, Mode mode, const QString& printer,
                           QWidget* parent)
    : QDialog(parent), m_printer(printer) {
  setObjectName(QStringLiteral("TFormViewer"));
  setWindowTitle(QStringLiteral("Report Viewer"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* sizeLabel = new QLabel(QStringLiteral("Font Size"), this);
  m_size = new QComboBox(this);
  m_size->setObjectName(QStringLiteral("cmbFontSize"));
  for (int points = 5; points <= 14; ++points) m_size->addItem(QString::number(points), points);
  sizeLabel->setBuddy(m_size);
  bar->addWidget(sizeLabel);
  bar->addWidget(m_size);
  bar->addStretch();
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so without this Enter could press Print.
    b->setAutoDefault(false);
    bar->addWidget(b);
    return b;
  };
  QPushButton* printButton = button("btnPrint", "Print");
  QPushButton* setup = button("btnSetup", "Setup");
  QPushButton* close = button("btnClose", "&Close");
  layout->addLayout(bar);

  m_text = new QPlainTextEdit(this);
  m_text->setObjectName(QStringLiteral("Memo1"));
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_text->setPlainText(lines.join(u'\n'));
  layout->addWidget(m_text, 1);

  printButton->setVisible(mode == Mode::Normal);
  setup->setVisible(mode == Mode::Normal);
  connect(printButton, &QPushButton::clicked, this, [this] { print(false); });
  connect(setup, &QPushButton::clicked, this, [this] { print(true); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Connected only after the list is filled and m_text exists: adding the first item already
  // changes the index, and the slot uses m_text.
  connect(m_size, &QComboBox::currentIndexChanged, this,
          [this] { setFontSize(m_size->currentData().toInt()); });
  setFontSize(10);
  resize(900, 640);
}

void ReportViewer::setFontSize(int points) {
  // Keeps to the sizes in the list, so findData always finds a row: 20 becomes 14, row 9.
  points = qBound(5, points, 14);
  // The forms line up by column only in a fixed pitch; the style hint finds one where the
  // named face is missing.
  QFont font(QStringLiteral("Courier New"), points);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  m_text->setFont(font);
  const int index = m_size->findData(points);
  // Moving the list signals back into this method with the same size; the rows then match and the
  // nesting ends.
  if (index != m_size->currentIndex()) m_size->setCurrentIndex(index);
}

int ReportViewer::fontSize() const { return m_size->currentData().toInt(); }

void ReportViewer::print(bool setup) {
  QPrinter printer(QPrinter::HighResolution);
  if (!m_printer.isEmpty()) printer.setPrinterName(m_printer);
  if (setup) {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  // Checked after the dialog, since another printer may have been picked there.
  if (!printer.isValid()) {
    showError(this, QStringLiteral("No printer is available to print on."));
    return;
  }
  m_text->print(&printer);
}

}  // namespace ye::ui
