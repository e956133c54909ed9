/*
 * Sorts the keys of an INI section onto two lists when it is built, and lets the buttons move
 * entries between them. The list widgets hold the only state: shown and hidden read them as they
 * stand, so a move lasts as long as the dialog.
 */
#include "gui/mail/field_editor.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

QStringList texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// The entries keep their order on the list they go to.
void moveEntries(QListWidget* from, QListWidget* to, bool all) {
  QList<QListWidgetItem*> taken;
  // Goes from the bottom up because takeItem shifts the rows below the one taken. Prepending
  // restores the order: with A and C selected out of A, B, C, first C and then A is taken, giving
  // A, C. A taken item belongs to the caller until addItem hands it on.
  for (int i = from->count() - 1; i >= 0; --i)
    if (all || from->item(i)->isSelected()) taken.prepend(from->takeItem(i));
  for (QListWidgetItem* item : taken) to->addItem(item);
}

}  // namespace

FieldEditor::FieldEditor(const QString& settingsFile, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FieldEditor"));
  setWindowTitle(QStringLiteral("Field Editor"));
  auto* layout = new QHBoxLayout(this);
  m_shown = new QListWidget(this);
  m_shown->setObjectName(QStringLiteral("ListShown"));
  m_hidden = new QListWidget(this);
  m_hidden->setObjectName(QStringLiteral("ListHidden"));
  for (QListWidget* l : {m_shown, m_hidden})
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QSettings ini(settingsFile, QSettings::IniFormat);
  ini.beginGroup(QStringLiteral("FIELD"));
  const QStringList keys = ini.childKeys();
  QHash<QString, bool> showing;
  // "Y", " yes" and "Yes" count as shown; an empty value or "N" does not.
  for (const QString& k : keys)
    showing.insert(k, ini.value(k).toString().trimmed().toUpper().startsWith(u'Y'));
  // The group must be closed first, or the path below would be looked for inside FIELD. A key
  // without a text of its own appears under its own name.
  ini.endGroup();
  for (const QString& k : keys) {
    const QString text = ini.value(QStringLiteral("FIELDDIS/") + k, k).toString();
    (showing.value(k) ? m_shown : m_hidden)->addItem(text);
  }
  auto* middle = new QVBoxLayout;
  auto button = [&](const char* caption, const char* object, auto slot) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(object));
    connect(b, &QPushButton::clicked, this, slot);
    middle->addWidget(b);
  };
  button(">", "ButtonHide", [this] { moveSelected(true); });
  button("<", "ButtonShow", [this] { moveSelected(false); });
  button(">>", "ButtonHideAll", [this] { moveAll(true); });
  button("<<", "ButtonShowAll", [this] { moveAll(false); });
  button("&Rearrange", "ButtonRearrange", [] {});
  button("&Close", "ButtonClose", [this] { reject(); });
  layout->addWidget(m_shown);
  layout->addLayout(middle);
  layout->addWidget(m_hidden);
}

QStringList FieldEditor::shown() const { return texts(m_shown); }
QStringList FieldEditor::hidden() const { return texts(m_hidden); }

void FieldEditor::moveSelected(bool toHidden) {
  toHidden ? moveEntries(m_shown, m_hidden, false) : moveEntries(m_hidden, m_shown, false);
}

void FieldEditor::moveAll(bool toHidden) {
  toHidden ? moveEntries(m_shown, m_hidden, true) : moveEntries(m_hidden, m_shown, true);
}

}  // namespace ye::ui
