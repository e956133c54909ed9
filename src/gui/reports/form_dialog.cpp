/*
 * Drives one print dialog for the year's tax forms and listings, with the mode number deciding the
 * caption, the visible options and the report behind the buttons. A button press turns the
 * controls into a FormRequest, checks its employee range and passes it to the mode's entry in the
 * report table. Each entry starts with the computation, because the pages and documents are built
 * from its rows, and stops there when it fails or is cancelled. Computing, storing documents and
 * the DOS print run on a worker with its own connection and a copy of the context; the other page
 * runs use the dialog's connection. The computed rows belong to the user and are deleted with the
 * dialog.
 */
#include "gui/reports/form_dialog.h"

#include "gui/reports/presealed_calibration.h"
#include "gui/reports/report_preview.h"
#include "gui/reports/report_viewer.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/view_only.h"
#include "reports/appendix8a_page.h"
#include "reports/appendix8b.h"
#include "reports/dos_ir8a.h"
#include "reports/ir8a_checking.h"
#include "reports/ir8a_xlsx.h"
#include "reports/presealed_page.h"
#include "reports/raw_print.h"
#include "session/employee_selection.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ye::ui {

namespace text = form_dialog_text;

namespace {

// Also titles the progress windows of computing and storing. Modes without a case of their own,
// such as Medisave and Form E, fall to the general IR8A caption.
QString captionOf(int mode) {
  switch (mode) {
    case form_mode::kIr8s:
    case form_mode::kEIr8s:
      return QStringLiteral("IR8S Form Print Dialog");
    case form_mode::kAppendix8a:
    case form_mode::kEAppendix8a:
      return QStringLiteral("Appendix 8A Form Print Dialog");
    case form_mode::kEAppendix8b:
      return QStringLiteral("Appendix 8B Form Print Dialog");
    case form_mode::kChecking:
    case form_mode::kLandscape:
      return QStringLiteral("IR8A Checking Report Print Dialog");
    case form_mode::kGrandTotal:
      return QStringLiteral("Grand Total IR8A Checking Report Print Dialog");
    default:
      return QStringLiteral("IR8A Form Print Dialog");
  }
}

// Tells the modes that store documents from those that print. The constructor shows Generate for
// the first and Print and Preview for the second, and run() uses the same answer when it turns the
// buttons on again, so a new storing mode has to be added here.
bool generates(int mode) {
  return mode == form_mode::kEIr8s || mode == form_mode::kEAppendix8a ||
         mode == form_mode::kEAppendix8b || mode == form_mode::kEIr8a;
}

// The dialog's options of the Appendix 8A page.
reports::Appendix8aPageOptions appendix8aOptions(const FormRequest& request) {
  // The printed and the generated Appendix 8A both take their options from here, so one set of
  // ticks has the same effect on both.
  reports::Appendix8aPageOptions options;
  options.postalCode = request.page.postalCode;
  options.noRoundDown = request.page.noRoundDown;
  return options;
}

bool oneOf(int mode, std::initializer_list<int> modes) {
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

}  // namespace

// The table is built on the first call and lives as long as the program. It is handed out by plain
// reference, so a caller can replace or add an entry; run() looks the mode up at every press and
// therefore takes the entry as it is then.
std::map<int, FormReport>& formReports() {
  static std::map<int, FormReport> table = {
      {form_mode::kIr8a,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         // False means that computing failed, with the error already shown, or that the user
         // cancelled. Going on would print from rows that are not complete.
         if (!dialog.compute(request)) return;
         // The pre-printed stationery goes before the DOS print when both boxes are ticked. Both
         // branches return at once, so the ordinary page and the workbook belong to the last case
         // only.
         if (request.presealed) {
           dialog.printPresealed(request);
           return;
         }
         if (request.dos) {
           dialog.printDos(request);
           return;
         }
         // The request is read-only here, so the two options that F10 brings into view are put
         // into a copy. request() keeps them outside the page options, and this is the step that
         // passes them to the page.
         FormRequest page = request;
         page.page.customised = request.customised;
         page.page.department = request.department;
         dialog.printIr8a(page);
         dialog.exportExcel(request);
       }},
      {form_mode::kChecking,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         if (!dialog.compute(request)) return;
         // The listing takes just two of the page options; the order and the ticks reach it
         // through the selection.
         reports::CheckingOptions options;
         options.postalCode = request.page.postalCode;
         options.hideServiceYears = request.page.noServiceYears;
         QStringList missing;
         auto run = reports::ir8aCheckingRun(dialog.db(), dialog.context(), request.selection,
                                             options, &missing);
         if (!run) {
           showError(&dialog, run.message());
           return;
         }
         // The messages collected during the run are shown one by one before the output, and they
         // do not stop it.
         for (const QString& m : missing) warn(&dialog, m);
         dialog.output(request, *run, reports::kIr8aReportCaption);
         dialog.exportExcel(request);
       }},
      {form_mode::kGrandTotal,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         if (!dialog.compute(request)) return;
         dialog.output(request,
                       reports::grandTotalRun(dialog.db(), dialog.context(), request.selection),
                       reports::kGrandTotalCaption);
         dialog.exportExcel(request);
       }},
      {form_mode::kMedisave,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         if (!dialog.compute(request)) return;
         dialog.output(request,
                       reports::medisaveRun(dialog.db(), dialog.context(), request.selection),
                       reports::kIr8aReportCaption);
         dialog.exportExcel(request);
       }},
      {form_mode::kFormE,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         if (!dialog.compute(request)) return;
         // A group of companies lists each company on its own pages.
         auto several = reports::severalCompanies(dialog.db());
         // Two different questions are put to this value: here whether the lookup worked, below,
         // through the dereference, whether there are several companies. Testing only the first
         // would treat a plain "no" as a group.
         if (!several) {
           showError(&dialog, several.message());
           return;
         }
         dialog.output(
             request,
             *several
                 ? reports::remunerationRun(dialog.db(), dialog.context(), request.selection, true)
                 : reports::formERun(dialog.db(), dialog.context(), request.selection),
             reports::kIr8aReportCaption);
         dialog.exportExcel(request);
       }},
      {form_mode::kLandscape,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         if (!dialog.compute(request)) return;
         dialog.output(request,
                       reports::remunerationRun(dialog.db(), dialog.context(), request.selection),
                       reports::kIr8aReportCaption);
         dialog.exportExcel(request);
       }},
      {form_mode::kEIr8a,
       [](FormPrintDialog& dialog, const FormRequest& request) { dialog.generateIr8a(request); }},
      {form_mode::kAppendix8a,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         if (!dialog.compute(request)) return;
         QStringList missing;
         auto run = reports::appendix8aPageRun(dialog.db(), dialog.context(), request.selection,
                                               appendix8aOptions(request), &missing);
         if (!run) {
           showError(&dialog, run.message());
           return;
         }
         for (const QString& m : missing) warn(&dialog, m);
         dialog.output(request, *run, reports::appendix8a_messages::kCaption);
         dialog.exportExcel(request);
       }},
      {form_mode::kEAppendix8a,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         // Storing modes go through prepareDocuments instead of compute, which adds the check of
         // the change right before the same computation.
         if (!dialog.prepareDocuments(request, QStringLiteral("the Appendix 8A documents"))) return;
         const reports::Appendix8aPageOptions options = appendix8aOptions(request);
         // The function passed in runs on the worker but may refer to the request and options of
         // this call, because storeDocuments returns only after it has the result.
         dialog.storeDocuments(
             QStringLiteral("Appendix 8A"), reports::appendix8a_messages::kDone,
             [&](data::Database& own, const session::YearContext& context, Progress& progress) {
               return reports::runEAppendix8a(own, context, request.selection, options, progress);
             });
       }},
      {form_mode::kEAppendix8b,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         // Of the selection only the two ends of the range reach this run. The ticked employees,
         // departments and cost centres and the sort order have no effect on the Appendix 8B
         // documents.
         if (!dialog.prepareDocuments(request, QStringLiteral("the Appendix 8B documents"))) return;
         dialog.storeDocuments(
             QStringLiteral("Appendix 8B"), reports::appendix8b_messages::kDone,
             [&](data::Database& own, const session::YearContext& context, Progress& progress) {
               return reports::runEAppendix8b(own, context, request.selection.fromEmp,
                                              request.selection.toEmp, progress);
             });
       }},
      {form_mode::kIr8s,
       [](FormPrintDialog& dialog, const FormRequest& request) {
         if (!dialog.compute(request)) return;
         dialog.printIr8s(request);
       }},
      {form_mode::kEIr8s,
       [](FormPrintDialog& dialog, const FormRequest& request) { dialog.generateIr8s(request); }},
  };
  return table;
}

