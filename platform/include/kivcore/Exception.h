#pragma once
#include <stdexcept>
#include <string>

namespace kivcore::config {
// The host's error type for failed file and stream operations.
class kiv_exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
}  // namespace kivcore::config
