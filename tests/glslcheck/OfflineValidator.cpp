/*
 * Hands one text to the glslcheck validator, placed under the build tree's text folder, and passes
 * back its verdict and log.
 */
#include "OfflineValidator.h"

#include "GlslValidator.h"

namespace orvtest {

Validation ValidateOffline(const std::string& text, const std::string& fileName, const char* stage) {
    const orv::glslcheck::Validation result = orv::glslcheck::Validate(
        ORV_GLSLANG_VALIDATOR, std::filesystem::path(ORV_GLSLCHECK_TEXT_DIR) / fileName, text, stage);
    return {result.valid, result.log};
}

}  // namespace orvtest
