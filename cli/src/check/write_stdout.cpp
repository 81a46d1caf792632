/*
 * Writes text in full to standard output; a nonzero code from write_all is thrown as an OS error.
 */
#include "quorvix/cli/write_stdout.hpp"

#include <unistd.h>

#include "quorvix/plugin_api/read_file.hpp"
#include "write_all.hpp"

namespace quorvix::cli {

void write_stdout(std::string_view text) {
  if (int code = write_all(STDOUT_FILENO, text)) throw plugin_api::os_error(code).context("writing to standard output");
}

}  // namespace quorvix::cli
