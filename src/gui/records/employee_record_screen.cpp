/*
 * Edits one employee's additional record in a tabbed dialog. Each field widget is tied by a
 * Binding to a place and a column, and m_record holds the working copy: refresh() copies it to the
 * widgets, edited() copies one widget back and then refreshes all of them. A record is loaded by
 * chooseEmployee(), reached from the constructor, the lookup list or a typed number, and until
 * then the pages stay disabled. Edits stay in m_record until save() hands it to
 * saveEmployeeRecord(), while cancel() reverts it. Pages must be built before the view-only pass
 * and the first load, because both work on the collected bindings.
 */
#include "gui/records/employee_record_screen.h"

#include "base/dates.h"
#include "data/table_io.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/page_keys.h"
#include "gui/widgets/view_only.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ye::ui {

using records::Place;
namespace m = records::emprec_messages;

namespace {

// Tells the object names of the two places apart, such as TEL and TEL_2. The suffix goes into
// widget names alone; a Binding keeps the plain column name and passes the place to the record
// separately.
QString suffix(Place place) { return place == Place::Second ? QStringLiteral("_2") : QString(); }

// Builds the choices for columns that store their answer as a letter: yesNoNa("T", "F") stores T
// or F, yesNoNa("Y", "N") stores Y or N. NA stores an empty string, which is also the entry
// refresh() falls back to for a value not in the list.
QList<QPair<QString, QString>> yesNoNa(const char* yes, const char* no) {
  return {{QStringLiteral("Yes"), QString::fromLatin1(yes)},
          {QStringLiteral("No"), QString::fromLatin1(no)},
          {QStringLiteral("NA"), QString()}};
}

}  // namespace

