#pragma once

#include "params/model/LogMapping.h"

#include <utility>

// The logarithmic scale over the parameter kind a logarithmic kind builds on (LogParameter and
// FrequencyParameter on Parameter, LogTimeParameter on TimeParameter): positions are linear in
// ln x, a range a logarithm cannot map is refused, and one given at construction is replaced by
// the safe range.
template <typename Base>
class LogScale : public Base
{
public:
    template <typename... Args>
    explicit LogScale (Args&&... args) : Base (std::forward<Args> (args)...)
    {
        if (! LogMapping::canMap (this->minimum, this->maximum))
            this->replaceRange (LogMapping::safeMinimum, LogMapping::safeMaximum);

        mapping.setRange (this->minimum, this->maximum);
        this->normalisedValue = convertToNormalised (this->value);
    }

    void setMinMax (double min, double max) override
    {
        if (! LogMapping::canMap (min, max))
            return;

        mapping.setRange (min, max);
        Base::setMinMax (min, max);
    }

    double convertFromNormalised (float n) const override
    {
        return mapping.fromNormalised (n, this->minimum, this->maximum);
    }
    float convertToNormalised (double x) const override
    {
        return mapping.toNormalised (x, this->minimum, this->maximum);
    }
    bool isLinear() const override { return false; }

protected:
    bool canMapRange (double min, double max) const override { return LogMapping::canMap (min, max); }

private:
    LogMapping mapping;
};
