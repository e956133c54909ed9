#pragma once
// What a core operation needs to ask or tell the user while it runs: the screens show message
// boxes, the command line writes to stderr and answers from its options.

#include <QString>

namespace ye {

class Prompter {
 public:
  virtual ~Prompter() = default;
  // A warning: the operation goes on.
  virtual void inform(const QString& message) = 0;
  // An error: the operation refuses the record.
  virtual void error(const QString& message) = 0;
  // A Yes / No question.
  virtual bool confirm(const QString& question) = 0;
};

}  // namespace ye