// A blank empNo opens the screen in new mode, where the picker offers employees without a record;
// otherwise it offers those with one and the given employee is loaded at the end.
EmployeeRecordScreen::EmployeeRecordScreen(data::Database& db, session::YearContext& context,
                                           const QString& empNo, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context), m_newMode(empNo.trimmed().isEmpty()) {
  setObjectName(QStringLiteral("TFormEmpRec"));
  setWindowTitle(QStringLiteral("Additional Employee record"));
  // The rights are read before anything else because fixBenefitItems() is called on the database
  // and must be skipped for a user who may only look. A failure there is reported over the parent,
  // as this dialog is not on screen yet, and the screen still opens.
  m_viewOnly = context.rights.viewOnly();
  if (!m_viewOnly)
    if (Status s = records::fixBenefitItems(db); !s) showError(parent, s.message());

  auto* layout = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  header->addWidget(new QLabel(QStringLiteral("Employee Code "), this));
  m_code = new QLineEdit(this);
  m_code->setObjectName(QStringLiteral("EmployeeCodeEdit"));
  m_code->setMaxLength(12);
  header->addWidget(m_code);
  m_picker = new QPushButton(QStringLiteral("..."), this);
  m_picker->setObjectName(QStringLiteral("EmployeePickerButton"));
  // Push buttons in a QDialog are auto-default, so Enter in the code field would also click one of
  // them. With this turned off on each button here, Enter there just ends the editing and leads to
  // typedEmployee().
  m_picker->setAutoDefault(false);
  header->addWidget(m_picker);
  header->addWidget(new QLabel(QStringLiteral("Employee Name  "), this));
  m_name = new QLineEdit(this);
  m_name->setObjectName(QStringLiteral("EmployeeNameEdit"));
  m_name->setReadOnly(true);
  header->addWidget(m_name, 1);
  layout->addLayout(header);
  connect(m_picker, &QPushButton::clicked, this, &EmployeeRecordScreen::pickEmployee);
  connect(m_code, &QLineEdit::editingFinished, this, &EmployeeRecordScreen::typedEmployee);

  m_pages = new QTabWidget(this);
  addPageKeys(this, m_pages);
  m_pages->setObjectName(QStringLiteral("Pages"));
  layout->addWidget(m_pages, 1);
  // Adds a scrolling tab and returns the grid inside it. The grid's parentWidget() is the page
  // itself, which the callers and addField() use as parent for what they place in the grid.
  auto page = [this](const QString& caption, const QString& name) {
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* w = new QWidget(scroll);
    w->setObjectName(name);
    scroll->setWidget(w);
    m_pages->addTab(scroll, caption);
    auto* grid = new QGridLayout(w);
    grid->setColumnStretch(1, 1);
    return grid;
  };
  const Place first = Place::First;

  // The supplementary IR8A items.
  {
    auto* outer = page(QStringLiteral("Additional Record"), QStringLiteral("AdditionalRecordPage"));
    auto* box = new QGroupBox(QStringLiteral("IR8A"), outer->parentWidget());
    auto* g = new QGridLayout(box);
    g->setColumnStretch(1, 1);
    outer->addWidget(box, 0, 0, 1, 2);
    addFields(g, first,
              {
                  {"Director's fees approved at the company 's AGM ", "DIRECTOR_FEE"},
                  {"Pension / Provident fund : ", "FUND_DESC", Kind::Text},
                  {"Amount accrued up to 21-12-1992 $", "ACCRUED_1"},
                  {"Amount accrued from 1993 $", "ACCRUED_2"},
                  {"Contribution made by employer to any Pension/Provident Fund "
                   "constituted outside Singapore ",
                   "FUND_PAID_EMPLOYER"},
                  {"Pension / Provident fund : ", "REMARK", Kind::Text},
                  {"Adjust Voluntary Contribution ?", "ID_TYPE", Kind::Flag},
                  {"Adjusted Employee's Contribution : ", "OTHER_CPFEE"},
                  {"Adjusted Employer's Contribution : ", "OTHER_CPFER"},
                  {"Employee's Contribution ", "OVERSEA_CONT_EE"},
                  {"Whether approval has been obtained from CPF board to make full "
                   "contributions ( for SPR status granted on/ after 31 Dec 2002):",
                   "PR_CONT_STATUS", Kind::Choice, yesNoNa("T", "F")},
                  {"Renouncement of SPR", "RENOUNCEMENT_SPR", Kind::Date},
                  {"Gains/Profits from share option ", "PROFIT"},
                  {"Whether Voluntary CPF contribution are obligatory by contract of "
                   "employment ?",
                   "OTHER_CONTRIBUTE", Kind::Choice, yesNoNa("T", "F")},
                  {"Section 45  applicable indicator ? (applicable for foreign "
                   "director's withholding tax)",
                   "S45",
                   Kind::Choice,
                   {{QStringLiteral("Y"), QStringLiteral("Y")},
                    {QStringLiteral("N"), QStringLiteral("N")}}},
                  {"Whether Voluntary CPF contribution are approved by CPF Board ?", "ID_NOS",
                   Kind::Flag},
                  {"Adjust Employer Variance  ?", "RECORD_INDICATOR", Kind::Flag},
                  {"Variance Amount  ", "VARIANCE_ER"},
              });
    outer->setRowStretch(1, 1);
  }

  // The places of residence.
  {
    // A plain widget in spite of its variable name: the scrolling is done inside each of the two
    // place pages, so the inner tabs stay in view.
    auto* scroll = new QWidget(m_pages);
    scroll->setObjectName(QStringLiteral("ValueInKindPage"));
    auto* v = new QVBoxLayout(scroll);
    auto* places = new QTabWidget(scroll);
    places->setObjectName(QStringLiteral("PlacePages"));
    places->addTab(placePage(Place::First), QStringLiteral("Address1"));
    places->addTab(placePage(Place::Second), QStringLiteral("Address2"));
    v->addWidget(places);
    m_pages->addTab(scroll, QStringLiteral("Value in Kind"));
  }

  {
    auto* g = page(QStringLiteral("Value of Hotel Accomodation"), QStringLiteral("HotelPage"));
    addFields(g, first,
              {
                  {"1. Actual Hotel accommodation /Service Apartment within hotel "
                   "building",
                   "HOTEL_ACCOMMODATION"},
                  {"2. Amount paid by the employee", "HOTEL_AMT"},
                  {"3. a. Cost of home leave passages and incidental : ", "COST_OF_HOME"},
                  {"No of passages for self ", "HOME_PASSAGE_SELF"},
                  {"Spouse : ", "HOME_PASSAGE_WIFE"},
                  {"Children", "HOME_PASSAGE_CHILD"},
                  {"Pioneer/export/OHQ Status", "QHQ_STATUS", Kind::Choice, yesNoNa("Y", "N")},
                  {"Interest payment", "INTEREST_PAYMENT1"},
                  {"Life insurance", "LIFE_INSURANCE1"},
                  {"Free holidays", "FREE_HOLIDAY1"},
              });
    // Gives the spare height to an empty row below the last field, so the fields stay together at
    // the top. It has to come after addFields(), since rowCount() grows with each field added.
    g->setRowStretch(g->rowCount(), 1);
  }

  {
    auto* g = page(QStringLiteral("Continue"), QStringLiteral("ContinuePage"));
    addFields(g, first,
              {
                  {"Education expenses including tutor provided", "EDUCATIOANL_EXPENSE1"},
                  {"Non monetary awards for long service (excluding awards with little "
                   "commercial value ): ",
                   "NON_MONETORY_AWARD1"},
                  {"Entrance/transfer fees and annual subscription to social or "
                   "recreational clubs",
                   "CLUD_FEE1"},
                  {"Gains from assets,e.g. vehicles,property,etc sold to employees at a "
                   "price lower than open market value",
                   "ASSET_GAIN1"},
                  {"Full cost of motor vehicle given to employee", "VEHICLE_COST1"},
                  {"Car benefit. Please refer to IRAS website for more detailed "
                   "information.",
                   "CAR_BENEFIT1"},
                  {"Other Benefit which do not fall within the above items", "OTHER_BENEFIT1"},
              });
    g->setRowStretch(g->rowCount(), 1);
  }

  {
    auto* g = page(QStringLiteral("Other Remark"), QStringLiteral("OtherRemarkPage"));
    // REMARK is also bound on the first page. Both widgets show the same record value, and because
    // edited() refreshes every binding, a change in one appears in the other at once.
    addFields(
        g, first,
        {
            {"Detailed Information  for Gratuity/Compensation  : (Please fill in "
             "if Gratuity/Compensation is not 0)",
             "GRATUITY_REMARK", Kind::Text},
            {"IR8S Remarks", "REMARK", Kind::Text},
            {"Name of fund for retirement", "RETIRE_NAME", Kind::Text},
            {"Other Benefit Remark (Please fill in if other benefit is not 0)", "BENEFIT_REMARK",
             Kind::Text},
            {"Reason for payment for the lump sum payment : (Please fill in if "
             "lump sum payment is not 0)",
             "LUMPSUM_DESC1", Kind::Text},
            {"Basis of arriving at the payment : (Please fill in if basis of "
             "arriving is not 0)",
             "LUMPSUM_DESC2", Kind::Text},
            {"If YES and partial, state items for which tax is borne ", "TAX_REMARK", Kind::Text},
        });
    g->setRowStretch(g->rowCount(), 1);
  }

  {
    auto* g = page(QStringLiteral("Misc"), QStringLiteral("MiscPage"));
    addFields(g, first,
              {
                  {"Supplementary  Employee CPF", "SUPP_EE"},
                  {"Adjusted  Employee CPF", "SUPP_ER"},
                  {"Supplementary Vol Ee  CPF", "VOL_EE"},
                  {"Supplementary Vol Er  CPF", "VOL_ER"},
                  {"Exempt/Remission Income Indicator",
                   "EXEMPT_IND",
                   Kind::Choice,
                   {{QString(), QString()},
                    {QStringLiteral("1"), QStringLiteral("1")},
                    {QStringLiteral("2"), QStringLiteral("2")},
                    {QStringLiteral("3"), QStringLiteral("3")},
                    {QStringLiteral("4"), QStringLiteral("4")}}},
                  {"Exempt Income/ Income subject to Tax Remission", "EXEMPT_INCOME"},
                  {"Approval obtained from IRAS for Compensation/ Retrenchment benefits",
                   "RETRENCH_APPROVED", Kind::Choice, yesNoNa("Y", "N")},
                  {"Date of Approval", "RETRENCH_APPR_DATE", Kind::Date},
                  {"Cessation Provisions", "CESSATION_PROVISIONS", Kind::Choice, yesNoNa("Y", "N")},
              });
    auto* box = new QGroupBox(QStringLiteral("For IRAS e-Submission Only"), g->parentWidget());
    auto* e = new QGridLayout(box);
    e->setColumnStretch(1, 1);
    g->addWidget(box, g->rowCount(), 0, 1, 2);
    addFields(
        e, first,
        {
            {"Employee's Income Tax Borne by Employer?",
             "INCOME_TAX",
             Kind::Choice,
             {{QStringLiteral("Tax Fully borne by Employer"), QStringLiteral("F")},
              {QStringLiteral("Tax Partially borne by Employer"), QStringLiteral("P")},
              {QStringLiteral("A fixed amount of income Tax borne by Employee"),
               QStringLiteral("H")},
              {QStringLiteral("Not Applicable"), QStringLiteral("N")}}},
            {"Amount of employment income for which tax is borne by employer", "INC_BORNE_ER"},
            {"Fixed Amount of income tax liability for which tax borne by employee",
             "INC_BORNE_EE"},
        });
    // ID_NOS already has a tick box on the first page, which stores T or F, while this list stores
    // E, N or nothing in the same column. With E stored the tick box shows unticked; with T stored
    // this list falls back to its empty entry.
    QWidget* options = addField(
        e, QStringLiteral("Gains from exercise of stock option?"), first, "ID_NOS", Kind::Choice,
        {{QStringLiteral("exercise employment in Singapore"), QStringLiteral("E")},
         {QStringLiteral("not exercise employment in Singapore"), QStringLiteral("N")},
         {QString(), QString()}});
    // addField() has named this widget ID_NOS, the name the tick box already has, so it gets a
    // name of its own and findChild() can tell the two apart.
    options->setObjectName(QStringLiteral("ID_NOS_OPTION"));
    g->setRowStretch(g->rowCount(), 1);
  }

  auto* buttons = new QHBoxLayout;
  auto* saveButton = new QPushButton(QStringLiteral("&Save"), this);
  saveButton->setObjectName(QStringLiteral("SaveButton"));
  auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("CancelButton"));
  auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
  closeButton->setObjectName(QStringLiteral("CloseButton"));
  buttons->addStretch();
  for (QPushButton* b : {saveButton, cancelButton, closeButton}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  connect(cancelButton, &QPushButton::clicked, this, &EmployeeRecordScreen::cancel);
  connect(closeButton, &QPushButton::clicked, this, &EmployeeRecordScreen::reject);

  m_changeControls.push_back(saveButton);
  m_changeControls.push_back(cancelButton);
  // Runs after the last addField() call so that every bound widget is in the list given to
  // applyViewOnly(). The address boxes and Calculate buttons were added by placePage(). The Close
  // button is left out, as closing changes nothing for a user who may only look.
  for (const Binding& b : m_bindings) m_changeControls.push_back(b.widget);
  // Either source is enough to make the screen view-only: the rights read at the top or the result
  // of applyViewOnly(). The call stands on the left of the || so that it runs even when m_viewOnly
  // is already true.
  m_viewOnly = applyViewOnly(m_context, this, m_changeControls) || m_viewOnly;

  if (!m_newMode) chooseEmployee(empNo.trimmed());
  // Needed even though chooseEmployee() refreshes too: in new mode no record is loaded, and this
  // call is what disables the pages and empties the fields.
  refresh();
  resize(900, 640);
}

