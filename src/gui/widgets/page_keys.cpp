/*
 * Binds two shortcuts for each direction to the whole screen; each turns the tab widget by one
 * page and wraps around at either end.
 */
#include "gui/widgets/page_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>

namespace ye::ui {

void addPageKeys(QWidget* screen, QTabWidget* pages) {
  auto turn = [pages](int by) {
    const int n = pages->count();
    // Adding n keeps the sum from going negative: with 3 pages, page 0 and by -1 give (0 - 1 + 3)
    // % 3 = 2, the last page.
    if (n > 0) pages->setCurrentIndex((pages->currentIndex() + by + n) % n);
  };
  for (const QKeySequence& key :
       {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
    auto* s = new QShortcut(key, screen);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(s, &QShortcut::activated, pages, [turn] { turn(1); });
  }
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                  QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
    auto* s = new QShortcut(key, screen);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(s, &QShortcut::activated, pages, [turn] { turn(-1); });
  }
}

}  // namespace ye::ui
