#pragma once
// The documents a run put in the user's store, read back as text for comparing two runs.

#include "reports/e_forms.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <map>

namespace ye::test {

// The text of each employee's document of `form` in the store, by employee number; the store is
// emptied afterwards, so that the next run starts from nothing.
inline std::map<QString, QString> takeStoredTexts(data::Database& db,
                                                  const session::YearContext& context,
                                                  const QString& form) {
  std::map<QString, QString> texts;
  auto listed = reports::listEForms(db, context);
  EXPECT_TRUE(listed.ok());
  if (!listed) return texts;
  for (const reports::EFormEntry& e : *listed) {
    auto pdf = reports::readEForm(db, context, e.empNo, form);
    EXPECT_TRUE(pdf.ok() && pdf->has_value());
    if (pdf.ok() && pdf->has_value()) texts[e.empNo] = pdfText(**pdf);
  }
  EXPECT_TRUE(db.exec(QStringLiteral("DELETE FROM E_IRAS")).ok());
  return texts;
}

}  // namespace ye::test
