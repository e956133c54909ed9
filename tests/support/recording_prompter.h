#pragma once
// A prompter for tests: records what a core operation said and answers its questions from a
// queue, then with a fixed answer.

#include "base/prompter.h"

#include <QList>
#include <QStringList>

namespace ye::test {

class RecordingPrompter : public Prompter {
 public:
  QStringList said;
  QList<bool> answers;    // taken first
  bool otherwise = true;  // once the queue is empty
  bool tagKinds = false;  // record "inform:", "error:" or "ask:" before each text

  void inform(const QString& m) override { record("inform:", m); }
  void error(const QString& m) override { record("error:", m); }
  bool confirm(const QString& q) override {
    record("ask:", q);
    return answers.isEmpty() ? otherwise : answers.takeFirst();
  }

 private:
  void record(const char* kind, const QString& text) {
    said << (tagKinds ? QString::fromLatin1(kind) + text : text);
  }
};

}  // namespace ye::test
