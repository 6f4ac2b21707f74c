#pragma once
// The framework's verified cast and the exceptions of the window layer.
#include <memory>
#include <stdexcept>
#include <string>

// A verified cast met an object of another class.
class IllegalCastException : public std::runtime_error {
public:
    IllegalCastException() : std::runtime_error("IllegalCastException") {}
    explicit IllegalCastException(const std::string& what) : std::runtime_error(what) {}
};

// A row, column or index outside what a control holds.
class OutOfBoundsException : public std::runtime_error {
public:
    OutOfBoundsException() : std::runtime_error("OutOfBoundsException") {}
    explicit OutOfBoundsException(const std::string& what) : std::runtime_error(what) {}
};

// p as a T: nil stays nil; an object of another class raises IllegalCastException.
template <class T, class U>
std::shared_ptr<T> RuntimeCheckCast(const std::shared_ptr<U>& p) {
    if (!p) return nullptr;
    auto t = std::dynamic_pointer_cast<T>(p);
    if (!t) throw IllegalCastException();
    return t;
}
