/*
 * Builds the employer lines at the head of a segment-line file, settles which identity an employee
 * is shown under, and wraps addresses. The layout constants fix the order of the elements, and a
 * Segment is given only the values that stand between their literals and fillers. The identity
 * rule tries its sources in turn and returns at the first that qualifies, passing all but a
 * passport through crimsonPayeeId. Nothing is kept between calls; messages go to the log handed
 * in, and only a failed write ends the employer lines early.
 */
#include "submission/crimson_common.h"

#include "base/output_file.h"
#include "submission/crimson_line.h"
#include "submission/itf_common.h"

namespace ye::submission {

namespace {

const SegmentLayout kEmployerLine{"H11",
                                  "NAD",
                                  {{"Qualifier", Element::Literal, 3, 0, "SE "},
                                   {"Payer ID number", Element::Left, 12},
                                   {"Filler", Element::Blank, 239},
                                   {"Employer name", Element::Left, 60},
                                   {"Filler", Element::Blank, 10},
                                   {"E-mail", Element::Left, 50},
                                   {"Filler", Element::Blank, 30}}};
const SegmentLayout kTelephoneLine{"H12", "COM", {{"Telephone", Element::Left, 20}}};

}  // namespace

const std::vector<SegmentLayout>& crimsonEmployerSegments() {
  static const std::vector<SegmentLayout> layouts{kEmployerLine, kTelephoneLine};
  return layouts;
}

Status writeEmployerLines(OutputFile& file, WriterContext& ctx, const HeaderSource& source,
                          bool checkCompany) {
  // A missing company row is only reported; both lines are still written.
  if (checkCompany && !source.employer.companyYearFound)
    ctx.log.log(crimson_messages::kCompanyNotFound);
  const QString who = QStringLiteral("Header");
  Segment employer(kEmployerLine);
  // The channel takes 12 characters of the number: a longer one is cut without a message.
  employer.add(normalisedPayerId(source.employer.registration).left(12))
      .add(source.employer.name)
      .add(source.email);
  Status s = writeSegment(file, employer, ctx.log, who);
  if (!s) return s;
  Segment telephone(kTelephoneLine);
  telephone.add(source.employer.telephone);
  return writeSegment(file, telephone, ctx.log, who);
}

QString crimsonPayeeId(const QString& number) {
  if (number.startsWith(QLatin1String("8/0"))) return number;
  // The cut comes before the removal, so marks among the first 10 characters shorten the result:
  // "12.345/6789" is cut to "12.345/678" and becomes "12345678".
  QString id = number.left(10);
  id.remove(QLatin1Char('.')).remove(QLatin1Char('/'));
  return id;
}

CrimsonIdentity crimsonIdentity(const data::Row& employee, const QString& empNo, ErrorLog& log,
                                bool checks, bool trimNric) {
  CrimsonIdentity id;
  auto normalised = [&](const QString& number, bool permit) {
    const QString payee = crimsonPayeeId(number);
    // A work permit is a digit, a blank and eight digits: the blank is no character of the
    // number the check measures. A number of the old "8/0" form is the channel's own and is
    // not measured.
    const QString measured = permit && payee.size() > 1 && payee.at(1) == QLatin1Char(' ')
                                 ? payee.left(1) + payee.mid(2)
                                 : payee;
    if (checks && !number.startsWith(QLatin1String("8/0")) && measured.size() != 9)
      log.log(crimson_messages::invalidPayeeId(empNo, payee));
    return payee;
  };
  const QString storedNric = employee.text(u"NEW_IC");
  const QString nric = trimNric ? storedNric.trimmed() : storedNric;
  if (nric.startsWith(QLatin1Char('S')) || nric.startsWith(QLatin1Char('T'))) {
    id.type = QStringLiteral("1");
    // The number comes from the trimmed text even when trimNric is false; the flag affects only
    // the first-letter test above.
    id.number = normalised(storedNric.trimmed(), false);
    return id;
  }
  const QString fin = employee.text(u"INCOME_TAX_AC_NO").trimmed();
  if (!fin.isEmpty()) {
    if (checks && !fin.startsWith(QLatin1Char('F')) && !fin.startsWith(QLatin1Char('G')))
      log.log(itf_messages::invalidFin(empNo));
    id.type = QStringLiteral("2");
    id.number = normalised(fin, false);
    return id;
  }
  const QString permit = employee.text(u"EMP_PASS_AC_NO");
  if (!permit.trimmed().isEmpty()) {
    // The position is tested on the text as stored, while the number below is normalised from the
    // trimmed text.
    if (checks && permit.size() > 1 && permit.at(1) != QLatin1Char(' '))
      log.log(itf_messages::invalidWorkPermit(empNo));
    id.type = QStringLiteral("4");
    id.number = normalised(permit.trimmed(), true);
    return id;
  }
  // The rule has come down to the passport, whether there is one or not.
  id.passportOnly = true;
  const QString passport = employee.text(u"PASSPORT_NO");
  // Set before the passport is tested, so a blank one is handed back as stored, with an empty
  // type.
  id.number = passport;
  if (!passport.trimmed().isEmpty()) {
    id.type = QStringLiteral("6");
    return id;
  }
  if (checks) {
    log.log(crimson_messages::noIdentity(empNo));
    log.log(crimson_messages::noPassport(empNo));
  }
  return id;
}

QStringList wrapCommaAddress(const QString& a1, const QString& a2, const QString& a3, int width) {
  if (a1.trimmed().isEmpty() && a2.trimmed().isEmpty() && a3.trimmed().isEmpty()) return {};
  // A blank part keeps its comma: "5 Elm Road", "" and "Singapore" join as "5 Elm
  // Road,,Singapore".
  return wrapCommaText(
      a1.trimmed() + QLatin1Char(',') + a2.trimmed() + QLatin1Char(',') + a3.trimmed(), width);
}

QStringList wrapCommaText(const QString& text, int width) {
  // The pieces a line may end after: words between blanks, cut again after each comma.
  struct Piece {
    QString text;
    bool blankBefore;
  };
  std::vector<Piece> pieces;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool first = true;
    qsizetype start = 0;
    while (start < word.size()) {
      qsizetype comma = word.indexOf(QLatin1Char(','), start);
      const qsizetype end = comma < 0 ? word.size() : comma + 1;
      pieces.push_back({word.mid(start, end - start), first});
      first = false;
      start = end;
    }
  }
  QStringList lines;
  QString line;
  // Fills each line greedily. At width 10, "12 Elm Road,Unit 5" gives "12 Elm", "Road,Unit" and
  // "5": "Unit" joins "Road," without a blank because it was cut from the same word.
  for (Piece& piece : pieces) {
    const QString joined =
        line.isEmpty() ? piece.text
                       : line + (piece.blankBefore ? QStringLiteral(" ") : QString()) + piece.text;
    if (joined.size() <= width) {
      line = joined;
      continue;
    }
    if (!line.isEmpty()) lines << line;
    line = piece.text;
    // Cuts a piece that is too long for any line; its rest stays open for the next piece. The
    // width must be at least 1, or the line would never get shorter.
    while (line.size() > width) {
      lines << line.left(width);
      line = line.mid(width);
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines;
}

}  // namespace ye::submission
