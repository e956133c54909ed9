#pragma once
// A field for an amount in dollars and cents: it takes a sign, digits and at most two decimals,
// reads empty as zero and shows what it holds with two decimals.

#include "base/money.h"

#include <QLineEdit>

namespace ye::ui {

class MoneyEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit MoneyEdit(QWidget* parent = nullptr);

  Money value() const;
  void setValue(Money amount);
};

}  // namespace ye::ui
