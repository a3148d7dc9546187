#pragma once
// A control that feeds named axes; Controls sums every shown source of an axis.

#include <string_view>

class AxisSource {
public:
    virtual ~AxisSource() = default;
    virtual bool Axis(std::string_view name, float& value) const = 0;  // false when it does not feed name
};