// Every control is created in every mode, and those the mode does not use are hidden afterwards.
// That lets request() read them all without testing for null, but a hidden box still has a value,
// so request() must test the mode or the hidden state where that value would matter.
FormPrintDialog::FormPrintDialog(data::Database& db, session::YearContext& context, int mode,
                                 QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context), m_mode(mode) {
  setObjectName(QStringLiteral("TQrFormMenu"));
  setWindowTitle(captionOf(mode));
  auto* layout = new QVBoxLayout(this);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(m_pages);

  // MAIN: the range, the order, the options and the counts.
  auto* main = new QWidget(m_pages);
  main->setObjectName(QStringLiteral("MAIN"));
  auto* mainLayout = new QVBoxLayout(main);
  auto* range = new QFormLayout;
  // Makes an employee box that can be typed into. Typed text finds numbers that contain it, so
  // "12" offers "0012", and the text need not be in the list: request() takes whatever stands in
  // the box.
  auto lookup = [&](const char* name) {
    auto* c = new QComboBox(main);
    c->setObjectName(QString::fromLatin1(name));
    // This has to come before the completer is used: a box that is not editable has no completer,
    // and the calls below would go through a null pointer.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->completer()->setFilterMode(Qt::MatchContains);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    c->setMinimumWidth(320);
    return c;
  };
  m_from = lookup("wwDBLookupCombo1");
  m_to = lookup("wwDBLookupCombo2");
  range->addRow(QStringLiteral("Employee"), m_from);
  range->addRow(QStringLiteral("To"), m_to);
  m_sort = new QComboBox(main);
  m_sort->setObjectName(QStringLiteral("RadioGroup1"));
  // The order of these entries is fixed by their use. request() casts the index to
  // reports::FormSort, and loadLists() takes index 0 as the order by employee number, so an entry
  // moved or inserted here changes what the others mean.
  m_sort->addItems({QStringLiteral("Emp No"), QStringLiteral("Employee Name"),
                    QStringLiteral("Department "), QStringLiteral("Category"),
                    QStringLiteral("Nric No"), QStringLiteral("Income Tax Ref No"),
                    QStringLiteral("Cost Centre"), QStringLiteral("Section")});
  range->addRow(QStringLiteral("Sorted  By"), m_sort);
  mainLayout->addLayout(range);

  auto* options = new QGroupBox(QStringLiteral("Options"), main);
  options->setObjectName(QStringLiteral("GroupBoxOptions"));
  auto* optionLayout = new QVBoxLayout(options);
  auto box = [&](const char* name, const QString& caption, bool checked = false) {
    auto* b = new QCheckBox(caption, options);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(checked);
    optionLayout->addWidget(b);
    return b;
  };
  // This box serves two purposes: the presealed form in the IR8A mode and the employee filter in
  // the IR8S mode, where its caption is replaced below. request() tests the mode before it reads
  // the tick.
  m_first = box("chkPresealed", text::kPresealed);
  // The presealed form's calibration for the printer, beside its option.
  m_calibrate = new QPushButton(QStringLiteral("Ca&librate..."), options);
  m_calibrate->setObjectName(QStringLiteral("btnCalibrate"));
  m_calibrate->setAutoDefault(false);
  m_calibrate->setToolTip(
      QStringLiteral("Where the values land on the pre-printed form of this printer"));
  optionLayout->addWidget(m_calibrate, 0, Qt::AlignLeft);
  // The calibration window is created at the click, so it works on the printer that the context
  // names at that moment.
  connect(m_calibrate, &QPushButton::clicked, this, [this] {
    PresealedCalibration calibration(printerOf(m_context), this);
    calibration.exec();
  });
  m_supplementary =
      box("chkSupplementary", QStringLiteral("Print Supplimentary Forms Only (if applicable)  ?"));
  m_ir8e = box("chkIR8E", QStringLiteral("To print  IR8E Heading  ?"), true);
  m_employeeNumber = box("chkEmpNo", QStringLiteral("Print Employee Number on IR8A Form ?"));
  m_noServiceYears = box("chkServiceYears", QStringLiteral("Do not Print the Service Years?"));
  m_postalCode = box("chkPostal", QStringLiteral("Print (POSTAL CODE )  ?"));
  m_currentYear = box("chkCurrentYear", QStringLiteral("Print Current Year IR8A Forms Only ?"));
  m_dos = box("chkDosMode", text::kDosMode);
  m_department = box("chkDepartment", QStringLiteral("Print Department?"));
  m_customised = box("chkCustomised", QStringLiteral("Print Customised EA Form?"));
  m_removeStatement =
      box("chkRemoveStatement", QStringLiteral("Remove the \"Signature not required\" statement?"));
  mainLayout->addWidget(options);

  auto* general = new QFormLayout;
  auto generalBox = [&](const char* name, const QString& caption, bool checked = false) {
    auto* b = new QCheckBox(caption, main);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(checked);
    general->addRow(QString(), b);
    return b;
  };
  m_noRoundFunds =
      generalBox("chkNoRoundFund", QStringLiteral("Do not round the CDAC/SINDA/MOSQ/EUCF Fund?"));
  m_noRoundDown =
      generalBox("chkNoRoundDown",
                 QStringLiteral("Do not round down to the nearest dollar in the IR8A Report? "));
  m_excludeIr21 =
      generalBox("chkIR21", QStringLiteral("Staffs Excludes From IR8A Submission Run"), true);
  m_fund = new QComboBox(main);
  m_fund->setObjectName(QStringLiteral("cmbFund"));
  // request() recognises the designated fund by index 1, so these two entries must keep their
  // order.
  m_fund->addItems({QStringLiteral("CPF "), QStringLiteral("Designated Pension/Provident Fund")});
  general->addRow(QStringLiteral("Name of CPF Fund"), m_fund);
  m_batch = new QComboBox(main);
  m_batch->setObjectName(QStringLiteral("cmbBatch"));
  // The letter is kept as the item's data and is what the computation and the workbook receive;
  // the caption can be reworded without changing either.
  m_batch->addItem(QStringLiteral("Original record"), QStringLiteral("O"));
  m_batch->addItem(QStringLiteral("Amended record"), QStringLiteral("A"));
  general->addRow(QStringLiteral("Batch Indicator?"), m_batch);
  m_excel = generalBox("chkExcel", QStringLiteral("Export IRAS data to excel?"));
  // The workbook goes to the user's home folder unless another file is named.
  m_excelFile = new QLineEdit(QDir::home().filePath(QStringLiteral("IRAS.xlsx")), main);
  m_excelFile->setObjectName(QStringLiteral("edtExcel"));
  general->addRow(QStringLiteral("File Location"), m_excelFile);
  mainLayout->addLayout(general);

  auto* counts = new QGroupBox(main);
  auto* countLayout = new QFormLayout(counts);
  // The counts stay at 0 until compute() has run and are overwritten by each later run.
  auto count = [&](const char* name, const char* caption) {
    auto* l = new QLabel(QStringLiteral("0"), counts);
    l->setObjectName(QString::fromLatin1(name));
    countLayout->addRow(QString::fromLatin1(caption), l);
    return l;
  };
  m_original = count("lblOriginal", "Total  IR8A [original]  Employee Count      ");
  m_amendment = count("lblAmendment", "Total  IR8A  (amendment)  Employee Count    ");
  m_ir21 = count("lblIR21", "Total   IR21 Employee Count                       ");
  mainLayout->addWidget(counts);
  m_pages->addTab(main, QStringLiteral("MAIN"));

  // The selection grids, each with a search box that goes to the first row whose code or name
  // starts with what is typed.
  auto grid = [&](const char* page, const char* name, const QStringList& headings,
                  const char* searchName) {
    // The three grids share one layout: the tick in column 0, the number or code in column 1, the
    // name or description in column 2. The search below, fillTicks() and ticked() all address the
    // columns by these positions.
    auto* w = new QWidget(m_pages);
    auto* l = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    auto* search = new QLineEdit(w);
    search->setObjectName(QString::fromLatin1(searchName));
    auto* label = new QLabel(QStringLiteral("Search "), w);
    label->setBuddy(search);
    row->addWidget(label);
    row->addWidget(search);
    l->addLayout(row);
    auto* g = new QTableWidget(0, headings.size(), w);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headings);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    // This stops typing into the cells. The ticks can still be set, since a check box in an item
    // does not need an editor.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    l->addWidget(g);
    m_pages->addTab(w, QString::fromLatin1(page));
    connect(search, &QLineEdit::textChanged, this, [g](const QString& typed) {
      // Rows are tried from the top, and within a row the code before the name, so a name match in
      // row 2 wins over a code match in row 5. An emptied search box matches any text and goes
      // back to the first row; text that matches nothing leaves the cursor where it is.
      for (int r = 0; r < g->rowCount(); ++r)
        for (int c : {1, 2})
          if (g->item(r, c) && g->item(r, c)->text().startsWith(typed, Qt::CaseInsensitive)) {
            g->setCurrentCell(r, c);
            g->scrollToItem(g->item(r, c));
            return;
          }
    });
    return g;
  };
  const QStringList codeHeadings{QStringLiteral("Selected"), QStringLiteral("Code"),
                                 QStringLiteral("Description")};
  m_employees = grid("EMPLOYEE", "gridEmployees",
                     {QStringLiteral("Selected"), QStringLiteral("Emp No"), QStringLiteral("Name")},
                     "edtSearch");
  m_departments = grid("DEPARTMENT", "gridDepartments", codeHeadings, "edtSearchDepartment");
  m_costCentres = grid("COST CENTRE", "gridCostCentres", codeHeadings, "edtSearchCostCentre");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // A button in a dialog otherwise answers Enter, and Enter pressed in a search box or the file
    // name would start a run.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  m_print = button("BitBtn1", "&Print");
  m_preview = button("BitBtn3", "Pre&view");
  m_generate = button("BitBtnGenerate", "&Generate");
  auto* close = button("BitBtn2", "&Close");
  layout->addLayout(buttons);
  // The letter travels in the request as its action. Later steps compare it with P only: P sends
  // the report to the printer, and any other letter leads to the preview alone.
  connect(m_print, &QPushButton::clicked, this, [this] { run(u'P'); });
  connect(m_preview, &QPushButton::clicked, this, [this] { run(u'V'); });
  connect(m_generate, &QPushButton::clicked, this, [this] { run(u'G'); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after the entries were added, as the first entry added changes the index and would
  // load the lists before the rest of the dialog is ready.
  connect(m_sort, &QComboBox::currentIndexChanged, this, [this] { loadLists(); });

  // Which options the mode shows.
  const bool form = oneOf(mode, {form_mode::kIr8a, form_mode::kEIr8a});
  const bool listing =
      oneOf(mode, {form_mode::kChecking, form_mode::kGrandTotal, form_mode::kMedisave,
                   form_mode::kFormE, form_mode::kLandscape});
  // This hides the group as a whole. A box inside it does not count as hidden itself unless it is
  // also hidden by name, which matters to the isHidden() tests in request().
  options->setVisible(!listing);
  m_first->setVisible(oneOf(mode, {form_mode::kIr8a, form_mode::kIr8s, form_mode::kEIr8a}));
  m_calibrate->setVisible(mode == form_mode::kIr8a);
  m_dos->setVisible(mode == form_mode::kIr8a);
  if (oneOf(mode, {form_mode::kIr8s, form_mode::kEIr8s}))
    m_excludeIr21->setText(QStringLiteral("Staffs Excludes From IR8S Submission Run"));
  if (mode == form_mode::kIr8s)
    m_first->setText(QStringLiteral("Print CPF wages  exceeds 85,000 or Voluntary Contribution ?"));
  for (QCheckBox* b : {m_supplementary, m_ir8e, m_employeeNumber, m_currentYear})
    b->setVisible(form);
  m_noServiceYears->setVisible(mode != form_mode::kIr8s);
  m_postalCode->setVisible(
      oneOf(mode, {form_mode::kIr8a, form_mode::kAppendix8a, form_mode::kChecking,
                   form_mode::kEAppendix8a, form_mode::kEAppendix8b, form_mode::kEIr8a}));
  if (mode == form_mode::kIr8s)
    for (QCheckBox* b :
         {m_supplementary, m_ir8e, m_employeeNumber, m_noServiceYears, m_postalCode, m_currentYear})
      b->setVisible(false);
  if (oneOf(mode, {form_mode::kAppendix8a, form_mode::kEAppendix8a}))
    m_excludeIr21->setText(QStringLiteral("Staffs Excludes From Appendix 8A Submission Run"));
  // The first two appear with F10, the third follows the presealed box. While they are hidden,
  // request() takes them as not ticked.
  m_department->setVisible(false);
  m_customised->setVisible(false);
  m_removeStatement->setVisible(false);
  // Unticking the presealed box puts the statement option away again. Its own tick is kept but
  // ignored until the option is back in view.
  if (mode == form_mode::kIr8a)
    connect(m_first, &QCheckBox::toggled, m_removeStatement, &QWidget::setVisible);
  m_fund->setVisible(form);
  countLayout->labelForField(m_original)->setVisible(true);
  m_print->setVisible(!generates(mode));
  m_preview->setVisible(!generates(mode));
  m_generate->setVisible(generates(mode));
  // Only the storing modes are tied to the view-only right here; printing and previewing stay open
  // to a user who may not change data. run() has to respect the same right when it turns Generate
  // on again.
  if (generates(mode)) applyViewOnly(m_context, this, {m_generate});

  // Comes last because it reads the sort box and fills both range boxes and all three grids.
  loadLists();
  m_pages->setCurrentIndex(0);
}

// The delete goes by user, so the rows of other users stay. Its result is dropped on purpose,
// since a destructor has no caller to report to.
FormPrintDialog::~FormPrintDialog() {
  // The computed rows are the run's own; nothing keeps them.
  (void)m_db.exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = :USERID"),
                  {{QStringLiteral("USERID"), m_context.user}});
}

