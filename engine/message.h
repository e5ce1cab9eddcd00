/*
 * Carries one tagged value whose implicit constructors choose the tag. The typed readers convert
 * between some kinds and otherwise return a neutral value instead of throwing.
 */
#pragma once
#include <string>
#include <variant>

namespace eng {

class GameObject;

// The one argument a named message carries: nothing, an object, an int, a bool, a float or a string.
struct MsgArg {
    std::variant<std::monostate, GameObject*, int, bool, float, std::string> value;

    MsgArg() = default;
    MsgArg(GameObject* o) : value(o) {}
    MsgArg(int i) : value(i) {}
    MsgArg(bool b) : value(b) {}
    MsgArg(float f) : value(f) {}
    // Without this overload a string literal would pick the bool constructor, because pointer to
    // bool is a built-in conversion and beats the one to std::string. s must not be null.
    MsgArg(const char* s) : value(std::string(s)) {}
    MsgArg(std::string s) : value(std::move(s)) {}

    bool empty() const { return std::holds_alternative<std::monostate>(value); }
    GameObject* asObject() const {
        auto p = std::get_if<GameObject*>(&value);
        return p ? *p : nullptr;
    }
    int asInt() const {
        if (auto p = std::get_if<int>(&value)) return *p;
        // The cast cuts towards zero: 2.9 reads as 2 and -2.9 as -2.
        if (auto p = std::get_if<float>(&value)) return static_cast<int>(*p);
        if (auto p = std::get_if<bool>(&value)) return *p ? 1 : 0;
        return 0;
    }
    bool asBool() const {
        if (auto p = std::get_if<bool>(&value)) return *p;
        if (auto p = std::get_if<int>(&value)) return *p != 0;
        // A float is not converted here, so 1.0f reads as false.
        return false;
    }
    float asFloat() const {
        if (auto p = std::get_if<float>(&value)) return *p;
        if (auto p = std::get_if<int>(&value)) return static_cast<float>(*p);
        return 0.f;
    }
    std::string asString() const {
        if (auto p = std::get_if<std::string>(&value)) return *p;
        return {};
    }
};

}  // namespace eng
