#pragma once
// Test hook: makes one step of the image corrections fail, so that tests can
// show that a failed correction leaves the image and the work files alone.

enum class CorrectionStep {
    None,
    Detect, // skew detection answers "detection failed"
    Turn,   // the turn (quarter, half, angle) reports an error
    Write,  // writing the new work file fails
};

// The step that fails from now on (None: nothing fails).
void SetCorrectionFailure(CorrectionStep step);
// True when `step` is the one set to fail.
bool CorrectionStepFails(CorrectionStep step);