// Builds the page of one place of residence. The scroll area is made without a parent; the
// caller's addTab() takes ownership of it. The place doubles as index into m_address, so its
// values must stay 0 and 1.
QWidget* EmployeeRecordScreen::placePage(Place place) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* w = new QWidget(scroll);
  w->setObjectName(place == Place::First ? QStringLiteral("Address1Page")
                                         : QStringLiteral("Address2Page"));
  scroll->setWidget(w);
  auto* g = new QGridLayout(w);
  g->setColumnStretch(1, 1);
  const int i = static_cast<int>(place);
  m_address[i] = new QCheckBox(QStringLiteral("Address?"), w);
  m_address[i]->setObjectName(QStringLiteral("AddressCheck") + suffix(place));
  g->addWidget(m_address[i], 0, 0);
  // Uses clicked and not toggled, so that the setChecked() calls in refresh() are not taken for a
  // user's tick.
  connect(m_address[i], &QCheckBox::clicked, this,
          [this, place](bool on) { addressTicked(place, on); });
  m_changeControls.push_back(m_address[i]);

  addFields(g, place,
            {
                {"Addr", "ADDR1", Kind::Text},
                {"", "ADDR2", Kind::Text},
                {"", "ADDR3", Kind::Text},
                {"Postal", "POSTAL", Kind::Text},
            });
  auto* period = new QLabel(QStringLiteral("Period of occupation"), w);
  g->addWidget(period, g->rowCount(), 0, 1, 2);
  addFields(g, place,
            {
                {"From", "OCCP_FROM", Kind::Date},
                {"To ", "OCCP_TO", Kind::Date},
                {"No of Days", "NO_OF_DAY"},
                {"Number of employee sharing the Quarter", "NO_OF_EMP_SHARE", Kind::Whole},
                {"Annual value", "AV/RENT_EMPLOYER"},
                {"Furniture Type",
                 "FURNITURE_INDICATOR",
                 Kind::Choice,
                 {{QStringLiteral("Fully Furnished"), QStringLiteral("F")},
                  {QStringLiteral("Partially Furnished"), QStringLiteral("P")},
                  {QStringLiteral("NA"), QString()}}},
                {"Total Value of Furniture/Fitting", "FURNITURE_VALUE"},
                {"Rent paid to landlord including rental of Furniture/Fittings", "FURNITURE_RENT"},
                {"Rent paid by employee  ", "AVRENT_EMPLOYEE1"},
                {"Residence $", "RESIDENCE_VALUE"},
                {"Overwrite?", "OVERWRITE", Kind::Logical},
            });
  auto* calc = new QPushButton(QStringLiteral("Calculate"), w);
  calc->setObjectName(QStringLiteral("CalculateButton") + suffix(place));
  calc->setAutoDefault(false);
  g->addWidget(calc, g->rowCount(), 1, Qt::AlignLeft);
  connect(calc, &QPushButton::clicked, this, [this, place] { calculate(place); });
  m_changeControls.push_back(calc);
  addFields(g, place,
            {
                {"Public Utilities", "PUBLICUTILITIES"},
                {"Telephone", "TEL"},
                {"Pager", "PAGER"},
                {"Suitcase", "SUITCASE"},
                {"Golf Bag/accessories", "GOLFBAG"},
                {"Camera", "CAMERA"},
                {"Servant", "SERVANT"},
                {"Driver\n($35 per month Cap)", "DRIVER"},
                {"Gardener or upkeep of compound", "UPKEEP"},
            });
  // This column is bound for the second place alone, so find() with Place::First returns null for
  // it.
  if (place == Place::Second)
    addField(g, QStringLiteral("Other benefit in kind"), place, "TOTAL_BENEFIT", Kind::Money);
  g->setRowStretch(g->rowCount(), 1);
  return scroll;
}

