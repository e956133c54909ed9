/*
 * Builds and runs the dialog in which a year's IRAS parameters are viewed, edited and checked on
 * closing. The constructor loads them into m_params; the add helpers then create the controls and
 * register, for each, a handler that passes user input to setField() and a function in m_show that
 * copies the stored value back. setField() ends in refresh(), so the controls mirror m_params, and
 * m_refreshing holds back the handlers meanwhile. Closing goes through tryClose(), where the
 * record code decides whether the screen stays or ends. editParameters() wraps this in one modal
 * call.
 */
#include "gui/records/parameters_screen.h"

#include "base/dates.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/view_only.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

using Choices = QList<QPair<QString, QString>>;

// A null or unreadable date gives an empty text, so an unset column leaves its edit blank.
QString dateText(const QVariant& v) {
  const QDate d = v.toDate();
  return d.isValid() ? formatDate(d) : QString();
}

}  // namespace

// Loads the parameters first and builds the controls only when that worked. After a failure m_open
// stays false and the dialog has no layout, so callers test isOpen() before exec(). The order at
// the end matters too: the view-only handling, refresh() and fitToScreen() need the finished
// controls.
ParametersScreen::ParametersScreen(data::Database& db, session::YearContext& context,
                                   QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormParam"));
  setWindowTitle(QStringLiteral("IRAS Parameter Setup"));

  m_viewOnly = context.rights.viewOnly();
  // The rights decide how the parameters are opened, so m_viewOnly has to be set before this call.
  auto opened = records::openParameters(db, context.year, !m_viewOnly);
  if (!opened) {
    // The message hangs on the parent, because this dialog is not on the screen yet.
    showError(parent, opened.message());
    return;
  }
  m_params = std::move(*opened);
  m_open = true;
  // Failing to read the codes is not fatal: the message is shown, the lists stay empty, and the
  // code boxes still take typed text.
  auto nsp = records::nationalServiceCodes(db, context.year);
  if (!nsp) showError(parent, nsp.message());
  const QStringList nspCodes = nsp ? *nsp : QStringList();

  // The captions follow the year while the column names are fixed. With 2005, the supplementary
  // question asks about the 2004 bonus paid in 2005, yet the answer still goes to PAID_1997_1998.
  const int y = context.year;
  const QString year = QString::number(y);
  const QString previous = QString::number(y - 1);
  const QString next = QString::number(y + 1);

  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("Tabs"));
  layout->addWidget(tabs);
  // The page scrolls where the screen is smaller than the form (a laptop's 768 lines).
  auto* scroll = new QScrollArea(tabs);
  scroll->setObjectName(QStringLiteral("MainScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* main = new QWidget(scroll);
  main->setObjectName(QStringLiteral("MainTab"));
  scroll->setWidget(main);
  tabs->addTab(scroll, QStringLiteral("Main"));
  auto* mainLayout = new QVBoxLayout(main);

  // Adds a titled box to the main page and returns its grid. The grids share a scheme of four
  // columns: captions in column 0, fields over columns 1 to 3, flags over 0 to 3, and period pairs
  // in 0-1 and 2-3.
  auto group = [&](const QString& title, const QString& name) {
    auto* box = new QGroupBox(title, main);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    mainLayout->addWidget(box);
    return grid;
  };

  // Company information.
  QGridLayout* company =
      group(QStringLiteral("Company Infomation"), QStringLiteral("CompanyGroup"));
  // The first text of a pair is displayed, the second is what the column stores: picking "Private
  // Sector" writes "6".
  addChoice(company, 0, QStringLiteral("Type of  Organisation"), "COMPANY_TYPE",
            {{QStringLiteral("Mindef"), QStringLiteral("1")},
             {QStringLiteral("Govt Dept"), QStringLiteral("4")},
             {QStringLiteral("Statutory Boards"), QStringLiteral("5")},
             {QStringLiteral("Private Sector"), QStringLiteral("6")},
             {QStringLiteral("Others"), QStringLiteral("9")}},
            QStringLiteral("CompanyTypeCombo"));
  addChoice(company, 1, QStringLiteral("Payer's ID Type"), "PAYER_ID",
            {{QStringLiteral("UEN -- BUSINESS (ROB)"), QStringLiteral("7")},
             {QStringLiteral("UEN -- LOCAL COMPANY (ROC)"), QStringLiteral("8")},
             {QStringLiteral("ASGD"), QStringLiteral("A")},
             {QStringLiteral("ITR"), QStringLiteral("I")},
             {QStringLiteral("UEN - OTHERS"), QStringLiteral("U")}},
            QStringLiteral("PayerIdCombo"));
  addChoice(company, 2, QStringLiteral("1.  Gross Commission  payment by"), "COMM_PAYMENT",
            {{QStringLiteral("Monthly"), QStringLiteral("M")},
             {QStringLiteral("One-Time"), QStringLiteral("O")},
             {QStringLiteral("Both"), QStringLiteral("B")},
             {QStringLiteral("NA"), QString()}},
            QStringLiteral("CommPaymentCombo"));
  // Both ends of a period share a row: this pair takes grid columns 0 and 1, the "To" pair columns
  // 2 and 3.
  addPeriods(company, 3, 0, QStringLiteral("Gross Commission for period "), "COMM_PERIOD1",
             QStringLiteral("CommPeriod1Combo"));
  addPeriods(company, 3, 2, QStringLiteral("To "), "COMM_PERIOD2",
             QStringLiteral("CommPeriod2Combo"));
  addPeriods(company, 4, 0, QStringLiteral("Bonus for period"), "BONUS_FROM",
             QStringLiteral("BonusFromCombo"));
  addPeriods(company, 4, 2, QStringLiteral("To "), "BONUS_TO", QStringLiteral("BonusToCombo"));
  addText(company, 5, QStringLiteral("Director's fee approval Date "), "DIRECTOR_APPROVAL",
          QStringLiteral("DirectorApprovalEdit"));
  addText(company, 6, QStringLiteral("2. %1 Non-Contractual Bonus declared date on").arg(year),
          "1998_BONUS_DECLARED", QStringLiteral("BonusDeclaredEdit"));

  // The declaration.
  QGridLayout* declaration = group(QString(), QStringLiteral("DeclarationGroup"));
  m_incomeTax =
      addFlag(declaration, 0, QStringLiteral("  Employee's Income Tax Borne By employer?"),
              "INCOME_TAX", QStringLiteral("IncomeTaxCheck"));
  // The question shows at once only if the reference values hold "T"; a missing key yields an
  // empty text and hides it too. F10 brings it back through m_hidden.
  if (m_params.reference.value(QStringLiteral("INCOME_TAX")).toString().trimmed() !=
      QLatin1String("T")) {
    m_incomeTax->hide();
    m_hidden << m_incomeTax;
  }
  addText(declaration, 1, QStringLiteral("5.  Authorised person\n     making the declaration *"),
          "AUTHORISED_PERSON", QStringLiteral("AuthorisedPersonEdit"));
  addText(declaration, 2, QStringLiteral("Designation *"), "DESIGNATION",
          QStringLiteral("DesignationEdit"));
  // The edit itself enforces the 50 characters while typing; the other texts are added without a
  // limit.
  addText(declaration, 3, QStringLiteral("Email address of contact person*"), "EMAIL_ADDR",
          QStringLiteral("EmailEdit"), 50);

  // The supplementary form.
  QGridLayout* supplement = group(QStringLiteral("IR8A Supplimentary Form (If Applicable)"),
                                  QStringLiteral("SupplementGroup"));
  addFlag(supplement, 0,
          QStringLiteral("3.  Do you have %1  Bonus that are paid in %2 ( Y/N) ? (Exclude BONUSP)")
              .arg(previous, year),
          "PAID_1997_1998", QStringLiteral("PaidPreviousBonusCheck"));
  addPeriods(supplement, 1, 0, QStringLiteral("For %1 Bonus  paid in %2 up to").arg(previous, year),
             "BONUS_PERIOD", QStringLiteral("BonusPeriodCombo"));
  addFlag(supplement, 2,
          QStringLiteral("Do you wish to include %1 bonus's CPF contribution  in  the "
                         "supplimentary form ?")
              .arg(previous),
          "INCLUDE1", QStringLiteral("Include1Check"));

  // Other parameters.
  QGridLayout* other = group(QStringLiteral("Other Parameters "), QStringLiteral("OtherGroup"));
  addFlag(
      other, 0,
      QStringLiteral("Is your Database converted from other payroll software  in %1 ?").arg(year),
      "IS_CONVERTED", QStringLiteral("ConvertedCheck"));
  addPeriods(other, 1, 0, QStringLiteral(" up to Period"), "CONVERTPERIOD",
             QStringLiteral("ConvertPeriodCombo"));
  addNspCode(other, 2, QStringLiteral("NSP Code 1"), "NSP1", QStringLiteral("Nsp1Combo"), nspCodes);
  addNspCode(other, 3, QStringLiteral("NSP Code 2"), "NSP2", QStringLiteral("Nsp2Combo"), nspCodes);
  addText(other, 4, QStringLiteral("ERIS START-UPs Date\n(Share Option only)"), "ERIS_DATE",
          QStringLiteral("ErisDateEdit"));
  // Wired by hand because computeResidence is a member of m_params and not a column that
  // setField() could address by name.
  auto* residence =
      new QCheckBox(QStringLiteral("Auto Compute Residence Value (For Appendix 8A)"), main);
  residence->setObjectName(QStringLiteral("ComputeResidenceCheck"));
  other->addWidget(residence, 5, 0, 1, 4);
  // toggled also fires when refresh() sets the box, hence the test of m_refreshing.
  connect(residence, &QCheckBox::toggled, this, [this](bool on) {
    if (!m_refreshing) m_params.computeResidence = on;
  });
  m_show.push_back([this, residence] { residence->setChecked(m_params.computeResidence); });

  // BONUSP.
  QGridLayout* bonusp =
      group(QStringLiteral("BONUSP setting Parameter"), QStringLiteral("BonuspGroup"));
  addFlag(bonusp, 0,
          QStringLiteral("4.  Do you have %1 Bonus that are paid in %2 ( Y/N) ? (For BONUSP Only)")
              .arg(year, next),
          "BONUS_PAID_1999", QStringLiteral("BonusPaidNextYearCheck"));
  // This box belongs to INCLUDE2 of the year's own values, the next one to INCLUDE2 of
  // m_params.reference. Their captions differ in the year alone: with 2005 this one asks about
  // 2006 and the other about 2005. Both wait for F10.
  QCheckBox* include2 = addFlag(
      bonusp, 1,
      QStringLiteral(
          "Do you wish to include %1 Bonus' CPF contribution in Current Year Tax assessment?")
          .arg(next),
      "INCLUDE2", QStringLiteral("Include2Check"));
  include2->hide();
  m_hidden << include2;
  auto* referenceInclude2 = new QCheckBox(
      QStringLiteral(
          "Do you wish to include %1 Bonus' CPF contribution in Current Year Tax assessment?")
          .arg(year),
      main);
  referenceInclude2->setObjectName(QStringLiteral("ReferenceInclude2Check"));
  bonusp->addWidget(referenceInclude2, 2, 0, 1, 4);
  referenceInclude2->hide();
  m_hidden << referenceInclude2;
  // Writes straight into the reference values, past setField(), so no field rule runs and no
  // refresh follows.
  connect(referenceInclude2, &QCheckBox::toggled, this, [this](bool on) {
    if (!m_refreshing)
      m_params.reference[QStringLiteral("INCLUDE2")] =
          on ? QStringLiteral("T") : QStringLiteral("F");
  });
  m_show.push_back([this, referenceInclude2] {
    referenceInclude2->setChecked(
        m_params.reference.value(QStringLiteral("INCLUDE2")).toString().trimmed() ==
        QLatin1String("T"));
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
  closeButton->setObjectName(QStringLiteral("CloseButton"));
  // Keeps Enter from pressing Close; keyPressEvent() uses that key to move on to the next control.
  closeButton->setAutoDefault(false);
  connect(closeButton, &QPushButton::clicked, this, &ParametersScreen::tryClose);
  buttons->addWidget(closeButton);
  layout->addLayout(buttons);

  // The search covers everything below the tabs, including the line edits inside the editable code
  // boxes. The Close button is a child of the dialog itself and so stays out of the list, which
  // leaves a view-only user a way out.
  std::vector<QWidget*> inputs;
  for (QWidget* w : tabs->findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w))
      inputs.push_back(w);
  applyViewOnly(context, this, inputs);
  refresh();
  fitToScreen();
}

// Relies on the scroll area that the constructor names MainScroll. Controls hidden until F10 take
// no part in the size hint, so showing them may bring up the scroll bar. With 768 lines available
// and a page 900 high, the height is the smaller of 900 + 140 and 768 - 60, that is 708.
void ParametersScreen::fitToScreen() {
  // As large as the form wants, but never larger than the screen it opens on: the page scrolls.
  const QSize form = findChild<QScrollArea*>(QStringLiteral("MainScroll"))->widget()->sizeHint();
  const QRect room = screen()->availableGeometry();
  // Beside the form: the tab bar, the Close button, the margins and the window's title bar.
  resize(qMin(form.width() + 60, room.width()), qMin(form.height() + 140, room.height() - 60));
}

// Adds a drop-down whose items carry the stored code as their data. Here and in the other add
// helpers the lambdas keep the column pointer itself, not a copy of the text, so callers must pass
// a string literal or something else that outlives the dialog.
QComboBox* ParametersScreen::addChoice(QGridLayout* grid, int row, const QString& caption,
                                       const char* column, const Choices& choices,
                                       const QString& name) {
  auto* label = new QLabel(caption, grid->parentWidget());
  auto* combo = new QComboBox(grid->parentWidget());
  combo->setObjectName(name);
  for (const auto& [shown, stored] : choices) combo->addItem(shown, stored);
  label->setBuddy(combo);
  grid->addWidget(label, row, 0);
  grid->addWidget(combo, row, 1, 1, 3);
  m_fieldWidgets.insert(QString::fromLatin1(column), combo);
  // activated reports the user's choice and not setCurrentIndex(), so a refresh does not write
  // back.
  connect(combo, &QComboBox::activated, this,
          [this, combo, column](int) { setField(column, combo->currentData().toString()); });
  m_show.push_back([this, combo, column] {
    // A stored code the list does not offer (the payer types "C", "M" and "G") shows empty.
    combo->setCurrentIndex(combo->findData(m_params.text(column)));
  });
  return combo;
}

// Offers thirteen entries: an empty one and twelve months, each the year text followed by two
// digits, so month 3 ends in "03". The displayed text is what gets stored, so loading searches by
// text. A stored period of another year is not in the list and shows as the empty entry, while
// m_params keeps its value until the user picks something.
QComboBox* ParametersScreen::addPeriods(QGridLayout* grid, int row, int gridColumn,
                                        const QString& caption, const char* field,
                                        const QString& name) {
  auto* label = new QLabel(caption, grid->parentWidget());
  auto* combo = new QComboBox(grid->parentWidget());
  combo->setObjectName(name);
  combo->addItem(QString());
  for (int m = 1; m <= 12; ++m)
    combo->addItem(m_context.yearText() + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
  label->setBuddy(combo);
  grid->addWidget(label, row, gridColumn);
  grid->addWidget(combo, row, gridColumn + 1);
  m_fieldWidgets.insert(QString::fromLatin1(field), combo);
  connect(combo, &QComboBox::activated, this,
          [this, combo, field](int) { setField(field, combo->currentText()); });
  m_show.push_back([this, combo, field] {
    const int i = combo->findText(m_params.text(field));
    combo->setCurrentIndex(i < 0 ? 0 : i);
  });
  // The commission and bonus periods and the conversion cut-off wait for F10.
  if (qstrcmp(field, "BONUS_PERIOD") != 0) {
    // Caption and box are hidden and listed together, or F10 would bring back a field without its
    // caption.
    label->hide();
    combo->hide();
    m_hidden << label << combo;
  }
  return combo;
}

// Adds a one-line edit that stores its text when editing ends, not at each key. Whether the column
// is a date is read off its name and affects the placeholder and the display; the text goes to
// setField() as typed.
QLineEdit* ParametersScreen::addText(QGridLayout* grid, int row, const QString& caption,
                                     const char* column, const QString& name, int maxLength) {
  auto* label = new QLabel(caption, grid->parentWidget());
  auto* edit = new QLineEdit(grid->parentWidget());
  edit->setObjectName(name);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  // ERIS_DATE meets the first test and 1998_BONUS_DECLARED the second; DIRECTOR_APPROVAL has
  // neither ending and is named outright. A new date column has to fit one of these to be shown
  // through dateText().
  const bool isDate = QByteArray(column).endsWith("DATE") ||
                      QByteArray(column).endsWith("DECLARED") ||
                      QByteArray(column) == "DIRECTOR_APPROVAL";
  if (isDate) edit->setPlaceholderText(QStringLiteral("DD/MM/YYYY"));
  label->setBuddy(edit);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1, 1, 3);
  m_fieldWidgets.insert(QString::fromLatin1(column), edit);
  // editingFinished also comes when the focus merely leaves, so the modified mark decides whether
  // anything is stored. Without that test, tabbing through the form would run the field rules for
  // untouched texts.
  connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
    if (edit->isModified()) setField(column, edit->text());
    edit->setModified(false);
  });
  // Takes the raw variant from the row, since dateText() works on a date value and not on its text
  // form.
  m_show.push_back([this, edit, column, isDate] {
    const QVariant v = m_params.row.value(QString::fromLatin1(column));
    edit->setText(isDate ? dateText(v) : v.toString());
    edit->setModified(false);
  });
  return edit;
}

