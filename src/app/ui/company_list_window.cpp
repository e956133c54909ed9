/*
 * Shows the workspace's companies in a read-only grid with the sum of their staff below it. The
 * constructor only builds the widgets; the grid has no rows and the total no text until reload()
 * fetches the companies and fills both.
 */
#include "app/ui/company_list_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ye::ui {

CompanyListWindow::CompanyListWindow(data::Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
  setObjectName(QStringLiteral("CompanyListWindow"));
  auto* layout = new QVBoxLayout(this);
  m_grid = new QTableWidget(0, 3, this);
  m_grid->setObjectName(QStringLiteral("CompanyGrid"));
  m_grid->setHorizontalHeaderLabels(
      {QStringLiteral("Code"), QStringLiteral("Company Name"), QStringLiteral("Staff No")});
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  m_grid->verticalHeader()->hide();
  layout->addWidget(m_grid);
  // Created without a parent; addLayout below hands it to the window's layout.
  auto* footer = new QHBoxLayout;
  m_total = new QLabel(this);
  m_total->setObjectName(QStringLiteral("TotalStaff"));
  footer->addWidget(m_total);
  footer->addStretch();
  auto* exit = new QPushButton(QStringLiteral("Exit"), this);
  exit->setObjectName(QStringLiteral("ExitButton"));
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  footer->addWidget(exit);
  layout->addLayout(footer);
  resize(640, 420);
}

// Can be called again at any time. The error return comes before the first change to a widget, so
// a failed fetch leaves the previous rows and total on screen.
Status CompanyListWindow::reload() {
  auto companies = m_workspace.companies();
  if (!companies) return companies.error();
  // Also removes surplus rows when the new list is shorter.
  m_grid->setRowCount(static_cast<int>(companies->size()));
  qint64 total = 0;
  int row = 0;
  for (const auto& c : *companies) {
    // The grid owns its items and deletes the one a new item replaces. Filling by row index relies
    // on sorting being off, as it is by default; otherwise setItem could move a row halfway
    // through.
    m_grid->setItem(row, 0, new QTableWidgetItem(c.code));
    m_grid->setItem(row, 1, new QTableWidgetItem(c.name));
    auto* staff = new QTableWidgetItem(QString::number(c.totalStaff));
    staff->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid->setItem(row, 2, staff);
    total += c.totalStaff;
    ++row;
  }
  m_total->setText(QStringLiteral("Total Staff  %1").arg(total));
  return {};
}

}  // namespace ye::ui
