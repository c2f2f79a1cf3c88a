/*
 * Keeps one process-wide step to fail; asking about None answers false even when None is set.
 */
#include "model/image_correction/correction_faults.h"

#include <atomic>

namespace {
std::atomic<CorrectionStep> g_failing{CorrectionStep::None};
}

void SetCorrectionFailure(CorrectionStep step) { g_failing = step; }

bool CorrectionStepFails(CorrectionStep step) { return step != CorrectionStep::None && g_failing == step; }