// Creates the label and widget for one column in the next free row, connects the widget's signal
// to edited() and records the pair in m_bindings. The widget's type follows from the kind: a list
// for Choice, a tick box for Flag and Logical, a line edit for the rest.
QWidget* EmployeeRecordScreen::addField(QGridLayout* grid, const QString& caption, Place place,
                                        const char* column, Kind kind,
                                        QList<QPair<QString, QString>> choices) {
  QWidget* parent = grid->parentWidget();
  const int row = grid->rowCount();
  auto* label = new QLabel(caption, parent);
  label->setWordWrap(true);
  QWidget* widget = nullptr;
  const QString name = QString::fromLatin1(column) + suffix(place);
  Binding b{place, QString::fromLatin1(column), kind, nullptr, label, choices};
  switch (kind) {
    case Kind::Choice: {
      auto* combo = new QComboBox(parent);
      for (const auto& [text, value] : choices) combo->addItem(text, value);
      widget = combo;
      // The handler keeps an index and not a pointer, because m_bindings reallocates as it grows
      // and would leave a pointer dangling. The size taken before push_back() is the index the new
      // binding gets: with 20 bindings present it is 20. Bindings must therefore not be removed or
      // reordered later.
      const size_t at = m_bindings.size();
      // QComboBox emits activated when the user picks an entry, even the current one, and not when
      // code sets the index.
      connect(combo, &QComboBox::activated, this, [this, at] { edited(m_bindings[at]); });
      break;
    }
    case Kind::Flag:
    case Kind::Logical: {
      auto* box = new QCheckBox(parent);
      widget = box;
      const size_t at = m_bindings.size();
      connect(box, &QCheckBox::clicked, this, [this, at] { edited(m_bindings[at]); });
      break;
    }
    default: {
      auto* edit = new QLineEdit(parent);
      if (kind == Kind::Text) {
        // Text fields take their length limit from the column's definition in IRDX8A, so the user
        // can't type more than the column's width. A column that isn't found, or has no positive
        // width, keeps the default limit of QLineEdit.
        const data::Column* c =
            data::findColumn(**data::requireTable(QStringLiteral("IRDX8A")), column);
        if (c && c->width > 0) edit->setMaxLength(c->width);
      } else {
        edit->setAlignment(Qt::AlignRight);
        edit->setMaximumWidth(160);
      }
      widget = edit;
      const size_t at = m_bindings.size();
      connect(edit, &QLineEdit::editingFinished, this, [this, at] { edited(m_bindings[at]); });
      break;
    }
  }
  widget->setObjectName(name);
  // Sends the widget's key presses through eventFilter(), which makes Enter move to the next
  // field.
  widget->installEventFilter(this);
  label->setBuddy(widget);
  b.widget = widget;
  m_bindings.push_back(b);
  grid->addWidget(label, row, 0);
  // Text fields get no alignment and so fill the cell's width; the other kinds keep their own size
  // at the left.
  grid->addWidget(widget, row, 1, kind == Kind::Text ? Qt::Alignment() : Qt::AlignLeft);
  return widget;
}

