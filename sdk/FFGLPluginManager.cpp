/*
 * Index lookup into the parameter table; null at or past its size.
 */
#include "FFGLPluginManager.h"

ffglqs::Param* CFFGLPluginManager::GetParam(FFUInt32 index) const {
    return index < params_.size() ? params_[index].get() : nullptr;
}