// Adds a check box stored as "T" or "F". A value other than exactly "T", an empty one included,
// shows as unticked.
QCheckBox* ParametersScreen::addFlag(QGridLayout* grid, int row, const QString& caption,
                                     const char* column, const QString& name) {
  auto* box = new QCheckBox(caption, grid->parentWidget());
  box->setObjectName(name);
  grid->addWidget(box, row, 0, 1, 4);
  m_fieldWidgets.insert(QString::fromLatin1(column), box);
  // Clicks only: the questions 3 and 4 clear their include flags when the user answers them.
  connect(box, &QCheckBox::clicked, this, [this, column](bool on) {
    setField(column, on ? QStringLiteral("T") : QStringLiteral("F"));
  });
  m_show.push_back(
      [this, box, column] { box->setChecked(m_params.text(column) == QLatin1String("T")); });
  return box;
}

// Adds an editable list, so a code outside the given ones can be typed too. Input is trimmed and
// upper-cased before it is stored: " ab1" becomes "AB1".
QComboBox* ParametersScreen::addNspCode(QGridLayout* grid, int row, const QString& caption,
                                        const char* column, const QString& name,
                                        const QStringList& codes) {
  auto* label = new QLabel(caption, grid->parentWidget());
  auto* combo = new QComboBox(grid->parentWidget());
  combo->setObjectName(name);
  combo->setEditable(true);
  combo->addItem(QString());
  combo->addItems(codes);
  label->setBuddy(combo);
  grid->addWidget(label, row, 0);
  grid->addWidget(combo, row, 1, 1, 3);
  m_fieldWidgets.insert(QString::fromLatin1(column), combo);
  // currentTextChanged fires at each keystroke and also from setCurrentText(). The guard keeps the
  // refresh that setField() triggers from coming back in here.
  connect(combo, &QComboBox::currentTextChanged, this, [this, column](const QString& text) {
    if (!m_refreshing) setField(column, text.trimmed().toUpper());
  });
  m_show.push_back([this, combo, column] { combo->setCurrentText(m_params.text(column)); });
  return combo;
}

