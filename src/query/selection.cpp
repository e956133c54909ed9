/*
 * Turns stored selection rows into one Condition tree. buildSelection either answers three
 * built-in codes from the pay-group dates, or reads a code's rows by ID and hands them to
 * conditionOfRows. That checks each row's brackets, has conditionOfRow build the leaf, and feeds
 * both to a SequenceBuilder, which joins them in row order. The first failure ends the work and
 * travels back as a message, so no partial condition is returned.
 */
#include "query/selection.h"

#include "base/dates.h"

#include <QRegularExpression>

namespace ye::query {

namespace {

// These names are matched exactly against a field already put in upper case, so entries must be
// upper case too. Outside bank and date rows, a field in neither list, other than UNIT, is looked
// up in EMPLOYEE.
const QStringList kServiceNumbers = {QStringLiteral("AGE"),
                                     QStringLiteral("LEN_OF_SVS_MTH"),
                                     QStringLiteral("LEN_OF_SVS_YRS"),
                                     QStringLiteral("OLD_SALARY"),
                                     QStringLiteral("INCREMENT_SALARY"),
                                     QStringLiteral("NEW_SALARY")};
const QStringList kServiceTexts = {QStringLiteral("CATEGORY"),   QStringLiteral("DEPARTMENT"),
                                   QStringLiteral("OCCUPATION"), QStringLiteral("DIVISION"),
                                   QStringLiteral("SECTION"),    QStringLiteral("COMPANY"),
                                   QStringLiteral("JOB_GRADE"),  QStringLiteral("COST_CENTRE")};

// "YEAR 2014", "month=03", "Day:15": the number after the word and one separator.
std::optional<std::pair<DatePart, int>> datePartValue(const QString& value) {
  struct Word {
    const char* word;
    DatePart part;
    int digits;
  };
  static const Word words[] = {
      {"YEAR", DatePart::Year, 4}, {"MONTH", DatePart::Month, 2}, {"DAY", DatePart::Day, 2}};
  for (const Word& w : words) {
    // The number starts one character after the word, whatever that character is. For "month=03"
    // the word is at 0, so two characters are taken from position 6, giving 3. For "YEAR 2014"
    // four are taken from position 5.
    const qsizetype at = value.indexOf(QLatin1String(w.word), 0, Qt::CaseInsensitive);
    if (at < 0) continue;
    const QString digits =
        value.mid(at + static_cast<qsizetype>(qstrlen(w.word)) + 1, w.digits).trimmed();
    bool ok = false;
    const int n = digits.toInt(&ok);
    // The first word found decides: without a number after it, the later words are not tried.
    if (!ok) return std::nullopt;
    return std::make_pair(w.part, n);
  }
  return std::nullopt;
}

// Kept apart from datePartValue so that a word without a number gets its own message instead of
// "not a date". Both must know the same words.
bool mentionsDatePart(const QString& value) {
  return value.contains(QLatin1String("YEAR"), Qt::CaseInsensitive) ||
         value.contains(QLatin1String("MONTH"), Qt::CaseInsensitive) ||
         value.contains(QLatin1String("DAY"), Qt::CaseInsensitive);
}

}  // namespace

Result<Condition> conditionOfRow(const SelectionRow& row) {
  const QString field = row.field.trimmed().toUpper();
  const QString type = row.type.trimmed().toUpper();
  const QString value = row.value.trimmed();
  // The operator is read first, so a row with a bad one is refused even where an empty value would
  // make it irrelevant.
  auto op = parseOp(row.op);
  if (!op) return fail(QStringLiteral("\"%1\" is not an operator").arg(row.op.trimmed()));

  if (field == QLatin1String("BANK_ID") || field == QLatin1String("BANK_BRANCH")) {
    if (value.isEmpty()) return Condition::bank(field, std::nullopt, {});
    return Condition::bank(field, op, value);
  }
  if (type == QLatin1String("D")) {
    const QString table =
        (field == QLatin1String("EFFECTIVE_DATE") || field == QLatin1String("PAYMENT_DATE"))
            ? QStringLiteral("EMPSERV")
            : QStringLiteral("EMPLOYEE");
    // With no date given, "=" asks for rows without a date, and every other operator, not just
    // "<>", asks for rows that have one. A failed isNull must be returned before it is
    // dereferenced for the negation.
    if (value.isEmpty()) {
      auto isNull = Condition::isNull(table, field);
      if (!isNull || *op == Op::Eq) return isNull;
      return isNull->negated();
    }
    if (mentionsDatePart(value)) {
      auto part = datePartValue(value);
      if (!part) return fail(QStringLiteral("\"%1\" does not give a number").arg(value));
      return Condition::comparePart(table, field, part->first, *op, part->second);
    }
    const QDate d = parseDate(value);
    if (!d.isValid()) return fail(QStringLiteral("\"%1\" is not a date (DD/MM/YYYY)").arg(value));
    return Condition::compare(table, field, *op, d);
  }
  // Service figures and the career columns live in the user's working set.
  QString table = QStringLiteral("EMPLOYEE");
  if (kServiceNumbers.contains(field) || kServiceTexts.contains(field) ||
      field == QLatin1String("UNIT"))
    table = QStringLiteral("EMPSERV");
  // Only "=" on a type A field turns an empty value into a null test. Otherwise the value goes to
  // compare as text, whatever the field's type.
  if (type == QLatin1String("A") && *op == Op::Eq && value.isEmpty())
    return Condition::isNull(table, field);
  return Condition::compare(table, field, *op, value);
}

Result<Condition> buildSelection(const data::Database& db, SelectionTable table,
                                 const QString& code, const QString& period) {
  const QString name = code.trimmed().toUpper();
  // The built-in codes exist for QUERY only; the same code in PQUERY or CQUERY is read from its
  // rows.
  if (table == SelectionTable::Query &&
      (name == QLatin1String("TERM") || name == QLatin1String("HIRE") ||
       name == QLatin1String("CONF"))) {
    // Groups may run the period on different dates, so the range spans them all: 1 to 31 January
    // and 16 January to 15 February give 1 January to 15 February. MIN and MAX return a row even
    // when nothing matches, so the row is used unchecked and the missing period shows as invalid
    // dates.
    auto range =
        db.selectOne(QStringLiteral("SELECT MIN(START_DATE) AS S, MAX(END_DATE) AS E FROM PGRP_TRX "
                                    "WHERE PERIOD = :PERIOD"),
                     {{QStringLiteral("PERIOD"), period}});
    if (!range) return range.error();
    const QDate from = (*range)->date(u"S"), to = (*range)->date(u"E");
    if (!from.isValid() || !to.isValid())
      return fail(QStringLiteral("No pay group has the period %1.").arg(period));
    const QString column = name == QLatin1String("TERM")   ? QStringLiteral("TERMINATION_DATE")
                           : name == QLatin1String("HIRE") ? QStringLiteral("HIRED_DATE")
                                                           : QStringLiteral("CONFIRM_DUE_DATE");
    return Condition::between(QStringLiteral("EMPLOYEE"), column, from, to);
  }

  const QString source = table == SelectionTable::Query           ? QStringLiteral("QUERY")
                         : table == SelectionTable::UserSelection ? QStringLiteral("PQUERY")
                                                                  : QStringLiteral("CQUERY");
  // The table name is one of three fixed words, so it can be put into the text, while the code is
  // bound. The order by ID matters: brackets and relations only make sense in sequence.
  auto rows =
      db.select(QStringLiteral("SELECT STATUS, FIELD, OP, %1, STATUS2, RELATION, TYPE FROM %2 "
                               "WHERE CODE = :CODE ORDER BY CODE, ID")
                    .arg(data::Dialect::quote("VALUE"), source),
                {{QStringLiteral("CODE"), code.trimmed()}});
  if (!rows) return rows.error();

  std::vector<SelectionRow> read;
  read.reserve(rows->size());
  for (const data::Row& r : *rows)
    read.push_back({r.text(u"STATUS"), r.text(u"FIELD"), r.text(u"OP"), r.text(u"VALUE"),
                    r.text(u"STATUS2"), r.text(u"RELATION"), r.text(u"TYPE")});
  return conditionOfRows(read, QStringLiteral("Selection %1 (%2)").arg(code.trimmed(), source));
}

Result<Condition> conditionOfRows(const std::vector<SelectionRow>& rows, const QString& what) {
  SequenceBuilder seq;
  int n = 0;
  for (const SelectionRow& row : rows) {
    // Counted before the skip, so the number in a message is the row's place among all rows given,
    // blank ones included.
    ++n;
    // A skipped row takes its brackets and its relation with it.
    if (row.field.trimmed().isEmpty()) continue;
    auto where = [&](const QString& why) {
      return fail(QStringLiteral("%1, row %2: %3").arg(what).arg(n).arg(why));
    };
    const QString open = row.status.trimmed(), close = row.status2.trimmed();
    // Once a text matches, it holds nothing but brackets, so its length is the count passed to
    // add: "((" gives 2 and an empty text 0. A space between brackets is refused.
    static const QRegularExpression opens(QStringLiteral("^\\(*$")),
        closes(QStringLiteral("^\\)*$"));
    if (!opens.match(open).hasMatch())
      return where(QStringLiteral("\"%1\" is not an opening bracket").arg(open));
    if (!closes.match(close).hasMatch())
      return where(QStringLiteral("\"%1\" is not a closing bracket").arg(close));
    auto leaf = conditionOfRow(row);
    if (!leaf) return where(leaf.message());
    if (Status s = seq.add(static_cast<int>(open.size()), *leaf, static_cast<int>(close.size()),
                           row.relation);
        !s)
      return where(s.message());
  }
  // Failures here concern the sequence as a whole, so the message names the selection but no row.
  auto done = seq.finish();
  if (!done) return fail(QStringLiteral("%1: %2").arg(what, done.message()));
  return done;
}

}  // namespace ye::query
