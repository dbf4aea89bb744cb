#pragma once

#include <stdexcept>
#include <string>

namespace engine::serial {

// Thrown for a stream that cannot be read (damaged, truncated, hostile or of
// the wrong shape) and for a graph that does not fit its record set. The text
// says what was wrong and, for streams, at which byte.
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine::serial