// Redraws the controls whether the value was accepted or not: a refusal is reported first, then
// the refresh puts the stored value back in place of the refused one.
void ParametersScreen::setField(const char* column, const QString& value) {
  if (m_refreshing) return;
  if (Status s = m_params.set(QString::fromLatin1(column), value); !s) showError(this, s.message());
  // The rules that tie fields together may have changed others.
  refresh();
}

// Runs the functions gathered in m_show, in the order the controls were built. The flag is a plain
// bool, so a refresh nested in another would lift the guard too early; setField() avoids this by
// returning while it is set.
void ParametersScreen::refresh() {
  m_refreshing = true;
  for (const auto& show : m_show) show();
  m_refreshing = false;
}

// The list is kept, so pressing F10 again does no harm. Nothing hides these controls again while
// the dialog lives.
void ParametersScreen::showHiddenControls() {
  for (QWidget* w : std::as_const(m_hidden)) w->show();
}

// Gets the keys that the focused control did not use up. Escape falls through to QDialog, which
// calls reject() and so tryClose().
void ParametersScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10) {
    showHiddenControls();
    return;
  }
  // Enter moves on to the next control rather than closing the screen.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The window's own close button leads to the same checks as the Close button. The event is refused
// first, and the dialog goes away only if tryClose() reaches done(). Once m_closing is set, or
// when nothing was opened, the event passes without another round of checks.
void ParametersScreen::closeEvent(QCloseEvent* event) {
  if (m_closing || !m_open) {
    event->accept();
    return;
  }
  event->ignore();
  tryClose();
}

