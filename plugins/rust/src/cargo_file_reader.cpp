/*
 * Reads each Cargo.toml or Cargo.lock once per device-and-inode identity, after a CargoPathJudge
 * has resolved its path to a CargoPathEnd, and hands back the cached ManifestFacts for every later
 * path to the same file. read marks the file hidden when it was reached through a link or lies
 * outside `inside_`, then either parses it or only recounts its bytes. parse reads the bytes,
 * opens a slot in OutsideStrings for the file's strings and turns the TOML into facts. count keeps
 * one running byte total across all calls. Every failure becomes a plugin_api::Error that names
 * the path.
 */
#include "cargo_file_reader.hpp"

#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

#include "cargo_toml.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::plugin_rust {

namespace fs = std::filesystem;

namespace {

// Every read failure passes through here, so the message names the path and the cause but quotes
// nothing of the file.
[[noreturn]] void refuse_unreadable(const fs::path& path, const TomlFile& file, std::string_view cause) {
  throw plugin_api::Error(fmt::format("cargo is not run, because {} cannot be read ({}), {}",
                                      plugin_api::text::path_text(path), cause, file.unchecked));
}

}  // namespace

CargoFileReader::CargoFileReader(fs::path inside) : inside_(std::move(inside)) {}

const ManifestFacts* CargoFileReader::read(const fs::path& path, const CargoPathEnd& end, const TomlFile& file) {
  // A path that leads to nothing has no facts, and none of its bytes are counted.
  if (!end.exists) return nullptr;
  struct stat info {};
  // The resolved real path gives the identity key, so a stat failure here is a refusal rather than
  // a missing file.
  if (::stat(end.real.c_str(), &info) != 0) refuse_unreadable(path, file, plugin_api::os_error(errno).what());
  // A link may lead to a file that an earlier step of the CI wrote into the checkout, which is no
  // more the pull request's than a file outside it.
  const bool hidden = end.through_link || !plugin_api::lies_under(end.real, inside_);
  // Two paths through different links to one file share this key, so the file is parsed once.
  const std::pair identity{info.st_dev, info.st_ino};
  auto found = by_identity_.find(identity);
  if (found == by_identity_.end()) {
    found = by_identity_.emplace(identity, parse(path, end, file, hidden)).first;
  } else {
    // A repeated path counts the bytes again, as cargo parses again: a 10 MiB lock file reached by
    // 7 paths counts 70 MiB and passes the 64 MiB limit.
    count(path, found->second.bytes);
    // A file first read as inside and later reached by a hidden path has its stored strings slot
    // hidden from then on.
    if (hidden) strings_.hide(found->second.strings);
  }
  return &found->second.facts;
}

void CargoFileReader::count(const fs::path& path, std::uint64_t bytes) {
  bytes_read_ += bytes;
  // bytes_read_ only grows, so once it is over the limit every later call throws as well.
  if (bytes_read_ > kMaxCargoFilesBytes) {
    throw plugin_api::Error(fmt::format(
        "cargo is not run, because the manifests and lock file it would read come to more than {} MiB with {} "
        "(a file counts once for each path cargo reads it by), more than the guard reads before cargo runs. Keep "
        "the workspace's manifests smaller, and fewer paths leading to each",
        kMaxCargoFilesBytes >> 20, plugin_api::text::path_text(path)));
  }
}

CargoFileReader::ReadFile CargoFileReader::parse(const fs::path& path, const CargoPathEnd& end, const TomlFile& file,
                                                 bool hidden) {
  std::string text;
  try {
    text = plugin_api::read_file_bytes(end.real, plugin_api::kConfigFileLimit);
  } catch (const plugin_api::Error& error) {
    refuse_unreadable(path, file, error.what());
  }
  count(path, text.size());
  // The slot is opened before parsing so that the reading's callback can fill it; its number is
  // kept so repeat paths can hide it.
  const std::size_t strings = strings_.add_file(hidden);
  const TomlReading reading{may_hold_manifest_fact, [&](std::string_view string) { strings_.add(strings, string); }};
  plugin_api::json::Object document;
  try {
    document = read_cargo_toml(text, reading);
  } catch (const CargoTomlError& error) {
    throw plugin_api::Error(fmt::format("cargo is not run, because {} cannot be read as TOML (line {}, column {}), {}. {}",
                                        plugin_api::text::path_text(path), error.place.line, error.place.column,
                                        file.unchecked, file.remedy));
  } catch (const CargoTomlTooManyParts&) {
    throw plugin_api::Error(fmt::format(
        "cargo is not run, because {} holds more than {} keys, values and tables, more than the guard reads before "
        "cargo runs. Keep the workspace's manifests smaller",
        plugin_api::text::path_text(path), kMaxTomlParts));
  }
  // Only the facts, the byte count and the slot number outlive the call; the text and the document
  // are dropped.
  return {manifest_facts(document), text.size(), strings};
}

}  // namespace quorvix::plugin_rust
