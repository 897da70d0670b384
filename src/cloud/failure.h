#pragma once
// The error value of every cloud operation, and the one asynchronous shape they all share:
// an operation returns at once and later calls its callback with a Result on the event loop.
#include <QString>

#include <functional>
#include <utility>
#include <variant>

namespace vtn {

// `message` is the sentence shown to the user, as it is.
struct Failure {
    QString message;
    bool operator==(const Failure&) const = default;
};

// The "nothing" result of operations that only succeed or fail.
using Nothing = std::monostate;

template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Failure failure) : v_(std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const Failure& failure() const { return std::get<1>(v_); }

private:
    std::variant<T, Failure> v_;
};

// Always called later on the event loop, never from inside the call that started the work.
template <class T>
using Callback = std::function<void(Result<T>)>;

}  // namespace vtn