// View-only and unopened screens end at once, a failed or refused check leaves the dialog open,
// and otherwise m_outcome is set before the dialog ends. done() is called on QDialog directly,
// because reject() is overridden to come back here.
void ParametersScreen::tryClose() {
  // Nothing could be changed: no checks, nothing to save.
  if (m_viewOnly && m_open) {
    m_outcome = records::CloseResult::Closed;
    m_closing = true;
    QDialog::done(QDialog::Rejected);
    return;
  }
  if (!m_open) {
    QDialog::done(QDialog::Rejected);
    return;
  }
  // A text being typed counts as entered.
  if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()); edit && edit->isModified())
    emit edit->editingFinished();
  ScreenPrompter prompter(this);
  QString focus;
  // A failed call keeps the dialog and the entered values, so the user can try again.
  auto result = records::closeParameters(m_db, m_params, prompter, &focus);
  if (!result) {
    showError(this, result.message());
    return;
  }
  refresh();
  if (*result == records::CloseResult::Stay) {
    // focus holds a column name, the key the add helpers use in m_fieldWidgets. A name not in the
    // table yields a null pointer and leaves the focus alone. The control is shown first because a
    // hidden one cannot take the focus.
    if (QWidget* w = m_fieldWidgets.value(focus)) {
      w->show();
      w->setFocus();
    }
    return;
  }
  m_outcome = *result;
  m_closing = true;
  // Callers should go by outcome() and not by this code: a view-only close is Rejected although
  // its outcome is Closed.
  QDialog::done(*result == records::CloseResult::Closed ? QDialog::Accepted : QDialog::Rejected);
}

// A screen that did not open is not run, and Closed is returned in place of its own outcome, which
// would still be Stay.
records::CloseResult editParameters(data::Database& db, session::YearContext& context,
                                    QWidget* parent) {
  ParametersScreen screen(db, context, parent);
  if (!screen.isOpen()) return records::CloseResult::Closed;
  screen.exec();
  return screen.outcome();
}

}  // namespace ye::ui
