#include "gui/mail/password_list.h"

#include "gui/widgets/messages.h"
#include "gui/widgets/view_only.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ye::ui {

PasswordList::PasswordList(data::Database& db, const session::YearContext& context,
                           const QStringList& listed, const QDate& today, QWidget* parent)
    : QDialog(parent), m_db(db) {
  setObjectName(QStringLiteral("TFormPassword"));
  setWindowTitle(mail::password_messages::kListTitle);
  auto* layout = new QVBoxLayout(this);
  m_grid = new QTableWidget(this);
  m_grid->setObjectName(QStringLiteral("GridPassword"));
  m_grid->setColumnCount(3);
  m_grid->setHorizontalHeaderLabels(
      {QStringLiteral("EMP NO"), QStringLiteral("EMP NAME"), QStringLiteral("Password")});
  m_grid->setWordWrap(false);
  m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  layout->addWidget(m_grid);
  auto entries = mail::passwordList(db, listed, today);
  if (!entries)
    showError(this, entries.message());
  else
    m_entries = std::move(*entries);
  m_grid->setRowCount(static_cast<int>(m_entries.size()));
  for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
    const mail::PasswordEntry& e = m_entries[static_cast<size_t>(i)];
    auto* no = new QTableWidgetItem(e.empNo);
    auto* name = new QTableWidgetItem(e.name);
    for (QTableWidgetItem* item : {no, name}) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    m_grid->setItem(i, 0, no);
    m_grid->setItem(i, 1, name);
    m_grid->setItem(i, 2, new QTableWidgetItem(e.password));
  }
  auto* buttons = new QHBoxLayout;
  // "Report" and "Reset" have never changed anything; they stay for the layout clerks know.
  for (const char* caption : {"Report", "Reset"}) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QStringLiteral("Button") + QString::fromLatin1(caption));
    b->setEnabled(false);
    buttons->addWidget(b);
  }
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("ButtonClose"));
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, &PasswordList::reject);
  m_viewOnly = applyViewOnly(context, this, {}, {m_grid});
  resize(560, 520);
}

bool PasswordList::store() {
  if (m_viewOnly) return true;
  for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
    mail::PasswordEntry& e = m_entries[static_cast<size_t>(i)];
    const QString typed = m_grid->item(i, 2)->text();
    if (typed == e.password) continue;
    if (Status s = mail::setMailPassword(m_db, e.empNo, typed); !s) {
      showError(this, s.message());
      m_grid->setCurrentCell(i, 2);
      return false;
    }
    e.password = typed;
  }
  return true;
}

void PasswordList::reject() {
  // A cell still being typed in counts too.
  if (QWidget* editor = m_grid->focusWidget(); editor && editor != m_grid) m_grid->setFocus();
  m_grid->setCurrentItem(nullptr);
  if (store()) QDialog::reject();
}

}  // namespace ye::ui
