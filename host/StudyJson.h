// The study's own JSON files read back: a case's summary.json. Numbers read back to the
// doubles they were written from.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace type274run {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue, std::less<>>;

    JsonValue() = default;
    template <typename Value>
    explicit JsonValue(Value value) : value_(std::move(value)) {}

    // The value of that kind, or null when it is of another.
    const double* number() const { return std::get_if<double>(&value_); }
    const std::string* text() const { return std::get_if<std::string>(&value_); }
    const Object* object() const { return std::get_if<Object>(&value_); }
    // A member of an object, or null when this is no object or has no such member.
    const JsonValue* member(std::string_view name) const;

private:
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value_{nullptr};
};

// The whole text as one JSON value, or nothing when it is not well formed.
std::optional<JsonValue> parseJson(std::string_view text);

}  // namespace type274run
