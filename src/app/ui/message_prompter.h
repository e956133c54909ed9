#pragma once
// A core operation's prompter on a screen: what the operation says or asks goes through the
// screens' messages (ui::inform, ui::showError, ui::confirm), so that tests read and answer it
// like any other message box.

#include "app/prompter.h"
#include "app/ui/messages.h"

#include <QPointer>
#include <QWidget>

namespace ye::ui {

class MessagePrompter : public Prompter {
 public:
  explicit MessagePrompter(QWidget* parent = nullptr) : m_parent(parent) {}

  void inform(const QString& message) override { ui::inform(m_parent, message); }
  void error(const QString& message) override { ui::showError(m_parent, message); }
  bool confirm(const QString& question) override { return ui::confirm(m_parent, question); }

 private:
  QPointer<QWidget> m_parent;
};

}  // namespace ye::ui