void EmployeeRecordScreen::addFields(QGridLayout* grid, Place place,
                                     std::initializer_list<FieldRow> rows) {
  for (const FieldRow& r : rows)
    addField(grid, QString::fromLatin1(r.caption), place, r.column, r.kind, r.choices);
}

// Returns the first binding for the place and column, so for a column bound twice, such as REMARK,
// it is the one on the earlier page. The pointer leads into m_bindings and holds until another
// field is added. Null means the column has no field for that place.
EmployeeRecordScreen::Binding* EmployeeRecordScreen::find(Place place, const QString& column) {
  for (Binding& b : m_bindings)
    if (b.place == place && b.column == column) return &b;
  return nullptr;
}

// Gives the text a line edit should have for the record's present value. edited() and commitAll()
// compare the widget's text with it to detect a change, so any new format here also decides what
// counts as edited. Without a record it is empty.
QString EmployeeRecordScreen::shown(const Binding& b) const {
  if (!m_record) return {};
  const QVariant v = m_record->value(b.place, b.column);
  switch (b.kind) {
    case Kind::Money:
      return QString::fromStdString(Money::fromDouble(v.toDouble()).toString(2));
    case Kind::Whole:
      return QString::number(v.toLongLong());
    case Kind::Date:
      return formatDate(v.toDate());
    default:
      return v.toString();
  }
}

