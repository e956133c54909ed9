#pragma once
// Every message box of the screens goes through here, so that a test can read the texts and
// answer the questions instead of a person.

#include "base/prompter.h"

#include <QString>

class QWidget;

namespace ye::ui {

enum class MessageIcon { Information, Warning, Critical };
enum class Question { YesNo, OkCancel };

class Messages {
 public:
  virtual ~Messages() = default;
  virtual void tell(QWidget* parent, MessageIcon icon, const QString& title,
                    const QString& text) = 0;
  // True for Yes or OK.
  virtual bool ask(QWidget* parent, const QString& title, const QString& text,
                   Question question) = 0;
};

// The messages in force: the message boxes unless a replacement is installed.
Messages& messages();
// Installs a replacement (nullptr: the message boxes again); returns the previous one.
Messages* setMessages(Messages* replacement);

// Titled with the application's name unless a title is given.
void inform(QWidget* parent, const QString& text, const QString& title = {});
void warn(QWidget* parent, const QString& text, const QString& title = {});
void showError(QWidget* parent, const QString& text, const QString& title = {});
bool confirm(QWidget* parent, const QString& text, const QString& title = {},
             Question question = Question::YesNo);

// What a core operation asks or tells while a screen runs it, as message boxes over `parent`.
class ScreenPrompter : public Prompter {
 public:
  explicit ScreenPrompter(QWidget* parent) : m_parent(parent) {}
  void inform(const QString& message) override;
  void error(const QString& message) override;
  bool confirm(const QString& question) override;

 private:
  QWidget* m_parent;
};

}  // namespace ye::ui
