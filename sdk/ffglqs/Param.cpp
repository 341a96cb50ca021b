/*
 * Param stores any finite value as given. ParamRange clamps it into its range, ParamOption rounds
 * it to an entry index, and ParamText keeps a text beside a value of zero. The Create helpers
 * return shared pointers.
 */
#include "ffglqs/Param.h"

#include <algorithm>
#include <cmath>

namespace ffglqs {

bool IsTextType(FFUInt32 type) { return type == ff::TypeText || type == ff::TypeFile; }

Param::Param(std::string name, FFUInt32 type, float value)
    : value_(value), name_(name), displayName_(std::move(name)), type_(type), default_(value) {}

bool Param::SetValue(float value) {
    if (!std::isfinite(value)) return false;
    value_ = value;
    return true;
}

ParamRange::ParamRange(std::string name, float value, RangeStruct range)
    : Param(std::move(name), ff::TypeStandard, value), range_(range) {}

std::shared_ptr<ParamRange> ParamRange::Create(std::string name, float value, RangeStruct range) {
    return std::make_shared<ParamRange>(std::move(name), value, range);
}

bool ParamRange::SetValue(float value) {
    if (!std::isfinite(value)) return false;
    // Taking the min and max of the ends lets a reversed range work: {1, 0} clamps 1.5 to 1 just
    // as {0, 1} does, and std::clamp needs its low end first.
    value_ = std::clamp(value, std::min(range_.min, range_.max), std::max(range_.min, range_.max));
    return true;
}

namespace {

std::vector<ParamOption::Option> Indexed(std::vector<ParamOption::Option> options) {
    for (std::size_t i = 0; i < options.size(); ++i) options[i].value = static_cast<float>(i);
    return options;
}

float ClampIndex(int index, std::size_t count) {
    if (count == 0) return 0.0f;
    // An empty list gives index 0; with five entries, -3 gives 0 and 9 gives 4.
    return static_cast<float>(std::clamp(index, 0, static_cast<int>(count) - 1));
}

}  // namespace

ParamOption::ParamOption(std::string name, std::vector<Option> options, int defaultIndex)
    : Param(std::move(name), ff::TypeOption, ClampIndex(defaultIndex, options.size())),
      options_(Indexed(std::move(options))) {}

std::shared_ptr<ParamOption> ParamOption::Create(std::string name, std::vector<Option> options,
                                                 int defaultIndex) {
    return std::make_shared<ParamOption>(std::move(name), std::move(options), defaultIndex);
}

std::shared_ptr<ParamOption> ParamOption::CreateFromLabels(std::string name,
                                                           const std::vector<std::string>& labels,
                                                           int defaultIndex) {
    std::vector<Option> options;
    options.reserve(labels.size());
    for (const std::string& label : labels) options.push_back({label, 0.0f});
    return Create(std::move(name), std::move(options), defaultIndex);
}

bool ParamOption::SetValue(float value) {
    if (!std::isfinite(value)) return false;
    const float last = options_.empty() ? 0.0f : static_cast<float>(options_.size() - 1);
    // Clamps first, then rounds: with three entries 1.6 gives 2 and -4 gives 0; an empty list
    // gives 0.
    value_ = std::round(std::clamp(value, 0.0f, last));
    return true;
}

bool ParamOption::SetOptionValue(std::size_t index, float value) {
    // Changes only an entry's stored value; the selected index in value_ stays as it is.
    if (index >= options_.size() || !std::isfinite(value)) return false;
    options_[index].value = value;
    return true;
}

ParamText::ParamText(std::string name, std::string text, FFUInt32 type)
    : Param(std::move(name), type, 0.0f), text_(text), defaultText_(std::move(text)) {}

std::shared_ptr<ParamText> ParamText::Create(std::string name, std::string text) {
    return std::make_shared<ParamText>(std::move(name), std::move(text));
}

}  // namespace ffglqs
