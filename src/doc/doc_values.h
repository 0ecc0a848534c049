#pragma once
// Reading the document's values the way the layout expects: texts only from text scalars,
// numbers from any numeric scalar, objects only of the kind asked for.

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/crdt/value.h"

namespace quillo {

std::optional<std::string> text_value(const std::optional<zarn::crdt::Value>& value);

// Signed and unsigned integers, counters, timestamps and floating-point numbers (truncated
// toward zero, saturating); nothing for other values.
std::optional<std::int64_t> number_value(const std::optional<zarn::crdt::Value>& value);

// A number in 0 .. 4294967295; a negative or larger value counts as missing.
std::optional<std::uint32_t> u32_value(const std::optional<zarn::crdt::Value>& value);

// True only for the boolean true.
bool is_true_value(const std::optional<zarn::crdt::Value>& value);

std::optional<zarn::crdt::ObjId> map_value(const std::optional<zarn::crdt::Value>& value);
std::optional<zarn::crdt::ObjId> list_value(const std::optional<zarn::crdt::Value>& value);

}  // namespace quillo
