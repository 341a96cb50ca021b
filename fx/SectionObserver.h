// Told where each labelled section of a drawn frame begins and where the frame ends, so that a
// timer can attribute GPU work to "stab", "fields", "hist", "pre", "state", "main", "blit" and
// "debris". Every section begins in every drawn frame, also when its passes are skipped.
#pragma once

namespace orv::fx {

class SectionObserver {
public:
    virtual ~SectionObserver() = default;
    virtual void BeginSection(const char* label) = 0;
    virtual void EndFrame() = 0;
};

}  // namespace orv::fx
