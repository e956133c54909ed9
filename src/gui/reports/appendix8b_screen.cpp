/*
 * Offers the employee range and the print options of the Appendix 8B report and shows the result
 * in a preview. The constructor builds the widgets and then calls loadEmployees(), which fills
 * both range boxes from one list and sets them to its ends. preview() takes a single copy of the
 * choices through options() and checks that range for duplicates. The outcome of the check decides
 * whether the error listing or the appendix itself is built. Every failure ends in a message box
 * with the dialog still open.
 */
#include "gui/reports/appendix8b_screen.h"

#include "gui/reports/report_preview.h"
#include "gui/widgets/messages.h"
#include "reports/listings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ye::ui {

Appendix8bScreen::Appendix8bScreen(data::Database& db, session::YearContext& context,
                                   QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormRPT"));
  setWindowTitle(reports::appendix8b_messages::kCaption);
  auto* layout = new QVBoxLayout(this);
  auto* range = new QFormLayout;
  // The range lookups search the number and the name as one types.
  auto lookup = [&](const char* name) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // completer() is null until setEditable(true) has given the box its line edit, so these calls
    // have to stay below it.
    c->completer()->setFilterMode(Qt::MatchContains);
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    c->completer()->setCompletionMode(QCompleter::PopupCompletion);
    c->setMinimumWidth(320);
    return c;
  };
  m_from = lookup("wwDBLookupCombo1");
  m_to = lookup("wwDBLookupCombo2");
  range->addRow(QStringLiteral("From Employee :"), m_from);
  range->addRow(QStringLiteral("To  Employee"), m_to);
  layout->addLayout(range);
  auto box = [&](const char* name, const QString& caption) {
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    layout->addWidget(b);
    return b;
  };
  m_form8e = box("chkForm8E", QStringLiteral("Print FORM8E Heading"));
  m_revised = box("chkRevised", QStringLiteral("Print Revised Copy"));
  m_byName = box("chkByName", QStringLiteral("Order By Name?"));
  auto* buttons = new QHBoxLayout;
  m_preview = new QPushButton(QStringLiteral("&Preview"), this);
  m_preview->setObjectName(QStringLiteral("btnPreview"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  buttons->addStretch();
  buttons->addWidget(m_preview);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(m_preview, &QPushButton::clicked, this, &Appendix8bScreen::preview);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  loadEmployees();
  // Fixed only now, when the layout holds its widgets and the boxes their entries; a hint taken
  // earlier would be too small.
  setFixedSize(sizeHint());
}

// On failure the boxes stay empty and options() then returns empty range ends.
void Appendix8bScreen::loadEmployees() {
  auto list = reports::appendix8bEmployees(m_db, m_context);
  if (!list) {
    showError(this, list.message());
    return;
  }
  for (QComboBox* c : {m_from, m_to}) {
    c->clear();
    for (const auto& [number, name] : *list) {
      // The number alone is the item's text, because options() sends currentText() on as the
      // employee number; the name travels as item data and tooltip.
      c->addItem(number, name);
      c->setItemData(c->count() - 1, name, Qt::ToolTipRole);
    }
  }
  // The first and the last employee of the list.
  m_from->setEditText(list->empty() ? QString() : list->front().first);
  // Set after filling, since a box selects its first entry when items arrive and m_to would
  // otherwise show the first employee too.
  m_to->setEditText(list->empty() ? QString() : list->back().first);
}

reports::Appendix8bOptions Appendix8bScreen::options() const {
  reports::Appendix8bOptions o;
  o.fromEmp = m_from->currentText().trimmed();
  o.toEmp = m_to->currentText().trimmed();
  o.form8e = m_form8e->isChecked();
  o.revised = m_revised->isChecked();
  o.byName = m_byName->isChecked();
  return o;
}

void Appendix8bScreen::preview() {
  m_preview->setEnabled(false);
  // Read once, so the check and the report work on the same range and marks.
  const reports::Appendix8bOptions chosen = options();
  auto found = reports::checkAppendix8bDuplicates(m_db, m_context, chosen);
  if (!found) {
    // A failed check ends here: neither the listing nor the appendix is built on an unknown
    // result.
    showError(this, found.message());
  } else if (!found->isEmpty()) {
    auto listing = reports::appendix8bErrorListing(m_db, m_context);
    if (!listing)
      showError(this, listing.message());
    else if (Status s =
                 showPreview(*listing, reports::kErrorListingCaption, this, printerOf(m_context));
             !s)
      showError(this, s.message());
  } else {
    auto run = reports::appendix8bRun(m_db, m_context, chosen);
    if (!run)
      showError(this, run.message());
    else if (Status s = showPreview(*run, reports::appendix8b_messages::kCaption, this,
                                    printerOf(m_context));
             !s)
      showError(this, s.message());
  }
  // The branches above all fall through to this line. A return added in one of them would leave
  // the button disabled.
  m_preview->setEnabled(true);
}

}  // namespace ye::ui
