#pragma once

#include <string>

#include "quorvix/cli/text_maker.hpp"

namespace quorvix::cli {

enum class TemporaryFile {
  // A file without a name until it is complete, so not even a killed run leaves one behind; a
  // named one where the file system cannot make it.
  unnamed_where_possible,
  named,
};

// Writes the text `make` makes as the entry `name` of the open directory `directory`, each piece
// as it comes, replacing what was there only once the text is complete, so a failure (of a write
// or of `make`) leaves the old file (or no file) in place. A device or a pipe (say /dev/null) is
// written in place: renaming over it would put a plain file where the device was. Throws the
// operating system's error, or what `make` throws.
void replace_file(int directory, const std::string& name, const TextMaker& make,
                  TemporaryFile temporary = TemporaryFile::unnamed_where_possible);

// Writes the text `make` makes to the open descriptor, each piece as it comes, from where the
// descriptor stands. Throws the operating system's error of the first failed write, or what
// `make` throws.
void write_to_descriptor(int fd, const TextMaker& make);

}  // namespace quorvix::cli
