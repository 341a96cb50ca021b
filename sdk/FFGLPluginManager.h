// The parameter table and input counts of one plug-in object: what the host may ask about
// before it creates an instance (answered from a prototype) and afterwards.
#pragma once

#include <memory>
#include <vector>

#include "FFGLTypes.h"
#include "ffglqs/Param.h"

class CFFGLPluginManager {
public:
    virtual ~CFFGLPluginManager() = default;

    FFUInt32 GetNumParams() const { return static_cast<FFUInt32>(params_.size()); }
    // Null for an index out of range.
    ffglqs::Param* GetParam(FFUInt32 index) const;
    const std::vector<std::shared_ptr<ffglqs::Param>>& GetParams() const { return params_; }

    int GetMinInputs() const { return minInputs_; }
    int GetMaxInputs() const { return maxInputs_; }

protected:
    void AppendParam(std::shared_ptr<ffglqs::Param> param) { params_.push_back(std::move(param)); }
    void SetInputCounts(int minInputs, int maxInputs) {
        minInputs_ = minInputs;
        maxInputs_ = maxInputs;
    }

private:
    std::vector<std::shared_ptr<ffglqs::Param>> params_;
    int minInputs_ = 0;
    int maxInputs_ = 0;
};
