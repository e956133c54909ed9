/*
 * Serves a report's pages by index or in order, laying out as little as the kind of run allows.
 * For a form run, page reads the block of rows around the index and keeps recent blocks, while
 * forEach streams the rows past that store. For other runs both draw on one whole layout, made
 * once and kept. The page count is kept too, and page asks for it first, which also makes sure
 * that the whole layout exists.
 */
#include "reports/page_sequence.h"

#include <cstdlib>

namespace ye::reports {

namespace {

// Form pages are read and laid out this many at a time, and this many blocks kept.
constexpr int kBlock = 8;
// Together with kBlock this bounds the store at 8 * 4 = 32 pages.
constexpr size_t kBlocksKept = 4;

}  // namespace

// Members are initialised in the order declared, so m_report still reads run and paper before they
// are moved from.
PageSequence::PageSequence(ReportRun run, PageSetup paper)
    : m_report(run.refit ? run.refit(paper) : run.report),
      m_run(std::move(run)),
      m_paper(std::move(paper)) {
  m_report.page = m_paper;
}

// A failure is not remembered, so the next call tries again.
Status PageSequence::layOutWhole() {
  if (m_whole) return {};
  auto laidOut = layoutReport(m_report, *m_run.rows, m_run.options);
  if (!laidOut) return laidOut.error();
  m_whole = std::move(*laidOut);
  return {};
}

Result<int> PageSequence::count() {
  if (m_count) return *m_count;
  if (m_run.pagePerRow) {
    auto rows = m_run.rows->size();
    if (!rows) return rows.error();
    m_count = static_cast<int>(*rows);
  } else {
    if (Status s = layOutWhole(); !s) return s.error();
    m_count = static_cast<int>(m_whole->pages.size());
  }
  return *m_count;
}

// Laid out alone, each row would be page 1, so the number is set from the index afterwards. A row
// that gives no page or several is an error, since index and row must match one to one.
Result<Page> PageSequence::pageOfRow(const data::Row& row, int index) const {
  const RowsSource one(data::Rows{row});
  auto laidOut = layoutReport(m_report, one, m_run.options);
  if (!laidOut) return laidOut.error();
  if (laidOut->pages.size() != 1)
    return fail(QStringLiteral("Page %1 of the report %2 does not fit on one sheet.")
                    .arg(index + 1)
                    .arg(m_report.name));
  Page page = std::move(laidOut->pages.front());
  page.number = index + 1;
  return page;
}

Status PageSequence::layOutBlock(int first) {
  std::optional<Error> error;
  int index = first;
  const Status read = m_run.rows->forRange(first, kBlock, [&](const data::Row& row) {
    auto page = pageOfRow(row, index);
    if (!page) {
      error = page.error();
      return false;
    }
    m_recent[index++] = std::move(*page);
    return true;
  });
  if (!read) return read;
  if (error) return *error;
  // Keep the blocks nearest the one just read.
  while (m_recent.size() > kBlock * kBlocksKept) {
    // Drops single pages from the end farther away. After reading block 40 with pages 0 to 47
    // around, page 0 is 40 away and page 47 only 7, so page 0 goes first.
    const int low = m_recent.begin()->first, high = m_recent.rbegin()->first;
    m_recent.erase(std::abs(low - first) > std::abs(high - first) ? m_recent.begin()
                                                                  : std::prev(m_recent.end()));
  }
  return {};
}

Result<Page> PageSequence::page(int index) {
  auto total = count();
  if (!total) return total.error();
  if (index < 0 || index >= *total)
    return fail(QStringLiteral("The report %1 has no page %2.").arg(m_report.name).arg(index + 1));
  if (!m_run.pagePerRow) return m_whole->pages[static_cast<size_t>(index)];
  if (!m_recent.count(index)) {
    // Rounds down to the start of the block: index 13 reads rows 8 to 15.
    if (Status s = layOutBlock(index - index % kBlock); !s) return s.error();
    if (!m_recent.count(index))  // the rows changed under the view
      return fail(QStringLiteral("The report %1 has no page %2 any more.")
                      .arg(m_report.name)
                      .arg(index + 1));
  }
  return m_recent.at(index);
}

Status PageSequence::forEach(const std::function<bool(const Page&)>& onPage) {
  if (!m_run.pagePerRow) {
    if (Status s = layOutWhole(); !s) return s;
    for (const Page& page : m_whole->pages)
      if (!onPage(page)) break;
    return {};
  }
  std::optional<Error> error;
  int index = 0;
  const Status read = m_run.rows->forEach([&](const data::Row& row) {
    auto page = pageOfRow(row, index++);
    if (!page) {
      error = page.error();
      return false;
    }
    return onPage(*page);
  });
  if (!read) return read;
  if (error) return *error;
  return {};
}

}  // namespace ye::reports