// Hides the label along with the widget, so no caption is left without its field. A column without
// a binding is ignored.
void EmployeeRecordScreen::showRow(Place place, const char* column, bool visible) {
  if (Binding* b = find(place, QString::fromLatin1(column))) {
    b->widget->setVisible(visible);
    b->label->setVisible(visible);
  }
}

// Makes the screen match the record: values first, then which rows are visible, then which fields
// can be typed in. It overwrites text not yet stored, so callers that need such text run
// commitAll() before it.
void EmployeeRecordScreen::refresh() {
  const bool have = m_record.has_value();
  m_pages->setEnabled(have);
  for (Binding& b : m_bindings) {
    // Keeps setText(), setCurrentIndex() and setChecked() from sending signals while the screen is
    // filled.
    QSignalBlocker block(b.widget);
    if (auto* edit = qobject_cast<QLineEdit*>(b.widget)) {
      edit->setText(shown(b));
    } else if (auto* combo = qobject_cast<QComboBox*>(b.widget)) {
      const QString value = have ? m_record->text(b.place, b.column).trimmed() : QString();
      // A stored value the list lacks is shown as the empty entry. Lists without one, such as S45
      // and INCOME_TAX, get index -1 and show nothing selected. The record itself is not changed
      // by this.
      int at = combo->findData(value);
      if (at < 0) at = combo->findData(QString());
      combo->setCurrentIndex(at);
    } else if (auto* box = qobject_cast<QCheckBox*>(b.widget)) {
      // A Logical column holds a boolean, while a Flag holds the letter T for ticked; a Flag with
      // any other text, blank included, shows as unticked.
      box->setChecked(have &&
                      (b.kind == Kind::Logical
                           ? m_record->value(b.place, b.column).toBool()
                           : m_record->text(b.place, b.column).trimmed() == QLatin1String("T")));
    }
  }
  for (int i = 0; i < 2; ++i) {
    QSignalBlocker block(m_address[i]);
    m_address[i]->setChecked(have && m_record->addressTicked(static_cast<Place>(i)));
  }
  if (!have) return;
  const Place first = Place::First;
  // The adjusted contributions are shown when the flag is T or when either amount is not zero.
  // With the flag at F and OTHER_CPFEE at 50.00, both rows stay visible, so a stored amount isn't
  // hidden from the user.
  const bool adjust = m_record->text(first, QStringLiteral("ID_TYPE")) == QLatin1String("T") ||
                      !m_record->money(first, QStringLiteral("OTHER_CPFEE")).isZero() ||
                      !m_record->money(first, QStringLiteral("OTHER_CPFER")).isZero();
  showRow(first, "OTHER_CPFEE", adjust);
  showRow(first, "OTHER_CPFER", adjust);
  showRow(first, "VARIANCE_ER",
          m_record->text(first, QStringLiteral("RECORD_INDICATOR")) == QLatin1String("T"));
  const QString tax = m_record->text(first, QStringLiteral("INCOME_TAX")).trimmed();
  // The stored tax letter picks the amount that applies: P shows the employer's amount, H the
  // employee's fixed amount, and F, N or blank hides both.
  showRow(first, "INC_BORNE_ER", tax == QLatin1String("P"));
  showRow(first, "INC_BORNE_EE", tax == QLatin1String("H"));
  // The code below can set fields back to editable, which must not happen on a view-only screen.
  if (m_viewOnly) return;
  for (Place p : {Place::First, Place::Second}) {
    const bool overwrite = m_record->value(p, QStringLiteral("OVERWRITE")).toBool();
    // Residence and furniture values can be typed in when Overwrite is ticked for that place. The
    // result of find() is used without a null check, so placePage() must go on binding these
    // columns, and FURNITURE_RENT below, for both places.
    for (const char* c : {"RESIDENCE_VALUE", "FURNITURE_VALUE"})
      if (auto* e = qobject_cast<QLineEdit*>(find(p, QString::fromLatin1(c))->widget))
        e->setReadOnly(!overwrite);
    // A positive AV/RENT_EMPLOYER locks the furniture rent of the same place; at zero it can be
    // typed in.
    if (auto* e = qobject_cast<QLineEdit*>(find(p, QStringLiteral("FURNITURE_RENT"))->widget))
      e->setReadOnly(m_record->money(p, QStringLiteral("AV/RENT_EMPLOYER")) > Money());
  }
}

