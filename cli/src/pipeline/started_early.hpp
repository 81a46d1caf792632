#pragma once

#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quorvix/plugin_api/log.hpp"

namespace quorvix::cli {

// A query of outside programs that runs on its own thread from the start of the run, so its
// programs' run times overlap the analysis. Its progress lines wait until the result is
// collected, so the log reads as if it had run there.
template <typename T>
class StartedEarly {
 public:
  explicit StartedEarly(std::function<T()> query)
      : running_(std::async(std::launch::async, [query = std::move(query)] {
          Outcome outcome;
          plugin_api::log::HeldLines held;
          try {
            outcome.value.emplace(query());
          } catch (...) {
            outcome.error = std::current_exception();
          }
          outcome.lines = held.take();
          return outcome;
        })) {}

  // Writes the query's progress lines, then gives its result or rethrows its failure.
  T collect() {
    Outcome outcome = running_.get();
    plugin_api::log::lines(outcome.lines);
    if (outcome.error) std::rethrow_exception(outcome.error);
    return std::move(*outcome.value);
  }

 private:
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    std::vector<std::string> lines;
  };
  std::future<Outcome> running_;
};

}  // namespace quorvix::cli
