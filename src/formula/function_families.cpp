#include "formula/function_families.h"

#include <array>
#include <string_view>

namespace quillo {

namespace {

// Every family's entries in a small open-addressed table, built once. The parser resolves each
// call through it, so it is kept cheap: the hash reads only the length and the outer letters.
class FunctionIndex {
 public:
  FunctionIndex() {
    using Family = std::span<const FunctionEntry> (*)();
    constexpr Family kFamilies[] = {aggregate_functions, logical_functions, math_functions,
                                    text_functions,      lookup_functions,  datetime_functions};
    for (const Family family : kFamilies) {
      for (const FunctionEntry& entry : family()) add(entry);
    }
  }

  const FunctionEntry* find(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (std::size_t i = slot_of(name);; i = (i + 1) % kSlots) {
      const FunctionEntry* entry = slots_[i];
      if (!entry || same_name(entry->name, name)) return entry;
    }
  }

 private:
  // Far more slots than functions, so probing always meets an empty slot.
  static constexpr std::size_t kSlots = 256;

  // Names are a few letters long: comparing them inline beats a call to memcmp.
  static bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  static std::size_t slot_of(std::string_view name) {
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    return (name.size() * 31 + first * 7 + last) % kSlots;
  }

  // The family asked first keeps a name that two families share.
  void add(const FunctionEntry& entry) {
    std::size_t i = slot_of(entry.name);
    while (slots_[i] && slots_[i]->name != entry.name) i = (i + 1) % kSlots;
    if (!slots_[i]) slots_[i] = &entry;
  }

  std::array<const FunctionEntry*, kSlots> slots_{};
};

}  // namespace

bool takes_range(const FunctionEntry& entry, std::size_t index) {
  switch (entry.ranges) {
    case RangeArguments::None:
      return false;
    case RangeArguments::All:
      return true;
    case RangeArguments::First:
      return index == 0;
    case RangeArguments::Second:
      return index == 1;
    case RangeArguments::FirstAndThird:
      return index == 0 || index == 2;
    case RangeArguments::FromThird:
      return index >= 2;
    case RangeArguments::Even:
      return index % 2 == 0;
    case RangeArguments::FirstAndOdd:
      return index == 0 || index % 2 == 1;
  }
  return false;
}

const FunctionEntry* find_function(std::string_view name) {
  static const FunctionIndex kIndex;
  return kIndex.find(name);
}

}  // namespace quillo
