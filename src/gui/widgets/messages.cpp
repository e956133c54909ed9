/*
 * Sends messages and questions through one replaceable Messages object. g_current points at the
 * message boxes until setMessages puts another object in their place. The free functions fill in a
 * missing title and pass the call on to it, and ScreenPrompter calls them with its own parent
 * window.
 */
#include "gui/widgets/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace ye::ui {

namespace {

class BoxMessages : public Messages {
 public:
  void tell(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) override {
    switch (icon) {
      case MessageIcon::Information:
        QMessageBox::information(parent, title, text);
        break;
      case MessageIcon::Warning:
        QMessageBox::warning(parent, title, text);
        break;
      case MessageIcon::Critical:
        QMessageBox::critical(parent, title, text);
        break;
    }
  }

  // No and Cancel are the default buttons, so Enter pressed without reading answers false.
  bool ask(QWidget* parent, const QString& title, const QString& text, Question question) override {
    if (question == Question::YesNo)
      return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No) == QMessageBox::Yes;
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
  }
};

BoxMessages g_boxes;
Messages* g_current = &g_boxes;

QString titled(const QString& title) {
  // The name is read at each call, so it may be set after this code is loaded.
  return title.isEmpty() ? QApplication::applicationName() : title;
}

}  // namespace

Messages& messages() { return *g_current; }

// Returns null when the boxes were in use, so the result can be passed back later to restore what
// was there. The replacement is not owned: it must live until another takes its place.
Messages* setMessages(Messages* replacement) {
  Messages* previous = g_current;
  g_current = replacement ? replacement : &g_boxes;
  return previous == &g_boxes ? nullptr : previous;
}

void inform(QWidget* parent, const QString& text, const QString& title) {
  messages().tell(parent, MessageIcon::Information, titled(title), text);
}

void warn(QWidget* parent, const QString& text, const QString& title) {
  messages().tell(parent, MessageIcon::Warning, titled(title), text);
}

void showError(QWidget* parent, const QString& text, const QString& title) {
  messages().tell(parent, MessageIcon::Critical, titled(title), text);
}

bool confirm(QWidget* parent, const QString& text, const QString& title, Question question) {
  return messages().ask(parent, titled(title), text, question);
}

// The ui:: is needed because the plain name would find this member instead of the free function.
void ScreenPrompter::inform(const QString& message) { ui::inform(m_parent, message); }

void ScreenPrompter::error(const QString& message) { showError(m_parent, message); }

bool ScreenPrompter::confirm(const QString& question) { return ui::confirm(m_parent, question); }

}  // namespace ye::ui
