/*
 * Finds people who hold two employee numbers under one tax number, and maintains the table of
 * links between those numbers. findLinks reads employees in tax number order and hands each group
 * to linkOf, which picks at most one pair; generateLinks replaces the table with the result, and
 * autoLink does so only when the table is empty. Links entered by hand pass checkLink before they
 * are stored. The table has no key, so updating and deleting identify a link by its values through
 * sameLink and removeOne.
 */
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
  // Equal hire dates fall back to the employee number, so the same data gives the same link on
  // each run.
  auto latestHiredFirst = [](const Person& a, const Person& b) {
    if (a.hired != b.hired) return a.hired > b.hired;
    return a.empNo < b.empNo;
  };
  std::sort(people.begin(), people.end(), latestHiredFirst);
  // Both pointers refer into the local vector, which must not be changed after the sort.
  const Person* a = nullptr;
  for (const Person& p : people)
    if (p.terminated.isValid() && p.terminated >= start && p.terminated <= end &&
        p.hired.isValid()) {
      a = &p;
      break;
    }
  if (!a) return std::nullopt;
  // The other employee may have left as well, but must have been hired by the end of the year.
  // Only the first match is tried: if it fails a test below, no link is made, even when the group
  // has further members.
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
  // When both have left, the figures go from the earlier leaver to the later one and the earlier
  // hire date is reported. Hired March 2019 and left May 2023, then hired August and left November
  // 2023: the first number links to the second with the March 2019 date.
  if (a->terminated.isValid() && b->terminated.isValid()) {
    if (a->terminated < b->terminated) return Link{a->empNo, b->empNo, earlier};
    if (b->terminated < a->terminated) return Link{b->empNo, a->empNo, earlier};
  }
  // Reached, for one, when the second employee has not left: the link runs from the leaver to that
  // employee and carries that employee's own hire date.
  return Link{a->empNo, b->empNo, b->hired};
}

}  // namespace

Result<std::vector<Link>> findLinks(const data::Database& db, int year) {
  std::vector<Link> links;
  QString current;
  std::vector<Person> group;
  // Closes the group collected so far. For the first row the group is still empty, so nothing
  // happens.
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
        // Relies on the query's ORDER BY: rows of one tax number must be adjacent, or a person
        // would be split over several groups.
        if (tax != current) {
          flush();
          current = tax;
        }
        group.push_back({r.text(u"EMP_NO"), r.text(u"COMPANY_CODE"), r.date(u"HIRED_DATE"),
                         r.date(u"TERMINATION_DATE")});
        return true;
      });
  if (!s) return fail(QStringLiteral("SQL Error : ") + s.message());
  // The last group has no following number to trigger it, so it is closed by hand.
  flush();
  return links;
}

Result<LinkRun> generateLinks(data::Database& db, int year) {
  // Searched before the transaction begins, so a failed search leaves the stored links untouched.
  auto links = findLinks(db, year);
  if (!links) return links.error();
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  if (auto r = db.exec(QStringLiteral("DELETE FROM EMPMERGE")); !r) return r.error();
  // The deletion is committed here too: a run that finds nothing still empties the table.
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
  // COUNT(*) without grouping gives one row even for an empty table, so the row is used without
  // testing for it.
  if ((*row)->integer(u"N") > 0) return std::optional<LinkRun>();
  auto run = generateLinks(db, year);
  if (!run) return run.error();
  return std::optional<LinkRun>(*run);
}

