#include "records/linked_employees.h"

#include "data/table_io.h"

#include <algorithm>

namespace ye::records {

namespace {

struct Person {
  QString empNo, company;
  QDate hired, terminated;
};

// At most one link per tax number: the latest-hired leaver of the year and the latest-hired
// other employee of the year.
std::optional<Link> linkOf(std::vector<Person> people, int year) {
  const QDate start(year, 1, 1), end(year, 12, 31);
  auto latestHiredFirst = [](const Person& a, const Person& b) {
    if (a.hired != b.hired) return a.hired > b.hired;
    return a.empNo < b.empNo;
  };
  std::sort(people.begin(), people.end(), latestHiredFirst);
  const Person* a = nullptr;
  for (const Person& p : people)
    if (p.terminated.isValid() && p.terminated >= start && p.terminated <= end &&
        p.hired.isValid()) {
      a = &p;
      break;
    }
  if (!a) return std::nullopt;
  const Person* b = nullptr;
  for (const Person& p : people)
    if (p.hired.isValid() && p.hired <= end && p.empNo != a->empNo) {
      b = &p;
      break;
    }
  if (!b) return std::nullopt;
  if (b->company != a->company) return std::nullopt;
  if (b->terminated.isValid() && b->terminated < start) return std::nullopt;
  const QDate earlier = std::min(a->hired, b->hired);
  if (a->terminated.isValid() && b->terminated.isValid()) {
    if (a->terminated < b->terminated) return Link{a->empNo, b->empNo, earlier};
    if (b->terminated < a->terminated) return Link{b->empNo, a->empNo, earlier};
  }
  return Link{a->empNo, b->empNo, b->hired};
}

}  // namespace

Result<std::vector<Link>> findLinks(const data::Database& db, int year) {
  std::vector<Link> links;
  QString current;
  std::vector<Person> group;
  auto flush = [&] {
    if (group.size() > 1)
      if (auto link = linkOf(group, year)) links.push_back(*link);
    group.clear();
  };
  // Every employee whose tax number another employee shares, grouped by that number.
  Status s = db.forEach(
      QStringLiteral(
          "SELECT TRIM(INCOME_TAX_AC_NO) AS TAXNO, EMP_NO, COMPANY_CODE, HIRED_DATE, "
          "TERMINATION_DATE FROM EMPLOYEE WHERE TRIM(INCOME_TAX_AC_NO) IN ("
          "SELECT TRIM(INCOME_TAX_AC_NO) FROM EMPLOYEE WHERE COALESCE(TRIM(INCOME_TAX_AC_NO), "
          "'') <> '' GROUP BY TRIM(INCOME_TAX_AC_NO) HAVING COUNT(*) > 1) "
          "ORDER BY TRIM(INCOME_TAX_AC_NO), EMP_NO"),
      {}, [&](const data::Row& r) {
        const QString tax = r.text(u"TAXNO");
        if (tax != current) {
          flush();
          current = tax;
        }
        group.push_back({r.text(u"EMP_NO"), r.text(u"COMPANY_CODE"), r.date(u"HIRED_DATE"),
                         r.date(u"TERMINATION_DATE")});
        return true;
      });
  if (!s) return fail(QStringLiteral("SQL Error : ") + s.message());
  flush();
  return links;
}

Result<LinkRun> generateLinks(data::Database& db, int year) {
  auto links = findLinks(db, year);
  if (!links) return links.error();
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  if (auto r = db.exec(QStringLiteral("DELETE FROM EMPMERGE")); !r) return r.error();
  if (links->empty()) {
    if (Status s = tx.commit(); !s) return s.error();
    return LinkRun{0, link_messages::kNothingToLink};
  }
  auto writer = data::TableWriter::insertInto(
      db, **data::requireTable(QStringLiteral("EMPMERGE")),
      {QStringLiteral("EMP_NO1"), QStringLiteral("EMP_NO2"), QStringLiteral("HIRED_DATE")});
  if (!writer) return writer.error();
  for (const Link& l : *links)
    if (Status s = writer->insert({l.from, l.to, l.hired}); !s) return s.error();
  if (Status s = tx.commit(); !s) return s.error();
  const qint64 n = static_cast<qint64>(links->size());
  return LinkRun{n, link_messages::done(n)};
}

Result<std::optional<LinkRun>> autoLink(data::Database& db, int year) {
  auto row = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM EMPMERGE"));
  if (!row) return row.error();
  if ((*row)->integer(u"N") > 0) return std::optional<LinkRun>();
  auto run = generateLinks(db, year);
  if (!run) return run.error();
  return std::optional<LinkRun>(*run);
}

Status saveLink(data::Database& db, const Link& link) {
  if (!link.from.trimmed().isEmpty() && link.from.trimmed() == link.to.trimmed())
    return fail(link_messages::kDuplicated);
  return data::insertRow(
      db, QStringLiteral("EMPMERGE"),
      {{QStringLiteral("EMP_NO1"), link.from},
       {QStringLiteral("EMP_NO2"), link.to},
       {QStringLiteral("HIRED_DATE"), link.hired.isValid() ? QVariant(link.hired) : QVariant()}});
}

}  // namespace ye::records
