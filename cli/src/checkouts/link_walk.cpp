/*
 * Walks a path part by part as the system resolves it, following each link through its own text
 * recursively and refusing, through refuse(), a link or a later `..` that escapes a held directory
 * or enters its `.git`. holding() gathers the held directories for each link: those given, plus
 * the pull-request checkout found for the link's parent directory. links_ is never reset, so every
 * follow() on one LinkWalk, nested walks included, shares one kMostLinks budget.
 * refuse_links_out_of_checkouts builds a fresh walker for each path it checks.
 */
#include "checkouts/link_walk.hpp"

#include <algorithm>
#include <cerrno>
#include <string>

#include <fmt/format.h>

#include "checkouts/link_text.hpp"
#include "checkouts/own_descriptor.hpp"
#include "checkouts/own_directories.hpp"
#include "quorvix/plugin_api/checkout.hpp"
#include "quorvix/plugin_api/error.hpp"
#include "quorvix/plugin_api/read_file.hpp"
#include "quorvix/plugin_api/text.hpp"

namespace quorvix::cli {

namespace fs = std::filesystem;
using plugin_api::text::path_text;

bool in_held_git(const HeldDirectory& held, const fs::path& place) {
  // The `.git` test looks only at the part below the root, so a `.git` above the root does not
  // count.
  return plugin_api::lies_under(place, held.root) && plugin_api::has_git_component(place.lexically_relative(held.root));
}

bool in_held(const HeldDirectory& held, const fs::path& place) {
  return plugin_api::lies_under(place, held.root) && !in_held_git(held, place);
}

void refuse_links_out_of_checkouts(std::string_view what, const fs::path& path, std::string_view kind,
                                   const fs::path& working, const std::vector<HeldDirectory>& held) {
  plugin_api::with_context(fmt::format("{} {} goes through a link out of a checkout; name the {} it leads to instead",
                                       what, path_text(path), kind),
                           [&] { LinkWalk(held).follow(working, path); });
}

fs::path named_place(const fs::path& directory, const std::string& text) {
  const fs::path target(text);
  // An absolute text stands as written; a relative one is joined to the link's directory and its
  // `..` folded lexically, e.g. directory /w/a with text ../b gives /w/b, whatever links /w/a
  // itself passes.
  return target.is_absolute() ? target : (directory / target).lexically_normal();
}

LinkWalk::LinkWalk(std::vector<HeldDirectory> held, std::string advice)
    : held_(std::move(held)), advice_(std::move(advice)) {}

fs::path LinkWalk::follow(const fs::path& current, const fs::path& path, const LinkSeen& seen) {
  // An empty LinkSeen becomes null so walk() skips the callback.
  return walk(current, path, seen ? &seen : nullptr);
}

std::vector<HeldDirectory> LinkWalk::holding(const fs::path& entry) const {
  std::vector<HeldDirectory> found;
  for (const HeldDirectory& held : held_) {
    if (holds_entry(held, entry)) found.push_back(held);
  }
  // The checkout of the entry's directory is added only when no given directory has the same root,
  // and is named by its root for the refusal messages.
  if (auto checkout = pull_request_checkout_of(entry.parent_path()); checkout && !held_at(found, checkout->root)) {
    if (holds_entry(*checkout, entry)) {
      found.push_back({*checkout, fmt::format("the checkout {}", path_text(checkout->root))});
    }
  }
  return found;
}

fs::path LinkWalk::walk(fs::path current, const fs::path& path, const LinkSeen* seen) {
  // An absolute path restarts from `/`; relative_path() below drops the root, so its parts are
  // walked from there.
  if (path.is_absolute()) current = "/";
  fs::path walked;
  // The last link of each held directory this walk went through. Past it `..` is the parent of
  // where the link leads, not of the link, and may leave the directory where the text does not.
  std::vector<std::pair<HeldDirectory, fs::path>> through;
  for (const fs::path& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    walked /= part;
    // current is already resolved through every link, so its parent is where the system's `..`
    // goes, which may differ from the text's.
    if (part == "..") {
      fs::path up = current.parent_path();
      for (const auto& [held, link] : through) {
        // Only a step from inside to outside a directory entered through a held link is refused; a
        // `..` out of a directory never entered by link passes.
        if (in_held(held, current) && !in_held(held, up)) {
          refuse(fmt::format("the link {} in {} and a `..` after it lead out of it", path_text(link), held.name));
        }
      }
      current = std::move(up);
      continue;
    }
    fs::path next = current / part;
    // Entries of this process's descriptor directory are taken as they stand instead of being read
    // as links.
    std::optional<std::string> target = own_descriptor(next) ? std::nullopt : link_text(next);
    if (!target) {
      current = std::move(next);
      continue;
    }
    // Counted before recursing, so a link naming itself throws ELOOP after kMostLinks steps
    // instead of recursing forever.
    if (++links_ > kMostLinks) throw plugin_api::os_error(ELOOP);
    // The target text is resolved from the link's directory without the callback, so only links
    // among the path's own parts reach `seen`.
    fs::path leads_to = walk(current, *target, nullptr);
    const fs::path named = named_place(current, *target);
    for (HeldDirectory& held : holding(next)) {
      // A held directory counts only when the link itself sits in it, outside its `.git`.
      if (!in_held(held, current)) continue;
      if (!in_held(held, leads_to)) {
        refuse(fmt::format("the link {} in {} leads {}, to {}", path_text(next), held.name,
                           in_held_git(held, leads_to) ? "into its `.git`" : "out of it", path_text(named)));
      }
      // One entry per root: a later link in the same held directory replaces the earlier one as
      // the point past which `..` is judged.
      auto known = std::find_if(through.begin(), through.end(), [&](const auto& entry) { return entry.first.root == held.root; });
      if (known == through.end()) {
        through.emplace_back(std::move(held), next);
      } else {
        known->second = next;
      }
    }
    if (seen) (*seen)(walked, named, leads_to);
    current = std::move(leads_to);
  }
  return current;
}

void LinkWalk::refuse(const std::string& reason) const {
  // Where advice is given it follows the reason after a dash.
  throw plugin_api::Error(advice_.empty() ? reason : fmt::format("{} — {}", reason, advice_));
}

}  // namespace quorvix::cli