namespace {

// Numbers are compared without surrounding spaces. Two blank numbers are not taken as duplicates.
Status checkLink(const Link& link) {
  if (!link.from.trimmed().isEmpty() && link.from.trimmed() == link.to.trimmed())
    return fail(link_messages::kDuplicated);
  return {};
}

// An invalid date is stored as NULL, the form sameLink looks for when a link has no date.
Status insertLink(data::Database& db, const Link& link) {
  return data::insertRow(
      db, QStringLiteral("EMPMERGE"),
      {{QStringLiteral("EMP_NO1"), link.from},
       {QStringLiteral("EMP_NO2"), link.to},
       {QStringLiteral("HIRED_DATE"), link.hired.isValid() ? QVariant(link.hired) : QVariant()}});
}

// The rows equal to the link. The table has no key, so a row is known by all its values; a
// blank number matches a NULL one.
QString sameLink(const Link& link, data::Params& params) {
  params.insert(QStringLiteral("NO1"), data::textValue(link.from.trimmed()));
  params.insert(QStringLiteral("NO2"), data::textValue(link.to.trimmed()));
  QString where = QStringLiteral(
      " WHERE COALESCE(TRIM(EMP_NO1), '') = :NO1 AND COALESCE(TRIM(EMP_NO2), '') = :NO2");
  // In SQL, "= NULL" matches no row, so a link without a date needs its own condition.
  if (link.hired.isValid()) {
    where += QStringLiteral(" AND HIRED_DATE = :HIRED");
    params.insert(QStringLiteral("HIRED"), link.hired);
  } else {
    where += QStringLiteral(" AND HIRED_DATE IS NULL");
  }
  return where;
}

// Within the caller's transaction: one copy of the link goes, the others are written back.
Status removeOne(data::Database& db, const Link& link) {
  data::Params params;
  const QString where = sameLink(link, params);
  // Counted first, because the deletion takes all identical rows at once. With three copies, three
  // are deleted and the loop from 1 writes two back.
  auto copies = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM EMPMERGE") + where, params);
  if (!copies) return copies.error();
  const qint64 n = *copies ? (**copies).integer(u"N") : 0;
  // A link that is no longer stored is no error: deleteLink then succeeds without effect, and
  // updateLink simply adds the edited link.
  if (n == 0) return {};
  if (auto r = db.exec(QStringLiteral("DELETE FROM EMPMERGE") + where, params); !r)
    return r.error();
  for (qint64 i = 1; i < n; ++i)
    if (Status s = insertLink(db, link); !s) return s;
  return {};
}

}  // namespace

Status saveLink(data::Database& db, const Link& link) {
  if (Status s = checkLink(link); !s) return s;
  return insertLink(db, link);
}

Result<std::vector<LinkRow>> listLinks(const data::Database& db) {
  std::vector<LinkRow> out;
  Status s =
      db.forEach(QStringLiteral("SELECT M.EMP_NO1, M.EMP_NO2, M.HIRED_DATE, A.EMP_NAME AS NAME1, "
                                "B.EMP_NAME AS NAME2 FROM EMPMERGE M "
                                "LEFT JOIN EMPLOYEE A ON A.EMP_NO = M.EMP_NO1 "
                                "LEFT JOIN EMPLOYEE B ON B.EMP_NO = M.EMP_NO2 "
                                "ORDER BY M.EMP_NO1, M.EMP_NO2, M.HIRED_DATE"),
                 {}, [&](const data::Row& r) {
                   out.push_back({{r.text(u"EMP_NO1"), r.text(u"EMP_NO2"), r.date(u"HIRED_DATE")},
                                  r.text(u"NAME1"),
                                  r.text(u"NAME2")});
                   return true;
                 });
  if (!s) return s.error();
  return out;
}

Status updateLink(data::Database& db, const Link& stored, const Link& edited) {
  // Checked before anything is removed, so a refused edit leaves the stored link in place.
  if (Status s = checkLink(edited); !s) return s;
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  // Removal and insertion share one transaction; otherwise a failed insertion would lose the old
  // link.
  if (Status s = removeOne(db, stored); !s) return s;
  if (Status s = insertLink(db, edited); !s) return s;
  return tx.commit();
}

Status deleteLink(data::Database& db, const Link& link) {
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  if (Status s = removeOne(db, link); !s) return s;
  return tx.commit();
}

Result<qint64> clearLinks(data::Database& db) {
  return db.exec(QStringLiteral("DELETE FROM EMPMERGE"));
}

Result<std::vector<LinkCandidate>> linkCandidates(const data::Database& db) {
  std::vector<LinkCandidate> out;
  Status s = db.forEach(
      QStringLiteral("SELECT EMP_NO, EMP_NAME, HIRED_DATE, LAST_PAYMENT_DATE FROM EMPLOYEE "
                     "ORDER BY EMP_NO"),
      {}, [&](const data::Row& r) {
        out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.date(u"HIRED_DATE"),
                       r.date(u"LAST_PAYMENT_DATE")});
        return true;
      });
  if (!s) return s.error();
  return out;
}

}  // namespace ye::records
