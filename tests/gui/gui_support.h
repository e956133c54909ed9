#pragma once
// Driving screens in tests: message boxes are recorded and answered from a script, and modal
// dialogs are worked on from a timer once their event loop runs.

#include "data/database.h"
#include "gui/widgets/messages.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>

namespace ye::test {

// Takes the place of the message boxes while it lives.
class RecordingMessages : public ui::Messages {
 public:
  RecordingMessages() : m_previous(ui::setMessages(this)) {}
  ~RecordingMessages() override { ui::setMessages(m_previous); }

  void tell(QWidget*, ui::MessageIcon, const QString&, const QString& text) override {
    told << text;
  }
  bool ask(QWidget*, const QString& title, const QString& text, ui::Question) override {
    asked << title + QStringLiteral(" | ") + text;
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  QStringList told;          // texts shown
  QStringList asked;         // "title | question"
  std::deque<bool> answers;  // Yes/OK is true; when none is left, No/Cancel

 private:
  ui::Messages* m_previous;
};

// Calls `act` with the modal window named `name` once it is up; the window is opened inside a
// nested event loop after this returns. A window that never comes fails the test; one that
// comes in its place is closed so that the test ends.
inline void whenModal(const QString& name, std::function<void(QWidget*)> act,
                      int timeoutMs = 20000) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->objectName() == name) {
      timer->stop();
      timer->deleteLater();
      act(modal);
      return;
    }
    if (clock->elapsed() < timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    ADD_FAILURE() << "no modal window " << name.toStdString() << " came up";
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
  });
  timer->start(10);
}

// Presses the Income Tax Format progress window's "&Cancel" as soon as the window comes up: the
// run sees the request at its first employee.
class PressCancelWhenShown : public QObject {
 public:
  // The progress window by its object name.
  explicit PressCancelWhenShown(QString window = QStringLiteral("TFormGenIRASTxt"))
      : m_window(std::move(window)) {
    qApp->installEventFilter(this);
  }
  ~PressCancelWhenShown() override { qApp->removeEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == m_window) {
      auto* button = watched->findChild<QPushButton*>(QStringLiteral("Button1"));
      EXPECT_NE(button, nullptr);
      if (button) {
        ++presses;
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
      }
    }
    return false;
  }

 private:
  QString m_window;
};

// The demo company as its users find it after they logged in: each one's working set built.
void logInToDemo(data::Database& db, std::initializer_list<const char*> users);

template <class W = QWidget>
W* child(QWidget* parent, const char* name) {
  W* w = parent->findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << "no child " << name;
  return w;
}

inline void click(QWidget* parent, const char* button) {
  if (auto* b = child<QPushButton>(parent, button)) b->click();
}

}  // namespace ye::test
