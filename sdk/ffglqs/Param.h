// Host-visible parameters. Each has an internal name (also its uniform's name), a display name,
// an FFGL type code and a current value; the subclasses add a range, option entries or text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FFGLTypes.h"

namespace ffglqs {

class Param {
public:
    Param(std::string name, FFUInt32 type, float value);
    virtual ~Param() = default;

    const std::string& GetName() const { return name_; }
    const std::string& GetDisplayName() const { return displayName_; }
    void SetDisplayName(std::string displayName) { displayName_ = std::move(displayName); }
    FFUInt32 GetType() const { return type_; }

    float GetValue() const { return value_; }
    float GetDefault() const { return default_; }
    // Stores a host value; fails on NaN or infinity. Subclasses keep it inside their domain.
    virtual bool SetValue(float value);

    virtual RangeStruct GetRange() const { return {0.0f, 1.0f}; }

    // Change notifications the plug-in raises for the host (code 46).
    FFUInt64 GetPendingEvents() const { return pendingEvents_; }
    void RaiseEvents(FFUInt64 flags) { pendingEvents_ |= flags; }
    void ClearEvents() { pendingEvents_ = 0; }

protected:
    float value_;

private:
    std::string name_;
    std::string displayName_;
    FFUInt32 type_;
    float default_;
    FFUInt64 pendingEvents_ = 0;
};

class ParamRange : public Param {
public:
    ParamRange(std::string name, float value, RangeStruct range);
    static std::shared_ptr<ParamRange> Create(std::string name, float value, RangeStruct range);

    bool SetValue(float value) override;
    RangeStruct GetRange() const override { return range_; }

private:
    RangeStruct range_;
};

class ParamOption : public Param {
public:
    struct Option {
        std::string name;
        float value;
    };

    // Entry i is given the value i whatever the list says: the host sees indices.
    ParamOption(std::string name, std::vector<Option> options, int defaultIndex);
    static std::shared_ptr<ParamOption> Create(std::string name, std::vector<Option> options,
                                               int defaultIndex);
    static std::shared_ptr<ParamOption> CreateFromLabels(std::string name,
                                                         const std::vector<std::string>& labels,
                                                         int defaultIndex);

    // Selects the nearest entry; values outside the list select its first or last entry.
    bool SetValue(float value) override;

    std::size_t GetNumOptions() const { return options_.size(); }
    const Option& GetOption(std::size_t index) const { return options_[index]; }
    bool SetOptionValue(std::size_t index, float value);
    int GetSelectedIndex() const { return static_cast<int>(value_); }

private:
    std::vector<Option> options_;
};

class ParamText : public Param {
public:
    ParamText(std::string name, std::string text, FFUInt32 type = ff::TypeText);
    static std::shared_ptr<ParamText> Create(std::string name, std::string text);

    const std::string& GetText() const { return text_; }
    const std::string& GetDefaultText() const { return defaultText_; }
    void SetText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
    std::string defaultText_;
};

bool IsTextType(FFUInt32 type);

}  // namespace ffglqs
