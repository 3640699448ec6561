/*
 * Builds one table per locale of each character's collation place. Characters below U+10000 go in
 * a flat vector and the rest in a map. `learn` adds new characters and reorders every known one
 * through `placeAll`, which returns how old places map to new ones. `lessons_` grows on each
 * relearn or locale change, so keys made earlier can tell they are stale. `NextCharacter` decodes
 * UTF-8 one character at a time and gives U+FFFD for bad bytes.
 */
#include "windows/fleet/grid/CharacterPlaces.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace fleet {

TCharacterPlaces& TCharacterPlaces::ForCurrentLocale() {
  // There is one table for the whole run. Each call checks the locale, and a change empties the
  // table.
  static TCharacterPlaces places;
  places.useCurrentLocale();
  return places;
}

void TCharacterPlaces::useCurrentLocale() {
  const QString name = QLocale().bcp47Name();
  // The table is kept when the locale is unchanged. An empty `basic_` means the first call still
  // builds it.
  if (name == localeName_ && !basic_.empty()) return;
  localeName_ = name;
  ++lessons_;
  largest_ = kIgnored;
  basic_.assign(0x10000, kUnknown);
  others_.clear();
  known_.clear();
}

std::vector<std::uint32_t> TCharacterPlaces::learn(const std::vector<char32_t>& fresh) {
  std::vector<std::pair<char32_t, std::uint32_t>> before;
  before.reserve(known_.size());
  // Old places are recorded before they change. For example, if places 1, 2, 3 become 1, 3, 4,
  // then `moved` is {0, 1, 3, 4}.
  for (const char32_t c : known_) before.emplace_back(c, place(c));
  for (const char32_t c : fresh) {
    if (place(c) != kUnknown) continue;  // listed twice
    assign(c, kIgnored);
    known_.push_back(c);
  }
  const std::uint32_t largestBefore = largest_;
  ++lessons_;
  placeAll();
  std::vector<std::uint32_t> moved(largestBefore + 1, kIgnored);
  for (const auto& [c, old] : before) moved[old] = place(c);
  return moved;
}

void TCharacterPlaces::assign(char32_t c, std::uint32_t place) {
  if (c < basic_.size())
    basic_[c] = place;
  else
    others_[c] = place;
}

void TCharacterPlaces::placeAll() {
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<std::pair<char32_t, QString>> texts;
  texts.reserve(known_.size());
  for (const char32_t c : known_) texts.emplace_back(c, QString::fromUcs4(&c, 1));
  std::sort(texts.begin(), texts.end(),
            [&](const auto& a, const auto& b) { return collator.compare(a.second, b.second) < 0; });
  std::uint32_t place = kIgnored;
  const QString* previous = nullptr;
  for (const auto& [c, text] : texts) {
    // A character that collates equal to empty text is ignored.
    if (collator.compare(text, QString()) == 0) {
      assign(c, kIgnored);
      continue;
    }
    // Characters the case-insensitive collator finds equal share the previous character's place.
    if (previous == nullptr || collator.compare(*previous, text) != 0) ++place;
    assign(c, place);
    previous = &text;
  }
  largest_ = place;
}

char32_t NextCharacter(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // The lead byte gives the number of continuation bytes: C2–DF take 1, E0–EF take 2, F0–F4 take
  // 3, and any other byte starts no character.
  const int extra = lead >= 0xF0 && lead < 0xF5   ? 3
                    : lead >= 0xE0 && lead < 0xF0 ? 2
                    : lead >= 0xC2 && lead < 0xE0 ? 1
                                                  : 0;
  if (extra == 0 || at + extra >= text.size()) {
    ++at;
    return 0xFFFD;
  }
  // The mask keeps the lead's payload bits. For example, C3 A9 gives (0xC3 & 0x1F) << 6 | 0x29,
  // which is U+00E9.
  char32_t c = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    // Only the lead byte is skipped, so the next call starts at the stray byte.
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  at += extra + 1;
  return c;
}

}  // namespace fleet
