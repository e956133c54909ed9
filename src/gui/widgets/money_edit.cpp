#include "gui/widgets/money_edit.h"

#include <QRegularExpressionValidator>

namespace ye::ui {

MoneyEdit::MoneyEdit(QWidget* parent) : QLineEdit(parent) {
  // Twelve digits of dollars: more than any wage, within what an amount may hold.
  setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[-+]?[0-9]{0,12}(\\.[0-9]{0,2})?")), this));
  setAlignment(Qt::AlignRight);
  setMaxLength(16);
}

Money MoneyEdit::value() const {
  const QByteArray typed = text().trimmed().toLatin1();
  if (typed.isEmpty()) return Money();
  return Money::parse(std::string_view(typed.constData(), static_cast<size_t>(typed.size())))
      .value_or(Money());
}

void MoneyEdit::setValue(Money amount) { setText(QString::fromStdString(amount.toString(2))); }

}  // namespace ye::ui
