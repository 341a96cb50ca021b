// Whether a query target the plug-in uses is taken by a query the host keeps running across its
// call. GL runs one query per target at a time, and the occlusion kinds share one: a query begun
// over the host's fails and leaves an error, and ending it ends the host's. A frame that finds
// its target taken does without its own query.
#pragma once

namespace orv::fx {

// Samples passed, any samples passed, or any samples passed conservatively.
bool OcclusionQueryRunning();
bool TimerQueryRunning();

}  // namespace orv::fx
