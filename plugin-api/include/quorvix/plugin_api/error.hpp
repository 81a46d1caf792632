#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace quorvix::plugin_api {

// A failure with its chain of context messages, outermost first:
// Error("no such file").context("reading x") reads "reading x: no such file".
class Error : public std::exception {
 public:
  explicit Error(std::string message) { chain_.push_back(std::move(message)); }

  // Wraps the error in one more context message (it becomes the outermost).
  Error& context(std::string message) {
    chain_.insert(chain_.begin(), std::move(message));
    joined_.clear();
    return *this;
  }

  const std::string& message() const { return chain_.front(); }
  // The messages below the outermost one, outermost first.
  std::vector<std::string> causes() const { return {chain_.begin() + 1, chain_.end()}; }
  const std::vector<std::string>& chain() const { return chain_; }

  // All messages joined by ": ".
  const char* what() const noexcept override {
    if (joined_.empty()) {
      for (const auto& part : chain_) {
        if (!joined_.empty()) joined_ += ": ";
        joined_ += part;
      }
    }
    return joined_.c_str();
  }

 private:
  std::vector<std::string> chain_;
  mutable std::string joined_;
};

// Runs `body`; an Error escaping it gains `message` as its outermost context.
template <typename Body>
decltype(auto) with_context(const std::string& message, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (Error& error) {
    error.context(message);
    throw;
  }
}

}  // namespace quorvix::plugin_api
