#pragma once
// Ctrl+Tab and Ctrl+Page Down go to the next page of a screen's pages, Ctrl+Shift+Tab and
// Ctrl+Page Up to the one before, wherever the focus is on the screen (the toolkit answers them
// only while the focus is inside the pages).

class QTabWidget;
class QWidget;

namespace ye::ui {

void addPageKeys(QWidget* screen, QTabWidget* pages);

}  // namespace ye::ui
