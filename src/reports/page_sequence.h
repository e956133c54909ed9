#pragma once
// A report's pages one at a time, for the preview and the printer. A form run (one page per row)
// is laid out only where it is looked at: the page count comes from counting the rows, and a
// page from laying out its row, so the first page of ten thousand shows at once and the pages
// never all sit in memory. Any other report is laid out whole the first time a page is asked
// for, since its sums and page counts run across pages.

#include "base/result.h"
#include "reports/layout.h"

#include <functional>
#include <map>
#include <optional>

namespace ye::reports {

class PageSequence {
 public:
  // The run on the given paper.
  PageSequence(ReportRun run, PageSetup paper);

  bool laidOutAsViewed() const { return m_run.pagePerRow; }
  const PageSetup& paper() const { return m_paper; }

  Result<int> count();
  // The page at `index` (from 0), numbered from 1 as in the whole run.
  Result<Page> page(int index);
  // Every page in order; `onPage` returns false to stop. A form run streams its rows once.
  Status forEach(const std::function<bool(const Page&)>& onPage);

 private:
  Report m_report;
  ReportRun m_run;
  PageSetup m_paper;
  std::optional<Document> m_whole;
  std::optional<int> m_count;
  // The pages of a form run laid out last, by index: the ones around the view.
  std::map<int, Page> m_recent;

  Status layOutWhole();
  Result<Page> pageOfRow(const data::Row& row, int index) const;
  Status layOutBlock(int first);
};

}  // namespace ye::reports
