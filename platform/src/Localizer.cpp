/*
 * Looks up text by a key such as "$$$/path=English", first in the installed translations and then
 * in the English part of the key itself. All Localizer calls share one Translations object, whose
 * lock lets lookups run together while an install swaps the whole table. The generation rises with
 * each install, so a caller can tell that strings it kept are stale.
 */
#include "kivcore/Localizer.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string_view>

namespace kivcore::config {

namespace {

constexpr std::string_view kKeyPrefix = "$$$/";
constexpr std::string_view kCommentMarker = "#{";

struct Translations {
  mutable std::shared_mutex mutex;
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, UTF16String, std::less<>> table;
  std::atomic<std::uint64_t> generation{0};
};

Translations& State() {
  static Translations state;
  return state;
}

// "$$$/path=English#{comment}..." -> "$$$/path"; the whole text when there is no '='.
std::string_view PathOf(std::string_view key) { return key.substr(0, key.find('=')); }

}  // namespace

Localizer& Localizer::Get() {
  static Localizer localizer;
  return localizer;
}

UTF16String Localizer::GetLocalizedString(const std::string& key) const {
  const std::string_view text = key;
  if (!text.starts_with(kKeyPrefix)) return string::UTF8to16(key);
  const std::string_view path = PathOf(text);
  {
    Translations& state = State();
    std::shared_lock lock(state.mutex);
    const auto found = state.table.find(path);
    // Copied while the lock is held, as an install may replace the table right after.
    if (found != state.table.end()) return found->second;
  }
  if (path.size() == text.size()) return string::UTF8to16(key);  // no English text given
  std::string_view english = text.substr(path.size() + 1);
  // "$$$/a=Open#{verb}" gives "Open"; without a marker the whole rest is kept.
  english = english.substr(0, english.find(kCommentMarker));
  return string::UTF8to16(std::string(english));
}

void Localizer::InstallTranslations(std::map<std::string, UTF16String> translations) {
  // A full key ("...=English") names the same entry as its path.
  std::map<std::string, UTF16String, std::less<>> table;
  // Built before locking, so lookups wait only for the swap.
  for (auto& [key, text] : translations) table[std::string(PathOf(key))] = std::move(text);
  Translations& state = State();
  std::unique_lock lock(state.mutex);
  state.table = std::move(table);
  state.generation.fetch_add(1, std::memory_order_release);
}

std::uint64_t Localizer::Generation() const { return State().generation.load(std::memory_order_acquire); }

UTF16String GetSuiteClientName() { return u"kivcaptioning host"; }

}  // namespace kivcore::config