// Runs once from the constructor and again whenever the order changes. The first run sets the full
// range and fills the grids; later runs only rebuild the two range boxes, so the user's ticks and
// typed range survive a change of order. When the list cannot be read, the boxes keep what they
// had.
void FormPrintDialog::loadLists() {
  NullProgress none;
  auto selection = EmployeeSelection::open(m_db, m_context, none);
  if (!selection) {
    showError(this, selection.message());
    return;
  }
  // Read before the boxes are refilled: clearing empties the edit text, and the first item added
  // then puts its own number there.
  const QString from = m_from->currentText(), to = m_to->currentText();
  // Empty boxes are the sign of the first run. If no employee was found then, the next change of
  // order counts as the first again and fills the range and the grids.
  const bool first = m_from->count() == 0;
  // Only the choice between number and name affects these boxes; with "Category" or "Section"
  // chosen they are listed by name. The exact order is passed on to the report in the request.
  auto list =
      selection->selectionList(m_sort->currentIndex() == 0 ? EmployeeSelection::Order::EmpNo
                                                           : EmployeeSelection::Order::EmpName);
  if (!list) {
    showError(this, list.message());
    return;
  }
  QStringList numbers;
  for (const EmployeeListRow& e : *list) numbers << e.empNo;
  for (QComboBox* c : {m_from, m_to}) {
    c->clear();
    for (const EmployeeListRow& e : *list) c->addItem(e.empNo, e.name);
    // The drop-down shows only the number, so the name stored as the item's data is repeated as
    // its tool tip.
    for (int i = 0; i < c->count(); ++i) c->setItemData(i, c->itemData(i), Qt::ToolTipRole);
  }
  if (first) {
    // The whole list: the lowest and the highest number.
    QStringList sorted = numbers;
    // Sorted separately because the list may be in name order. The comparison is one of text, not
    // of values: of "9" and "10", "10" comes first.
    sorted.sort();
    // value(0) gives an empty text for an empty list, whereas last() must not be called on one;
    // hence the test in the next line only.
    m_from->setEditText(sorted.value(0));
    m_to->setEditText(sorted.isEmpty() ? QString() : sorted.last());
    auto marked = selection->markedList();
    if (marked) {
      std::vector<std::pair<QString, QString>> rows;
      for (const MarkedEmployee& e : *marked) rows.emplace_back(e.empNo, e.name);
      fillTicks(m_employees, rows);
    }
    // A category whose codes cannot be read is passed over and its grid stays empty, which
    // ticked() later returns as no choice.
    for (auto [grid, category] : {std::pair{m_departments, QStringLiteral("DEP")},
                                  std::pair{m_costCentres, QStringLiteral("CST")}}) {
      auto codes = selection->codes(category);
      if (!codes) continue;
      std::vector<std::pair<QString, QString>> rows;
      for (const data::Row& r : *codes) rows.emplace_back(r.text(u"CODE"), r.text(u"DESC"));
      fillTicks(grid, rows);
    }
  } else {
    m_from->setEditText(from);
    m_to->setEditText(to);
  }
}

