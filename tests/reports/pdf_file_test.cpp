// The program's own PDF writer: read back by other readers (qpdf, poppler), drawn as the
// general writer draws the same pages, the fixed part reused across documents without ever
// carrying one document's values into another, and the fall-back for texts it cannot embed.

#include "reports/pdf_file.h"

#include "reports/render.h"
#include "support/files.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

// A small form: ruled boxes, hatching, fixed labels in three faces (one underlined, one struck
// out), right-aligned amounts, a wrapped address, and a landscape second page.
Report sampleForm() {
  Report r;
  r.name = QStringLiteral("SAMPLE FORM");
  r.detail.height = 250;
  r.detail.newPageAfter = true;
  Item heading = sized(labelItem(QStringLiteral("heading"), {0, 0, 150, 8},
                                 QStringLiteral("Return of Employee's Remuneration")),
                       14, true);
  Item under = labelItem(QStringLiteral("under"), {0, 12, 80, 6}, QStringLiteral("Tax Ref. No."));
  under.font.underline = true;
  Item struck = labelItem(QStringLiteral("struck"), {90, 12, 60, 6}, QStringLiteral("NRIC / FIN"));
  struck.onPrint = [](const PrintContext&, ItemState& s) { s.strikeOut = true; };
  Item italic = labelItem(QStringLiteral("italic"), {0, 20, 120, 6},
                          QStringLiteral("There are penalties for failing to give a return."));
  italic.font.italic = true;
  Item name = fieldItem(QStringLiteral("name"), {0, 30, 100, 6}, QStringLiteral("NAME"));
  Item address = fieldItem(QStringLiteral("address"), {0, 40, 40, 20}, QStringLiteral("ADDRESS"));
  address.wrap = true;
  Item amount =
      rightAligned(fieldItem(QStringLiteral("amount"), {100, 30, 60, 6}, QStringLiteral("AMOUNT")));
  r.detail.items = {rectItem(QStringLiteral("box"), {0, 28, 170, 40}),
                    lineItem(QStringLiteral("rule"), {0, 70, 170, 0}),
                    hatchItem(QStringLiteral("hatch"), {120, 72, 50, 10}),
                    heading,
                    under,
                    struck,
                    italic,
                    name,
                    address,
                    amount};
  return r;
}

Document sampleDocument(
    const QString& name, const QString& amount,
    const QString& address = QStringLiteral("BLK 476 JURONG WEST ST 41 #08-07")) {
  const RowsSource rows = RowsSource::fromValues(
      {QStringLiteral("NAME"), QStringLiteral("ADDRESS"), QStringLiteral("AMOUNT")},
      {{name, address, amount}});
  Report r = sampleForm();
  auto doc = layoutReport(r, rows);
  EXPECT_TRUE(doc.ok()) << doc.message().toStdString();
  Document d = doc.ok() ? std::move(*doc) : Document{};
  // A landscape page of its own, as the share option form has.
  Page wide;
  wide.number = static_cast<int>(d.pages.size()) + 1;
  wide.setup.orientation = QPageLayout::Landscape;
  PlacedItem rule;
  rule.kind = ItemKind::Rect;
  rule.box = {10, 10, 270, 180};
  wide.items.push_back(rule);
  PlacedItem text;
  text.kind = ItemKind::Label;
  text.name = QStringLiteral("wide");
  text.font.pointSize = 9;
  text.lines.push_back({QStringLiteral("Landscape page"), {20, 30}, 25});
  wide.items.push_back(text);
  d.pages.push_back(wide);
  return d;
}

QByteArray generalWriter(const Document& document) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(1200);
  EXPECT_TRUE(paintDocument(document, writer).ok());
  buffer.close();
  return bytes;
}

// The pages as poppler draws them, grey, 72 dots an inch.
std::vector<QImage> drawn(const QByteArray& pdf) {
  QTemporaryDir dir;
  test::put(dir.filePath(QStringLiteral("d.pdf")), pdf);
  QProcess p;
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
           dir.filePath(QStringLiteral("d.pdf")), dir.filePath(QStringLiteral("p"))});
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().data();
  std::vector<QImage> pages;
  for (int i = 1;; ++i) {
    const QImage image(dir.filePath(QStringLiteral("p-%1.pgm").arg(i)));
    if (image.isNull()) break;
    pages.push_back(image.convertToFormat(QImage::Format_Grayscale8));
  }
  return pages;
}

// Of the pixels inked on either page, the share drawn differently (by more than a quarter of
// the grey range).
double differentInk(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1;
  qint64 inked = 0;
  qint64 different = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* ra = a.constScanLine(y);
    const uchar* rb = b.constScanLine(y);
    for (int x = 0; x < a.width(); ++x) {
      if (ra[x] > 250 && rb[x] > 250) continue;
      ++inked;
      if (std::abs(ra[x] - rb[x]) > 64) ++different;
    }
  }
  return inked == 0 ? 0 : static_cast<double>(different) / static_cast<double>(inked);
}

