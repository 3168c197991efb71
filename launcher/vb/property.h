// Properties of forms and controls, written and read the way the windows'
// code uses them:
//
//     cmdMute.Caption = "Un-Mute";
//     volScroll.Enabled = false;
//     if (cmdMute.Tag == "0") SetSourceVolume(volScroll.Value);
//
// A property holds its value; assigning a different value tells its owner,
// which checks it (raising vb::Error 380 for a value out of range), updates
// the native window and raises the events that follow from it.
#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

namespace vb {

enum class Prop {
    Caption,
    Tag,
    Visible,
    Enabled,
    Left,
    Top,
    Width,
    Height,
    ToolTipText,
    Picture,
    Value,
    Min,
    Max,
    SmallChange,
    LargeChange,
    Interval,
    MousePointer,
    FontName,
    FontSize,
    FontBold,
    Alignment,
    BackStyle,
    Style,
    Default,
    TabIndex,
    BorderStyle,
    MaxButton,
    ShowInTaskbar,
    StartUpPosition,
    ClientWidth,
    ClientHeight,
    Icon,
    ZOrder,         // the control moved in front of or behind its siblings
    AnimationState  // a clip control opened, played or closed a clip, or showed its next frame
};

class PropertyHost {
public:
    // Called before a numeric or boolean property takes a new value; raises
    // vb::Error to refuse it.
    virtual void CheckProperty(Prop, double /*newValue*/) {}
    // Called after a property took a different value.
    virtual void PropertyChanged(Prop) = 0;

protected:
    ~PropertyHost() = default;
};

template <class T>
class Property {
public:
    Property(PropertyHost& host, Prop id, T initial = T{}) : host_(&host), id_(id), value_(std::move(initial)) {}

    Property(const Property&) = delete;

    // Copies the other property's value: lblA.Caption = lblB.Caption.
    Property& operator=(const Property& other) { return *this = other.value_; }

    Property& operator=(T value)
    {
        if constexpr (std::is_arithmetic_v<T>)
            host_->CheckProperty(id_, static_cast<double>(value));
        if (value_ == value)
            return *this;
        value_ = std::move(value);
        host_->PropertyChanged(id_);
        return *this;
    }

    template <class U>
        requires std::same_as<T, std::string> && std::convertible_to<U, std::string_view> &&
                 (!std::same_as<std::decay_t<U>, std::string>)
    Property& operator=(const U& text)
    {
        return *this = std::string(std::string_view(text));
    }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }

    friend bool operator==(const Property& a, const T& b) { return a.value_ == b; }
    friend bool operator==(const Property& a, const Property& b) { return a.value_ == b.value_; }

    friend std::string operator+(const Property& a, const std::string& b)
        requires std::same_as<T, std::string>
    {
        return a.value_ + b;
    }
    friend std::string operator+(const std::string& a, const Property& b)
        requires std::same_as<T, std::string>
    {
        return a + b.value_;
    }
    friend std::string operator+(const Property& a, const char* b)
        requires std::same_as<T, std::string>
    {
        return a.value_ + b;
    }
    friend std::string operator+(const char* a, const Property& b)
        requires std::same_as<T, std::string>
    {
        return a + b.value_;
    }

private:
    PropertyHost* host_;
    Prop id_;
    T value_;
};

}  // namespace vb
