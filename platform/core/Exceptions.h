#pragma once
// The framework's exceptions and the nil check that raises them.
#include <memory>
#include <stdexcept>
#include <string>

// Raised wherever a nil reference is used. No handler of the program catches it;
// the application reports it and shuts down.
class NilObjectException : public std::runtime_error {
public:
    NilObjectException() : std::runtime_error("NilObjectException") {}
    explicit NilObjectException(const std::string& what) : std::runtime_error(what) {}
};

// The object behind p; a nil p raises NilObjectException.
template <class T>
T& Deref(const std::shared_ptr<T>& p) {
    if (!p) throw NilObjectException();
    return *p;
}
template <class T>
T& Deref(T* p) {
    if (!p) throw NilObjectException();
    return *p;
}
