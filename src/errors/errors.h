#pragma once

#include <stdexcept>
#include <string>

namespace raze {

// Every stage reports failure with an Error whose message is written for the
// user: the window and the self-test show what() unchanged.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that cannot be used, such as an empty overlap selection.
class InvalidValueError : public Error {
public:
    using Error::Error;
};

// A key that is not in a fixed table, such as an unknown frame-rate label.
class LookupError : public Error {
public:
    using Error::Error;
};

// A file, a child process or a decoder failed; the message names the cause.
class IoError : public Error {
public:
    using Error::Error;
};

// The user asked the run to stop. Callers that treat cancellation apart from
// failure must catch this type before Error.
class CancelledError : public Error {
public:
    using Error::Error;
};

}  // namespace raze