bool qpdfChecks(const QByteArray& pdf) {
  QTemporaryDir dir;
  test::put(dir.filePath(QStringLiteral("d.pdf")), pdf);
  QProcess p;
  p.start(QStringLiteral("qpdf"),
          {QStringLiteral("--check"), dir.filePath(QStringLiteral("d.pdf"))});
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(PdfFile, DrawsWhatTheGeneralWriterDrawsAndReadsBackClean) {
  const Document document =
      sampleDocument(QStringLiteral("LOW ZHI HAO"), QStringLiteral("240,000.00"));
  const std::optional<QByteArray> own = compactPdf(document);
  ASSERT_TRUE(own.has_value());
  EXPECT_TRUE(own->startsWith("%PDF-1.4"));
  EXPECT_TRUE(qpdfChecks(*own));

  const QString text = test::pdfText(*own);
  for (const char* expected : {"Return of Employee's Remuneration", "Tax Ref. No.", "NRIC / FIN",
                               "LOW ZHI HAO", "240,000.00", "JURONG", "Landscape page"})
    EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();

  const std::vector<QImage> ours = drawn(*own);
  const std::vector<QImage> theirs = drawn(generalWriter(document));
  ASSERT_EQ(ours.size(), 2u);
  ASSERT_EQ(theirs.size(), 2u);
  EXPECT_GT(ours[1].width(), ours[1].height()) << "the second page lies on its side";
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_LT(differentInk(ours[i], theirs[i]), 0.03) << "page " << i + 1;

  // The comparison sees a text a millimetre out of place.
  Document moved = document;
  for (PlacedItem& item : moved.pages[0].items)
    for (TextLine& line : item.lines) line.origin += QPointF(1, 0);
  EXPECT_GT(differentInk(drawn(*compactPdf(moved))[0], theirs[0]), 0.1);
}

TEST(PdfFile, EachDocumentOfARunShowsItsOwnValuesWhateverWasLearntBefore) {
  // The same form many times: the labels become the fixed part, the values stay each
  // document's own, and a label that changes late still shows as it is.
  for (int i = 0; i < 6; ++i) {
    const QString amount = QStringLiteral("%1.00").arg(1000 + i);
    const QString name = QStringLiteral("EMPLOYEE %1").arg(i);
    const QString address = i == 5 ? QStringLiteral("1 CAFÉ ROAD #01-0%1").arg(i)
                                   : QStringLiteral("BLK %1 JURONG WEST").arg(i);
    Document document = sampleDocument(name, amount, address);
    if (i == 4)
      for (PlacedItem& item : document.pages[0].items)
        if (item.name == QLatin1String("under"))
          item.lines[0].text = QStringLiteral("Changed Label");
    const std::optional<QByteArray> pdf = compactPdf(document);
    ASSERT_TRUE(pdf.has_value());
    ASSERT_TRUE(qpdfChecks(*pdf));
    const QString text = test::pdfText(*pdf);
    if (i == 3) {
      // Only the bold heading of the first page kept: drawn in its face, the only one named.
      Document bold = document;
      std::erase_if(bold.pages[0].items,
                    [](const PlacedItem& item) { return item.isText() && !item.font.bold; });
      bold.pages.resize(1);
      const std::optional<QByteArray> boldPdf = compactPdf(bold);
      ASSERT_TRUE(boldPdf.has_value());
      EXPECT_TRUE(test::pdfText(*boldPdf).contains(QStringLiteral("Return of Employee's")));
      EXPECT_EQ(boldPdf->count("/Subtype /Type0"), 1);
    }
    EXPECT_TRUE(text.contains(name)) << i << text.toStdString();
    EXPECT_TRUE(text.contains(amount)) << i;
    EXPECT_TRUE(text.contains(address.left(12))) << i << text.toStdString();
    for (int other = 0; other < i; ++other)
      EXPECT_FALSE(text.contains(QStringLiteral("EMPLOYEE %1").arg(other))) << i;
    EXPECT_EQ(text.contains(QStringLiteral("Changed Label")), i == 4) << i;
    EXPECT_EQ(text.contains(QStringLiteral("Tax Ref. No.")), i != 4) << i;
  }
}

TEST(PdfFile, ACharacterBeyondTheFaceGoesToTheGeneralWriter) {
  // No face of the report font has Chinese; the general writer finds one that has.
  const Document document = sampleDocument(QStringLiteral("王小明"), QStringLiteral("1.00"));
  EXPECT_FALSE(compactPdf(document).has_value());
  auto pdf = pdfBytes(document);
  ASSERT_TRUE(pdf.ok());
  EXPECT_TRUE(qpdfChecks(*pdf));
  EXPECT_TRUE(test::pdfText(*pdf).contains(QStringLiteral("1.00")));
}

}  // namespace
}  // namespace ye::reports