// Stores one widget's value in the record. It returns true when there is nothing to store as well
// as on success, and false when the record refuses the value. In that case the message is shown
// and refresh() puts back what the record holds.
bool EmployeeRecordScreen::edited(Binding& b) {
  if (m_busy || !m_record || m_viewOnly) return true;
  // Signals that arrive while a value is being stored, for instance when a message box takes the
  // focus from the field, return at once. The rollback restores the flag on every way out, the
  // early return below included.
  QScopedValueRollback busy(m_busy, true);
  Status s;
  if (auto* edit = qobject_cast<QLineEdit*>(b.widget)) {
    // The comparison is by text, so leaving a field untouched doesn't write to the record, and a
    // second editingFinished for the same text does nothing.
    if (edit->isReadOnly() || edit->text() == shown(b)) return true;
    s = m_record->setText(b.place, b.column, edit->text());
  } else if (auto* combo = qobject_cast<QComboBox*>(b.widget)) {
    s = m_record->set(b.place, b.column, combo->currentData().toString());
  } else if (auto* box = qobject_cast<QCheckBox*>(b.widget)) {
    if (b.kind == Kind::Logical)
      s = m_record->set(b.place, b.column, box->isChecked());
    else
      s = m_record->set(b.place, b.column,
                        box->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
  }
  if (!s) showError(this, s.message());
  refresh();
  return s.ok();
}

// Stores line edits whose text differs from the record, such as a field still being typed in when
// a shortcut key is used and the focus doesn't move. Lists and tick boxes need no such step
// because they are stored on each click. It stops at the first refused value.
bool EmployeeRecordScreen::commitAll() {
  for (Binding& b : m_bindings)
    if (auto* edit = qobject_cast<QLineEdit*>(b.widget))
      if (!edit->isReadOnly() && edit->text() != shown(b) && !edited(b)) return false;
  return true;
}

void EmployeeRecordScreen::calculate(Place place) {
  if (!m_record || m_viewOnly) return;
  // The figures just typed have to be in the record before it calculates. If one is refused,
  // edited() has already shown the message and restored the field, and the calculation uses what
  // the record holds.
  commitAll();
  m_record->calculate(place);
  refresh();
}

void EmployeeRecordScreen::addressTicked(Place place, bool on) {
  if (!m_record) {
    // The click has already changed the box, so without a record refresh() is needed to untick it
    // again.
    refresh();
    return;
  }
  m_record->setAddressFromEmployee(place, on);
  refresh();
}

// Replaces the current record with the employee's. Choosing the same employee again does nothing,
// so his unsaved changes survive. With changes pending the user is asked: if he agrees but save()
// fails, the current employee stays; if he declines, the changes are lost once the new record is
// opened.
void EmployeeRecordScreen::chooseEmployee(const QString& empNo) {
  if (m_record && m_record->employee().empNo == empNo) return;
  if (m_record && m_record->isChanged()) {
    if (confirm(this, m::kSaveRecord)) {
      if (!save()) return;
    }
  }
  // The new record is opened before the old one is given up, so a failure leaves m_record as it
  // was.
  auto opened = records::EmployeeRecord::open(m_db, m_context, empNo);
  if (!opened) {
    showError(this, opened.message());
    refresh();
    return;
  }
  m_record = std::move(*opened);
  m_code->setText(m_record->employee().empNo);
  m_name->setText(m_record->employee().name);
  m_pages->setCurrentIndex(0);
  refresh();
}

void EmployeeRecordScreen::pickEmployee() {
  if (!m_picker->isEnabled()) return;
  auto list = m_newMode ? records::employeesWithoutRecord(m_db, m_context)
                        : records::employeesWithRecord(m_db, m_context);
  if (!list) {
    showError(this, list.message());
    return;
  }
  std::vector<QStringList> rows;
  // The values must stay in the order of the five columns given to the dialog below, with the
  // employee number first, since the choice is read back from position 0.
  for (const records::BenefitListRow& r : *list)
    rows.push_back({r.empNo, r.name, formatDate(r.lastPayment), formatDate(r.terminated),
                    formatDate(r.hired)});
  LookupDialog dialog(QStringLiteral("Employee Code "),
                      {{QStringLiteral("EMP_NO"), 12},
                       {QStringLiteral("EMP_NAME"), 30},
                       {QStringLiteral("LAST_PAYMENT_DATE"), 10},
                       {QStringLiteral("TERMINATION_DATE"), 10},
                       {QStringLiteral("HIRED_DATE"), 10}},
                      rows, 0, this);
  dialog.setObjectName(QStringLiteral("EmployeeLookupDialog"));
  const QString typed = m_code->text().trimmed();
  // A number that isn't the current employee's becomes the search text, so the list opens near
  // what was typed. The current number is not used, as the user then wants somebody else.
  if (!typed.isEmpty() && (!m_record || typed != m_record->employee().empNo))
    dialog.setSearchText(typed);
  if (dialog.exec() != QDialog::Accepted || dialog.currentRow() < 0) {
    // Dismissing the list puts the loaded employee's number back, so the code field doesn't show a
    // number that wasn't chosen.
    m_code->setText(m_record ? m_record->employee().empNo : QString());
    if (!m_record) inform(this, m::kSelectEmployee);
    return;
  }
  chooseEmployee(dialog.currentValues().value(0));
}

// Runs when the code field loses the focus or Enter is pressed in it. Blank text and the current
// number are ignored, so merely passing through the field opens nothing.
void EmployeeRecordScreen::typedEmployee() {
  if (m_busy || !m_picker->isEnabled()) return;
  const QString typed = m_code->text().trimmed();
  if (typed.isEmpty() || (m_record && typed == m_record->employee().empNo)) return;
  // Stops a second run when a message box shown while the employee is being opened takes the focus
  // from the code field.
  QScopedValueRollback busy(m_busy, true);
  auto list = m_newMode ? records::employeesWithoutRecord(m_db, m_context)
                        : records::employeesWithRecord(m_db, m_context);
  if (list)
    for (const records::BenefitListRow& r : *list)
      if (r.empNo == typed) {
        chooseEmployee(typed);
        return;
      }
  // Not one the picker offers: the list opens where the typed number would be.
  m_busy = false;
  // This is also reached when the list could not be read; pickEmployee() reads it again and
  // reports the error. The busy flag is off by now, because edited() ignores entries while it is
  // set and picking another employee may save the current one.
  pickEmployee();
}

// Returns true just when the record was written, which chooseEmployee() and reject() rely on
// before they drop it. Text still in a field is stored first, and a refused value stops the save.
bool EmployeeRecordScreen::save() {
  if (m_viewOnly) return false;
  if (!m_record) {
    inform(this, m::kSelectEmployee);
    return false;
  }
  if (!commitAll()) return false;
  auto saved = records::saveEmployeeRecord(m_db, m_context, *m_record);
  refresh();
  if (!saved) {
    showError(this, saved.message());
    return false;
  }
  // Findings are shown whether or not the record was written, so a save can succeed with warnings
  // or be turned down with errors. The saved flag below decides, not the severity.
  for (const records::Finding& f : saved->findings) {
    if (f.severity == records::Severity::Error)
      showError(this, f.text);
    else
      warn(this, f.text);
  }
  if (!saved->saved) return false;
  // One message for each place counted in the result: with places at 2 the same message appears
  // twice.
  for (int i = 0; i < saved->places; ++i) inform(this, m::kRecordSaved);
  // After a successful save the screen stays with this employee: pickEmployee() and
  // typedEmployee() both give up when the picker is disabled.
  m_picker->setEnabled(false);
  m_code->setReadOnly(true);
  return true;
}

// Drops the unsaved changes and leaves the dialog open.
void EmployeeRecordScreen::cancel() {
  if (!m_record) return;
  m_record->revert();
  refresh();
}

// Reached from the Close button and from Escape. Pending text is stored first so that isChanged()
// takes it into account. If the user wants to save and that fails, the dialog stays open; if he
// declines, the record is reverted before closing.
void EmployeeRecordScreen::reject() {
  if (m_record && !m_viewOnly) {
    commitAll();
    if (m_record->isChanged()) {
      if (confirm(this, m::kSaveRecord)) {
        if (!save()) return;
      } else {
        m_record->revert();
      }
    }
  }
  QDialog::reject();
}

bool EmployeeRecordScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers() == Qt::NoModifier) {
      // Enter moves on to the next field, as the clerks' keyboards expect.
      if (auto* w = qobject_cast<QWidget*>(watched)) {
        w->clearFocus();
        focusNextChild();
        // Losing the focus may already have sent this signal; sending it again is harmless because
        // edited() finds the text equal to the record's.
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) emit edit->editingFinished();
      }
      // The key is used up here, so it reaches neither the field nor the dialog. Enter with a
      // modifier such as Shift takes the normal path below.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ye::ui
