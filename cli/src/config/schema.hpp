#pragma once

#include "config/toml.hpp"
#include "quorvix/cli/config.hpp"

namespace quorvix::cli {

// Reads a `Cargo.toml` into its value tree. Integers must fit 64 bits signed.
// Throws plugin_api::Error with the rendered reader message.
toml::Value parse_cargo_manifest(std::string_view text, Quoting quoting = Quoting::file_text);

// Reads the `quorvix` metadata table of a `Cargo.toml`. Errors carry no
// position but an "in `a.b`" line naming the keys that lead to the value.
Config config_from_toml_value(const toml::Value& table, Quoting quoting = Quoting::file_text);

}  // namespace quorvix::cli
