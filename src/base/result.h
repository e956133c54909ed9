#pragma once
// Expected failures travel as values: a Result holds either a value or an Error with a message
// the user can act on (for SQL, the engine's text and the statement).

#include <QString>

#include <optional>
#include <utility>

namespace ye {

struct Error {
  QString message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error error) : m_error(std::move(error)) {}  // NOLINT

  bool ok() const { return m_value.has_value(); }
  explicit operator bool() const { return ok(); }

  T& value() & { return *m_value; }
  const T& value() const& { return *m_value; }
  T&& value() && { return std::move(*m_value); }
  T& operator*() & { return *m_value; }
  const T& operator*() const& { return *m_value; }
  T* operator->() { return &*m_value; }
  const T* operator->() const { return &*m_value; }

  const Error& error() const { return m_error; }
  const QString& message() const { return m_error.message; }

 private:
  std::optional<T> m_value;
  Error m_error;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : m_failed(true), m_error(std::move(error)) {}  // NOLINT

  bool ok() const { return !m_failed; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return m_error; }
  const QString& message() const { return m_error.message; }

 private:
  bool m_failed = false;
  Error m_error;
};

using Status = Result<void>;

inline Error fail(QString message) { return Error{std::move(message)}; }

}  // namespace ye