// Replaces the grid's whole content and leaves every row unticked, so calling it again would lose
// the user's choice. The grid takes ownership of the items.
void FormPrintDialog::fillTicks(QTableWidget* grid,
                                const std::vector<std::pair<QString, QString>>& rows) {
  grid->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    tick->setCheckState(Qt::Unchecked);
    grid->setItem(r, 0, tick);
    grid->setItem(r, 1, new QTableWidgetItem(rows[r].first));
    grid->setItem(r, 2, new QTableWidgetItem(rows[r].second));
  }
  grid->resizeColumnsToContents();
}

// Relies on fillTicks() having put an item into columns 0 and 1 of each row, as neither is tested
// for null. Codes are trimmed, so padding from the database does not reach the selection.
QStringList FormPrintDialog::ticked(const QTableWidget* grid) {
  QStringList out;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, 0)->checkState() == Qt::Checked) out << grid->item(r, 1)->text().trimmed();
  return out;
}

// F10 reveals the two options for the rest of the dialog's life; nothing hides them again. From
// then on request() takes their ticks into account. Other keys go to the dialog as usual, which
// keeps Escape working.
void FormPrintDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10) {
    m_customised->setVisible(true);
    m_department->setVisible(true);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Copies every control into one value, so the run works from the state at the click even if a
// control changes later. Nothing is checked here; run() does that with the result.
FormRequest FormPrintDialog::request(QChar action) const {
  FormRequest r;
  r.mode = m_mode;
  r.action = action;
  r.selection.fromEmp = m_from->currentText().trimmed();
  r.selection.toEmp = m_to->currentText().trimmed();
  r.selection.sort = static_cast<reports::FormSort>(m_sort->currentIndex());
  r.selection.employees = ticked(m_employees);
  r.selection.departments = ticked(m_departments);
  r.selection.costCentres = ticked(m_costCentres);
  // Supplementary wins when both boxes are ticked. Modes without these boxes end in the last
  // branch. isHidden() asks whether the box itself was put away, so the answer does not depend on
  // which tab is in front.
  if (!m_supplementary->isHidden() && m_supplementary->isChecked())
    r.selection.types = reports::FormTypes::Supplementary;
  else if (!m_currentYear->isHidden() && m_currentYear->isChecked())
    r.selection.types = reports::FormTypes::Both;
  else
    r.selection.types = reports::FormTypes::Current;
  r.selection.formE = m_mode == form_mode::kFormE;
  r.compute.noRoundFunds = m_noRoundFunds->isChecked();
  r.compute.noRoundDown = m_noRoundDown->isChecked();
  r.compute.excludeIr21 = m_excludeIr21->isChecked();
  r.compute.batch = m_batch->currentData().toString();
  r.compute.medisave = m_mode == form_mode::kMedisave;
  r.compute.formE = m_mode == form_mode::kFormE;
  r.page.ir8e = m_ir8e->isChecked();
  r.page.employeeNumber = m_employeeNumber->isChecked();
  r.page.noServiceYears = m_noServiceYears->isChecked();
  r.page.postalCode = m_postalCode->isChecked();
  // The same tick also goes into the compute options above, so the stored figures and the printed
  // page follow one rounding rule.
  r.page.noRoundDown = m_noRoundDown->isChecked();
  r.page.designatedFund = m_fund->currentIndex() == 1;
  r.page.removeStatement = !m_removeStatement->isHidden() && m_removeStatement->isChecked();
  // The mode is part of the test because the same box means the employee filter in the IR8S mode.
  r.presealed = m_mode == form_mode::kIr8a && m_first->isChecked();
  r.dos = m_mode == form_mode::kIr8a && m_dos->isChecked();
  // In the IR8S mode the first option is the employee filter.
  r.ir8s.filter = m_mode == form_mode::kIr8s && m_first->isChecked();
  r.customised = !m_customised->isHidden() && m_customised->isChecked();
  r.department = !m_department->isHidden() && m_department->isChecked();
  r.exportExcel = m_excel->isChecked();
  r.excelFile = m_excelFile->text();
  return r;
}

// The one way from the buttons to a report. The range is checked first, so a refused one costs no
// computation, and the mode is looked up with find because indexing the map would add an empty
// entry for an unknown mode.
void FormPrintDialog::run(QChar action) {
  const FormRequest r = request(action);
  if (Status s = reports::checkRange(r.selection); !s) {
    showError(this, s.message());
    return;
  }
  const auto entry = formReports().find(m_mode);
  if (entry == formReports().end() || !entry->second) {
    inform(this, text::kNotAvailable);
    return;
  }
  // All three are off while the report works, so a second click cannot start another run over the
  // same user's computed rows.
  m_print->setEnabled(false);
  m_preview->setEnabled(false);
  m_generate->setEnabled(false);
  entry->second(*this, r);
  m_print->setEnabled(true);
  m_preview->setEnabled(true);
  // In a storing mode the button returns only to a user who may change data: with view-only rights
  // both sides are false and it stays off. In the printing modes it is hidden and its state has no
  // effect.
  m_generate->setEnabled(!generates(m_mode) || !m_context.rights.viewOnly());
}

// Fills the computed rows that the page and document runs read, and updates the three counts. It
// returns true only for a run that reached its end; a failure has been shown by then, while a
// cancelled run returns false without a message.
bool FormPrintDialog::compute(const FormRequest& request) {
  ProgressWindow window(this);
  window.setObjectName(QStringLiteral("TFormProgress"));
  window.setWindowTitle(captionOf(m_mode));
  // Widgets may be used only on the main thread, so the worker is given the second prompter, which
  // stands between it and the one that belongs to the screen.
  ScreenPrompter screen(&window);
  WorkerPrompter prompter(window, screen);
  // The worker reads this copy and not the context that the rest of the program keeps using.
  const session::YearContext context = m_context;
  // Only the compute options are passed, not the selection. The range and the ticks therefore
  // narrow the pages printed later, but neither the computation nor the counts.
  auto counts = runOnOwnConnection<reports::FormCounts>(
      window, m_db, [&](data::Database& own, Progress& progress) {
        return reports::computeForForms(own, context, request.compute, prompter, progress);
      });
  // Called before the result is looked at, so the progress window is closed on failure too and the
  // error does not appear on top of it.
  window.finish();
  if (!counts) {
    showError(this, counts.message());
    return false;
  }
  // A cancelled run also brings counts, and they are shown; the return value is what keeps its
  // rows from being printed.
  m_original->setText(QString::number(counts->original));
  m_amendment->setText(QString::number(counts->amendment));
  m_ir21->setText(QString::number(counts->ir21));
  return !counts->cancelled;
}

// Expects compute() to have succeeded just before. The caller passes a request whose page options
// already hold the department and customised ticks.
void FormPrintDialog::printIr8a(const FormRequest& request) {
  QStringList missing;
  auto run = reports::ir8aPageRun(m_db, m_context, request.selection, request.page, &missing);
  if (!run) {
    showError(this, run.message());
    return;
  }
  for (const QString& m : missing) warn(this, m);
  output(request, *run, reports::kIr8aReportCaption);
}

void FormPrintDialog::printPresealed(const FormRequest& request) {
  // The stationery takes both years' forms unless "current year only" is ticked.
  const reports::FormSelection selection = reports::currentYearOnlyAsTicked(request.selection);
  // The presealed run has its own option type, so each option is carried over by hand; a new page
  // option has no effect on the stationery until it is added here.
  reports::PresealedOptions options;
  options.employeeNumber = request.page.employeeNumber;
  options.noServiceYears = request.page.noServiceYears;
  options.postalCode = request.page.postalCode;
  options.removeStatement = request.page.removeStatement;
  options.ir8e = request.page.ir8e;
  // Fetched for each run and by printer, so a calibration made while the dialog is open counts
  // from the next print, and one printer's offset is not used for another.
  options.offset = presealedOffset(printerOf(m_context));
  QStringList missing;
  auto run = reports::presealedRun(m_db, m_context, selection, options, &missing);
  if (!run) {
    showError(this, run.message());
    return;
  }
  for (const QString& m : missing) warn(this, m);
  output(request, *run, reports::kPresealedCaption);
}

// Produces the text of the forms once and uses it twice: as bytes for the printer when P was
// pressed, and as lines for the viewer, which opens in either case.
void FormPrintDialog::printDos(const FormRequest& request) {
  namespace msg = reports::dos_print_messages;
  const reports::FormSelection selection = reports::currentYearOnlyAsTicked(request.selection);
  const QString printer = printerOf(m_context);
  const bool send = request.action == u'P';
  ProgressWindow window(this);
  window.setObjectName(QStringLiteral("TFormProgress"));
  window.setWindowTitle(msg::kProgress);
  // A cancelled DOS print still comes back with a result, which holds the lines made so far and
  // the number of forms printed.
  window.setCancelMode(ProgressWindow::CancelMode::Request);
  const session::YearContext context = m_context;
  // The job is opened, written and ended on the worker: the print system's connection is its
  // thread's. A printer that cannot be opened, or that fails on the way, prints nothing more
  // (an unfinished job is cancelled), and the text is still shown.
  class ToPrinter : public reports::DosSink {
   public:
    std::unique_ptr<reports::RawPrintJob> job;
    QString error;
    Status write(const QByteArray& bytes) override {
      // Without a job the bytes are dropped and success is reported. That covers a preview, a
      // printer that did not open and one that failed earlier, and it lets the run go on to
      // complete the text for the viewer.
      if (!job) return {};
      if (Status s = job->write(bytes); !s) {
        // The message is kept before the job is given up. Later writes then leave through the test
        // above, so the first error is the one reported.
        error = s.message();
        job.reset();
      }
      return {};
    }
  };
  // Lives outside the worker's function because the sink is gone when that function returns. It is
  // written on the worker and read only after the run has come back.
  QString printerError;
  auto printed = runOnOwnConnection<reports::DosPrintResult>(
      window, m_db,
      [&](data::Database& own, Progress& progress) -> Result<reports::DosPrintResult> {
        ToPrinter sink;
        if (send) {
          auto opened = reports::RawPrintJob::open(printer, msg::kDocument);
          if (opened)
            sink.job = std::move(*opened);
          else
            sink.error = opened.message();
        }
        auto result = reports::printDosIr8a(own, context, selection, &sink, progress, true);
        // The job is ended only when the run gave a result, and one cut short by the user counts
        // as such. After a failed run the sink is destroyed with its job unfinished.
        if (result && sink.job)
          if (Status s = sink.job->finish(); !s) sink.error = s.message();
        // Taken after finish(), since ending the job can be the step that fails.
        printerError = sink.error;
        return result;
      });
  window.finish();
  if (!printed) {
    // Two separate things may have gone wrong, so the error of the run is shown first and then
    // that of the printer.
    showError(this, printed.message());
    if (!printerError.isEmpty()) showError(this, printerError);
    return;
  }
  if (!printerError.isEmpty()) showError(this, printerError);
  for (const QString& w : printed->warnings) warn(this, w);
  if (printed->cancelled) warn(this, msg::stopped(printed->printed, printed->rows));
  ReportViewer viewer(printed->lines, ReportViewer::Mode::Custom, printer, this);
  viewer.exec();
}

// The last step of every page report. P prints and then opens the preview as well, even when
// printing failed; any other action opens the preview only.
void FormPrintDialog::output(const FormRequest& request, const reports::ReportRun& run,
                             const QString& caption) {
  if (request.action == u'P') {
    QPrinter printer(QPrinter::HighResolution);
    const QString name = printerOf(m_context);
    // With no name set, the printer object keeps the system's default printer.
    if (!name.isEmpty()) printer.setPrinterName(name);
    if (Status s = printRun(run, printer, this); !s) showError(this, s.message());
  }
  if (Status s = showPreview(run, caption, this, printerOf(m_context)); !s)
    showError(this, s.message());
}

// Does nothing unless the export box is ticked, so the table's entries can call it without a test.
// It takes the same selection and batch letter as the run before it, and the file name as typed.
void FormPrintDialog::exportExcel(const FormRequest& request) {
  if (!request.exportExcel) return;
  auto rows = reports::exportIr8aXlsx(m_db, m_context, request.selection, request.compute.batch,
                                      request.excelFile);
  if (!rows)
    showError(this, rows.message());
  else
    inform(this, reports::xlsx_messages::exported(request.excelFile));
}

// Checks the change right before computing, so a user without it does not wait for a result that
// may not be stored. It does not depend on the disabled button. False needs no further message
// from the caller, who simply returns.
bool FormPrintDialog::prepareDocuments(const FormRequest& request, const QString& what) {
  if (Status s = session::requireChangeRight(m_context, what); !s) {
    showError(this, s.message());
    return false;
  }
  return compute(request);
}

// Shared ending of all document runs: the caller supplies the work, this supplies the progress
// window, the worker's connection and the message. A failure shows its error, a cancel tells how
// many of the employees were done, and only a complete run shows the text passed as done.
void FormPrintDialog::storeDocuments(const QString& document, const QString& done,
                                     const DocumentRun& run) {
  ProgressWindow window(this);
  window.setObjectName(QStringLiteral("TFormProgress"));
  window.setWindowTitle(captionOf(m_mode));
  const session::YearContext context = m_context;
  auto stored = runOnOwnConnection<reports::ERunResult>(
      window, m_db,
      [&](data::Database& own, Progress& progress) { return run(own, context, progress); });
  window.finish();
  if (!stored)
    showError(this, stored.message());
  else if (stored->cancelled)
    warn(this, reports::e_run_messages::stopped(document, stored->done, stored->employees));
  else
    inform(this, done);
}

void FormPrintDialog::generateIr8a(const FormRequest& request) {
  if (!prepareDocuments(request, QStringLiteral("the IR8A documents"))) return;
  // A copy, because the super-user's choice below may change it while the request stays as it was.
  reports::FormSelection selection = request.selection;
  if (m_context.isSuperUser()) {
    // The super-user may try the documents on one employee first; closing the lookup without a
    // choice generates them all.
    std::vector<QStringList> rows;
    // Offers every employee of the EMPLOYEE tab, ticked or not. The texts come from the grid, so
    // the database is not read again.
    for (int r = 0; r < m_employees->rowCount(); ++r)
      rows.push_back({m_employees->item(r, 1)->text(), m_employees->item(r, 2)->text()});
    LookupDialog lookup(QStringLiteral("Employee"),
                        {{QStringLiteral("EMP_NO"), 12}, {QStringLiteral("EMP_NAME"), 30}}, rows, 0,
                        this);
    lookup.setObjectName(QStringLiteral("EmployeeLookupDialog"));
    // The chosen number replaces all ticked employees, while the range and the ticked departments
    // and cost centres stay in force. The row is tested too, because a lookup can be accepted with
    // no row current.
    if (lookup.exec() == QDialog::Accepted && lookup.currentRow() >= 0)
      selection.employees = {lookup.currentValues().value(0)};
  }
  storeDocuments(QStringLiteral("IR8A"), reports::e_ir8a_messages::kDone,
                 [&](data::Database& own, const session::YearContext& context, Progress& progress) {
                   return reports::runEIr8a(own, context, selection, request.page, progress);
                 });
}

// Follows the same steps as the IR8A page, with the IR8S options in place of the page options.
void FormPrintDialog::printIr8s(const FormRequest& request) {
  QStringList missing;
  auto run = reports::ir8sPageRun(m_db, m_context, request.selection, request.ir8s, &missing);
  if (!run) {
    showError(this, run.message());
    return;
  }
  for (const QString& m : missing) warn(this, m);
  output(request, *run, reports::ir8s_page_messages::kCaption);
}

// The employee filter is off in this run, as request() sets it only in the printing IR8S mode.
void FormPrintDialog::generateIr8s(const FormRequest& request) {
  if (!prepareDocuments(request, QStringLiteral("the IR8S documents"))) return;
  storeDocuments(QStringLiteral("IR8S"), reports::ir8s_page_messages::kDone,
                 [&](data::Database& own, const session::YearContext& context, Progress& progress) {
                   return reports::runEIr8s(own, context, request.selection, request.ir8s,
                                            progress);
                 });
}

}  // namespace ye::ui
